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
#include "filesafety/AppendJournal.h"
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

// Hands the bytes of the games that belong to output to put, in blocks of
// about WriteBlock bytes, and counts the games; stops early when put returns
// false, and returns false then. The carried games belong where the
// unselected ones go, each before the game it stood before in the input.
template <typename Put>
bool PassGameBlocks(const OutputFile& output, const GameTable& table, long long& count, Put put) {
    const bool takesCarried = output.games != GamesOfFile::Selected;
    count = 0;
    std::string block;
    block.reserve(2 * WriteBlock);
    auto add = [&](const auto& game) {
        AppendGame(block, table, game);
        ++count;
        if (block.size() < WriteBlock)
            return true;
        const bool goOn = put(block);
        block.clear();
        return goOn;
    };
    auto carried = table.carried.begin();
    for (size_t g = 0; g <= table.games.size(); ++g) {
        for (; carried != table.carried.end() && carried->before <= g; ++carried) {
            if (takesCarried && !add(*carried))
                return false;
        }
        if (g < table.games.size() && BelongsTo(table.games[g], output.games) &&
            !add(table.games[g]))
            return false;
    }
    return block.empty() || put(block);
}

// An append that could not be made, told to the user; the output is left
// as it was and the run goes on, so that the decisions of the run are still
// kept.
void ReportAppendNotMade(Console& con, const std::string& name, const std::string& why) {
    WriteLineEnd(con);
    WriteText(con, " Could not append to ");
    WriteUserText(con, name);
    WriteLine(con, " - " + why);
    WriteText(con, " ");
    WriteUserText(con, name);
    WriteLine(con, " is left as it was");
}

// The journal's name is taken: by a run appending to the same file now, or
// by something that is no journal of a killed run (a folder, a link, a pipe,
// another user's file). Nothing is appended; the user is told what to remove.
void ReportJournalInTheWay(Console& con, const std::string& name, const std::string& journal,
                           int error) {
    WriteLineEnd(con);
    WriteText(con, " Could not append to ");
    WriteUserText(con, name);
    WriteText(con, " - ");
    WriteUserText(con, journal);
    WriteLine(con, error == EBUSY ? " is in use by another run" : " is in the way");
    if (error != EBUSY) {
        WriteText(con, " Remove ");
        WriteUserText(con, journal);
        WriteLine(con, " and append again");
    }
    WriteText(con, " ");
    WriteUserText(con, name);
    WriteLine(con, " is left as it was");
}

// How an append began.
enum class AppendStart { Open, NotMade };

// An append: the games are added to the old file itself under a rollback
// journal, so a run that ends on the way never leaves half a game, and the
// old games are never copied. The journal plans the append first, from the
// same blocks that are then written. Where the folder takes no journal, the
// games are added with the ending signals held off and cut back off the file
// again when writing fails. An append that runs out of room for its journal
// or whose journal's name is taken is not made, and the run goes on.
AppendStart OpenForAppend(Console& con, const OutputFile& output, const GameTable& table,
                          TextWriter& file) {
    const std::string& name = output.name;
    int refusal = WriteRefusal(name);
    CheckIoResult(con, AppendOpenReference, refusal);
    const bool started = StartAppendInPlace(file, name);
    ReportDroppedJournal(con, file.dropped);
    if (started) {
        long long count = 0;
        PassGameBlocks(output, table, count, [&file](const std::string& block) {
            PlanAppend(file, block);
            return true;
        });
        if (BeginPlannedAppend(file))
            return AppendStart::Open;
    }
    if (IsOutOfRoom(file.error)) {
        ReportAppendNotMade(con, name, ErrorText(file.error));
        return AppendStart::NotMade;
    }
    if (file.error == EBUSY || file.error == EEXIST) {
        ReportJournalInTheWay(con, name, AppendJournalNameFor(name), file.error);
        return AppendStart::NotMade;
    }
    if (IsRefusedByFolder(file.error))
        OpenInPlace(file, name, true);
    CheckOutput(con, AppendOpenReference, file);
    return AppendStart::Open;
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
    ReportAppendNotMade(con, name, ErrorText(error));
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
        if (OpenForAppend(con, output, table, file) == AppendStart::NotMade)
            return true;
        verb = "appended";
    } else {
        OpenForOverwrite(con, output.name, existing == Existing::File, file);
    }
    // The games go out in blocks of about WriteBlock bytes, each checked as
    // it is written: a write of that size passes the file's buffer by.
    long long count = 0;
    const bool whole = PassGameBlocks(output, table, count, [&](const std::string& block) {
        WriteBytes(file, block);
        // False when an append ran out of room and was cut back.
        if (append && CutBackAppendOutOfRoom(con, output.name, file))
            return false;
        CheckOutput(con, GameWriteReference, file);
        return true;
    });
    if (!whole)
        return true;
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

// A path as the user would name it: without a leading "./".
std::string ShownPath(const std::string& path) {
    return path.starts_with("./") ? path.substr(2) : path;
}

} // namespace

void ReportDroppedJournal(Console& con, const DroppedJournal& dropped) {
    if (dropped.why == JournalDrop::None)
        return;
    const std::string output = ShownPath(dropped.output);
    const char* why = " - the file has changed since";
    if (dropped.why == JournalDrop::OutputGone)
        why = " - the file is gone";
    else if (dropped.why == JournalDrop::OutputReplaced)
        why = " - another file has its name now";
    else if (dropped.why == JournalDrop::OlderJournal)
        why = " - its journal is of an earlier version";
    WriteLineEnd(con);
    WriteText(con, " An unfinished append to ");
    WriteUserText(con, output);
    WriteLine(con, std::string(" was not rolled back") + why);
    if (dropped.why != JournalDrop::OutputGone) {
        WriteText(con, " ");
        WriteUserText(con, output);
        WriteText(con, " is left as it is; the journal ");
    } else {
        WriteText(con, " The journal ");
    }
    WriteUserText(con, ShownPath(dropped.journal));
    WriteLine(con, " is removed");
}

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
