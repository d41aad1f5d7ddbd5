// The output files. Each game is written as an empty line, its text with CR
// LF line ends (an empty line between the tags and a move text that begins
// with move 1) and a line end, so games in a file stand one empty line apart.
// A run of kind 1 writes every game to one file; the other kinds write the
// selected games to the Rated file and the rest to the Unranked file.
#include "pgn/OutputFiles.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "MiscUnit/ByteScan.h"
#include "MiscUnit/Fatal.h"
#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "pgn/GameReader.h"
#include "settings/RunRec.h"

namespace {

constexpr int16_t GameWriteReference = 614;
constexpr int16_t AppendOpenReference = 639;
constexpr int16_t CreateReference = 640;
constexpr int MaxOptionAnswer = 31;
constexpr uint8_t SingleFileProcess = 0;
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

bool FileCanBeRead(const std::string& name) {
    LineReader probe;
    if (!OpenLineReader(probe, name))
        return false;
    CloseLineReader(probe);
    return true;
}

// The existing-file question; the first letter of the cleaned answer, with
// Enter for append and anything unknown for cancel.
char AskAboutExistingFile(Console& con, const std::string& name) {
    WriteLineEnd(con);
    WriteText(con, " File ");
    WriteUserText(con, name);
    WriteText(con, " already exists...");
    WriteLineEnd(con);
    WriteLineEnd(con);
    for (const char* option :
         {" Options", "   a - append (default)", "   o - overwrite", "   c - cancel"}) {
        WriteText(con, option);
        WriteLineEnd(con);
    }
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

// Writes one file; false when the user cancelled at the existing-file question.
bool WriteOneFile(Console& con, const OutputFile& output, const GameTable& table) {
    char choice = 'O';
    if (FileCanBeRead(output.name)) {
        choice = AskAboutExistingFile(con, output.name);
        if (choice == 'C')
            return false;
    }
    TextWriter file;
    const char* verb = "written";
    if (choice == 'A') {
        AppendTextFile(file, output.name);
        CheckIoResult(con, AppendOpenReference, file.error);
        verb = "appended";
    } else {
        CreateTextFile(file, output.name);
        CheckIoResult(con, CreateReference, file.error);
    }
    // The games go out in blocks of about WriteBlock bytes: a write of that
    // size passes the file's buffer by, and a failure is found by the block
    // that meets it, as by the buffer that the library writes out.
    long long count = 0;
    std::string block;
    block.reserve(2 * WriteBlock);
    for (const GameEntry& game : table.games) {
        if (!BelongsTo(game, output.games))
            continue;
        AppendGameBytes(block, game.text);
        ++count;
        if (block.size() >= WriteBlock) {
            WriteBytes(file, block);
            CheckIoResult(con, GameWriteReference, file.error);
            block.clear();
        }
    }
    if (!block.empty()) {
        WriteBytes(file, block);
        CheckIoResult(con, GameWriteReference, file.error);
    }
    // Games still buffered are written on closing; a failure there loses
    // them as surely as a failed write, so it is checked the same way.
    CloseTextWriter(file);
    CheckIoResult(con, GameWriteReference, file.error);
    WriteLineEnd(con);
    WriteText(con, " ");
    WriteNumber(con, count);
    WriteText(con, " games ");
    WriteText(con, verb);
    WriteText(con, " to ");
    WriteUserText(con, output.name);
    WriteLineEnd(con);
    return true;
}

} // namespace

bool WriteOutputFiles(Console& con, const RunRec& rec, const GameTable& table) {
    std::vector<OutputFile> outputs;
    if (rec.Process == SingleFileProcess) {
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
