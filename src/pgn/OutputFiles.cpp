// The output files. Each game is written as an empty line and then its lines
// as they stood in the input, each ended by CR LF, so games in a file stand
// one empty line apart; a rewritten game differs from its input only in the
// tag lines the rewrite changed or added. A run of kind 1 writes every game
// to one file; the other kinds write the selected games to the Rated file and
// the rest to the Unranked file. The games the run did not resolve (rejected
// by the reader, or past the table's capacity) go with the unselected ones,
// in their places.
#include "pgn/OutputFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "MiscUnit/ByteScan.h"
#include "MiscUnit/Fatal.h"
#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "filesafety/FileChecks.h"
#include "pgn/GameReader.h"
#include "settings/RunRec.h"

namespace {

constexpr int16_t GameWriteReference = 614;
constexpr int16_t AppendOpenReference = 639;
constexpr int16_t CreateReference = 640;
constexpr int MaxOptionAnswer = 31;
constexpr std::string_view LineEnd = "\r\n";
constexpr size_t WriteBlock = 1 << 16;

enum class GamesOfFile { All, Selected, NotSelected };

struct OutputFile {
    const std::string& name;
    GamesOfFile games;
};

bool BelongsTo(const GameEntry& game, GamesOfFile games) {
    switch (games) {
    case GamesOfFile::Selected:
        return game.selected;
    case GamesOfFile::NotSelected:
        return !game.selected;
    default:
        return true;
    }
}

// What stands under an output's name. A file that the user may write but
// not read is there all the same, to be appended to or overwritten; a
// folder, pipe or device is never opened for writing (a pipe without a
// reader would stop the run for good).
enum class Existing { None, File, NotAFile };

Existing LookAtOutput(const std::string& name, int& error) {
    struct stat info;
    if (stat(name.c_str(), &info) != 0)
        return Existing::None;
    if (S_ISREG(info.st_mode))
        return Existing::File;
    error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return Existing::NotAFile;
}

// A failure while an output is being written ends the run; the new file is
// not left behind (a replacement's old file stays as it was).
void CheckOutput(Console& con, int16_t reference, TextWriter& file) {
    if (file.error == 0)
        return;
    int error = file.error;
    if (!file.tempName.empty())
        AbandonReplacement(file);
    else
        CloseTextWriter(file);
    CheckIoResult(con, reference, error);
}

// An append: the games are added to the old file itself under a rollback
// journal, so a run that ends on the way never leaves half a game, and the
// old games are never copied. Where the folder takes no journal, the games
// are added with the ending signals held off and cut back off the file
// again when writing fails.
void OpenForAppend(Console& con, const std::string& name, TextWriter& file) {
    int refusal = WriteRefusal(name);
    CheckIoResult(con, AppendOpenReference, refusal);
    if (StartAppendInPlace(file, name) || IsOutOfRoom(file.error))
        return;
    if (IsRefusedByFolder(file.error))
        OpenInPlace(file, name, true);
    CheckOutput(con, AppendOpenReference, file);
}

// An append that ran out of room (a full disk, a quota, the file size limit)
// is cut back to the old games at once, and the run goes on: the output is
// left as it was and the decisions of the run are still kept. True when
// that happened; the writer is closed then.
bool CutBackAppendOutOfRoom(Console& con, const std::string& name, TextWriter& file) {
    if (!IsOutOfRoom(file.error))
        return false;
    const int error = file.error;
    CloseTextWriter(file);
    WriteLineEnd(con);
    WriteText(con, " Could not append to ");
    WriteUserText(con, name);
    WriteLine(con, " - " + ErrorText(error));
    WriteText(con, " ");
    WriteUserText(con, name);
    WriteLine(con, " is left as it was");
    return true;
}

// A new file, or an overwrite: the games go to a new file that takes the old
// one's place once complete. An existing file whose folder takes no new file
// is overwritten where it stands.
void OpenForOverwrite(Console& con, const std::string& name, bool exists, TextWriter& file) {
    if (exists) {
        int refusal = WriteRefusal(name);
        CheckIoResult(con, CreateReference, refusal);
    }
    if (StartReplacement(file, name))
        return;
    if (exists && IsRefusedByFolder(file.error))
        OpenInPlace(file, name, false);
    CheckOutput(con, CreateReference, file);
}

// The existing-file question; the first letter of the cleaned answer, with
// Enter for append and anything unknown for cancel.
char AskAboutExistingFile(Console& con, const std::string& name) {
    WriteLineEnd(con);
    WriteText(con, " File ");
    WriteUserText(con, name);
    WriteLine(con, " already exists...");
    WriteLineEnd(con);
    for (const char* option :
         {" Options", "   a - append (default)", "   o - overwrite", "   c - cancel"})
        WriteLine(con, option);
    WriteText(con, " > ");
    std::string answer = ReadAnswer(con, MaxOptionAnswer);
    CleanUpper(answer);
    if (answer.empty())
        return 'A';
    char first = answer[0];
    return first == 'A' || first == 'O' ? first : 'C';
}

// Appends the bytes WriteGame writes for text to out.
void AppendGameBytes(std::string& out, const std::string& text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    // The first tag line followed by move 1 gets an empty line after it.
    size_t gap = std::string::npos;
    for (const char* p = FindByte(begin, end, ']'); p != end; p = FindByte(p + 1, end, ']')) {
        if (end - p >= 3 && p[1] == '\r' && p[2] == '1') {
            gap = static_cast<size_t>(p - begin) + 1;
            break;
        }
    }
    // Every CR becomes CR LF; the bytes are counted first and copied between
    // the CRs, found a block at a time.
    const size_t lineBreaks = CountByte(begin, end, '\r');
    const size_t gapBytes = gap != std::string::npos ? LineEnd.size() : 0;
    const size_t start = out.size();
    out.resize(start + text.size() + lineBreaks + gapBytes + 2 * LineEnd.size());
    char* put = out.data() + start;
    auto putLineEnd = [&put] {
        std::memcpy(put, LineEnd.data(), LineEnd.size());
        put += LineEnd.size();
    };
    putLineEnd();
    for (const char* p = begin;;) {
        const char* cr = FindByte(p, end, '\r');
        std::memcpy(put, p, static_cast<size_t>(cr - p));
        put += cr - p;
        if (cr == end)
            break;
        putLineEnd();
        if (static_cast<size_t>(cr - begin) == gap)
            putLineEnd();
        p = cr + 1;
    }
    putLineEnd();
}

// Appends the bytes written for a game as it stood: an empty line, then its
// lines, each already ended by CR LF.
void AppendRawGame(std::string& out, std::string_view raw) {
    out += LineEnd;
    out += raw;
}

void AppendGame(std::string& out, const GameTable&, const CarriedGame& game) {
    AppendRawGame(out, game.raw);
}

// A game known only by its normalized text (one made by hand rather than
// read) is written in the form WriteGame writes.
void AppendGame(std::string& out, const GameTable& table, const GameEntry& game) {
    const std::string_view raw = GameLines(table, game);
    if (raw.empty())
        AppendGameBytes(out, game.text);
    else
        AppendRawGame(out, raw);
}

// Writes one file; false when the user cancelled at the existing-file question.
bool WriteOneFile(Console& con, const OutputFile& output, const GameTable& table) {
    int notAFile = 0;
    const Existing existing = LookAtOutput(output.name, notAFile);
    CheckIoResult(con, CreateReference, notAFile);
    char choice = 'O';
    if (existing == Existing::File) {
        choice = AskAboutExistingFile(con, output.name);
        if (choice == 'C')
            return false;
    }
    TextWriter file;
    const char* verb = "written";
    const bool append = choice == 'A';
    if (append) {
        OpenForAppend(con, output.name, file);
        if (CutBackAppendOutOfRoom(con, output.name, file))
            return true;
        verb = "appended";
    } else {
        OpenForOverwrite(con, output.name, existing == Existing::File, file);
    }
    // The games go out in blocks of about WriteBlock bytes, each checked as
    // it is written: a write of that size passes the file's buffer by.
    // The carried games belong where the unselected ones go, each before
    // the game it stood before in the input.
    const bool takesCarried = output.games != GamesOfFile::Selected;
    long long count = 0;
    std::string block;
    block.reserve(2 * WriteBlock);
    // False when an append ran out of room and was cut back.
    auto put = [&](const auto& game) {
        AppendGame(block, table, game);
        ++count;
        if (block.size() >= WriteBlock) {
            WriteBytes(file, block);
            if (append && CutBackAppendOutOfRoom(con, output.name, file))
                return false;
            CheckOutput(con, GameWriteReference, file);
            block.clear();
        }
        return true;
    };
    auto carried = table.carried.begin();
    for (size_t g = 0; g <= table.games.size(); ++g) {
        for (; carried != table.carried.end() && carried->before <= g; ++carried) {
            if (takesCarried && !put(*carried))
                return true;
        }
        if (g < table.games.size() && BelongsTo(table.games[g], output.games) &&
            !put(table.games[g]))
            return true;
    }
    if (!block.empty()) {
        WriteBytes(file, block);
        if (append && CutBackAppendOutOfRoom(con, output.name, file))
            return true;
        CheckOutput(con, GameWriteReference, file);
    }
    // Games still buffered are written on closing, and a new file takes the
    // old one's place only then; a failure there loses them as surely as a
    // failed write, so it is checked the same way.
    if (file.tempName.empty())
        CloseTextWriter(file);
    else
        FinishReplacement(file);
    if (append && IsOutOfRoom(file.error)) {
        CutBackAppendOutOfRoom(con, output.name, file);
        return true;
    }
    CheckIoResult(con, GameWriteReference, file.error);
    WriteLineEnd(con);
    WriteText(con, " ");
    WriteNumber(con, count);
    WriteText(con, " games ");
    WriteText(con, verb);
    WriteText(con, " to ");
    WriteUserLine(con, output.name);
    return true;
}

} // namespace

bool WriteOutputFiles(Console& con, const RunRec& rec, const GameTable& table) {
    std::vector<OutputFile> outputs;
    if (rec.Process == ProcessNormalize) {
        outputs.push_back({rec.NormalizedOutFile, GamesOfFile::All});
    } else {
        outputs.push_back({rec.RatedOutFile, GamesOfFile::Selected});
        outputs.push_back({rec.UnrankedOutFile, GamesOfFile::NotSelected});
    }
    for (const OutputFile& output : outputs) {
        if (!WriteOneFile(con, output, table))
            return false;
    }
    return true;
}

void WriteGame(Console& con, TextWriter& file, const std::string& text) {
    std::string bytes;
    AppendGameBytes(bytes, text);
    WriteBytes(file, bytes);
    CheckIoResult(con, GameWriteReference, file.error);
}
