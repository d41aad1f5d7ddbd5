// The run of cadmelon-list.
#include "list/ListRun.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <numeric>
#include <unordered_set>

#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "filesafety/FileChecks.h"
#include "filesafety/TempFiles.h"
#include "list/GameMonths.h"
#include "list/LearnedIds.h"
#include "list/ListHistory.h"
#include "list/ListInput.h"
#include "list/ListOutput.h"
#include "list/Narrow.h"

namespace {

using Clock = std::chrono::steady_clock;

// Messages name files and quote their bytes: on a terminal their control
// characters are shown as the main program shows them, so that no file can
// retitle, clear or move the terminal.
void Message(const ListStreams& streams, const std::string& text) {
    // Off a terminal the text goes out unaltered, so a redirected log keeps the exact bytes of
    // file names. It is an argument of the format, not the format itself, so a percent sign in a
    // name is harmless.
    const std::string shown = streams.errIsTerminal ? VisibleText(text) : text;
    std::fprintf(streams.err, "%s: %s\n", ListProgramName, shown.c_str());
}

// A progress line, rewritten in place; only on a terminal.
struct ProgressLine {
    // Must be set before the first ShowProgress, which writes through it without a test.
    const ListStreams* streams = nullptr;
    Clock::time_point start = Clock::now();
    // Starting equal to start makes the 200 ms wait apply to the first line too, so a run shorter
    // than that shows no progress at all.
    Clock::time_point last = start;
    bool shown = false;
};

// Redraws the line at most five times a second, however often it is called. A fraction of 0 stands
// for an unknown total: the text is then shown without percentage or time left.
void ShowProgress(ProgressLine& line, const std::string& what, double fraction) {
    Clock::time_point now = Clock::now();
    if (now - line.last < std::chrono::milliseconds(200))
        return;
    line.last = now;
    double elapsed = std::chrono::duration<double>(now - line.start).count();
    std::string text = what;
    // Keeps the division below away from zero, and a fraction above 1 from giving more than 100%
    // and a negative time left. The cast cuts downwards, so 100% appears only when all is done.
    if (fraction > 0.0 && fraction <= 1.0) {
        text += ", " + std::to_string(static_cast<int>(fraction * 100)) + "%";
        // The time left assumes a steady pace: 3 s spent on a fraction of 0.25 gives 3 / 0.25 - 3
        // = 9 s left. Within the first second there is too little to go by.
        if (elapsed > 1.0)
            text += ", " + std::to_string(static_cast<long>(elapsed / fraction - elapsed + 0.5)) +
                    " s left";
    }
    // The carriage return goes back to the start of the line and the escape sequence erases what a
    // longer earlier text left behind. No newline is written, so the flush is what brings the text
    // out.
    std::fprintf(line.streams->err, "\r%s: %s\x1b[K", ListProgramName, text.c_str());
    std::fflush(line.streams->err);
    line.shown = true;
}

// Has to run before the next message, which would otherwise be printed onto the end of the
// progress line. Does nothing when no line was shown, so it may be called on any stream and more
// than once.
void EndProgress(ProgressLine& line) {
    if (line.shown)
        std::fprintf(line.streams->err, "\r\x1b[K");
    line.shown = false;
}

// A list of one kind says its kind only by its name.
// The list's own file name, and the file's inside an archive: the folders
// it stands in say nothing about it.
std::string OwnFileName(const std::string& shownName) {
    // The slash is sought backwards from the last colon, so only the folders before the archive
    // go: "lists/feb.zip:data/rapid.txt" becomes "feb.zip:data/rapid.txt". Without a colon the
    // search starts at the end of the name.
    std::string file = shownName;
    size_t archiveMark = file.rfind(':');
    size_t slash =
        file.rfind('/', archiveMark == std::string::npos ? std::string::npos : archiveMark);
    if (slash != std::string::npos)
        file.erase(0, slash + 1);
    return file;
}

// Looks through the archive's name and the inner file's together, in lower case only. The first
// word that matches wins, so a name holding both "rapid" and "standard" counts as rapid. Returns
// nullptr when no word is found, which callers must test before making a string of it.
const char* KindByName(const std::string& shownName) {
    const std::string name = OwnFileName(shownName);
    if (name.find("rapid") != std::string::npos)
        return "rapid";
    if (name.find("blitz") != std::string::npos)
        return "blitz";
    if (name.find("standard") != std::string::npos)
        return "standard";
    return nullptr;
}

bool IsOneKind(ListLayout layout) {
    return layout == ListLayout::OneKindText || layout == ListLayout::OneKindXml;
}

// The month of the list and what told it: a rating file's month line; the
// month a text list of one kind heads its rating column with; else the month
// FIDE writes in the names of its monthly files ("standard_feb25frl.zip"),
// the file's inside an archive or the archive's; else the date of the
// archive's file in the archive's directory (FIDE's combined download names
// no month). Unknown (year 0) when none says it.
ListMonth NamedMonthOfList(const ListRead& read, std::string& source) {
    ListMonth month;
    source.clear();
    if (read.layout == ListLayout::RatingFile) {
        if (read.listMonth.year > 0)
            source = "the rating file's month line";
        return read.listMonth;
    }
    if (ListMonthOfWord(read.month, month)) {
        source = "the list's header";
        return month;
    }
    const std::string own = OwnFileName(read.shownName);
    if (ListMonthOfFileName(own, month)) {
        source = "the file name";
        return month;
    }
    const size_t archiveMark = read.shownName.rfind(':');
    if (archiveMark != std::string::npos) {
        if (ListMonthOfFileName(OwnFileName(read.shownName.substr(0, archiveMark)), month)) {
            source = "the archive's name";
            return month;
        }
        if (read.memberMonth.year > 0) {
            source = "the date of " + read.shownName.substr(archiveMark + 1) + " in the archive";
            return read.memberMonth;
        }
    }
    return month;
}

// Today's month: no list is made after it.
ListMonth ThisMonth() {
    return MonthOfTime(static_cast<long long>(std::time(nullptr)));
}

} // namespace

ListMonth MonthOfList(const ListRead& read, std::string& source) {
    const ListMonth month = NamedMonthOfList(read, source);
    if (IsPlausibleListMonth(month, ThisMonth()))
        return month;
    source.clear();
    return ListMonth{};
}

ListMonth MonthOfList(const ListRead& read) {
    std::string source;
    return MonthOfList(read, source);
}

namespace {

// Bytes that would end a line or the text in the rating file.
std::string Printable(std::string text) {
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
    // negative there and be taken for control characters. One byte replaces one byte, so the
    // length stays the same.
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f)
            ch = '?';
    return text;
}

// The output may be none of the files read.
bool CheckOutput(const ListOptions& options, const ListInput& input, const ListStreams& streams) {
    if (options.output == StandardOutputName)
        return true;
    const FileIdentity out = IdentityOf(options.output);
    if (!out.exists)
        return true;
    if (out.device == input.device && out.inode == input.inode) {
        Message(streams, options.output + ": is the list being read; choose another -o");
        return false;
    }
    for (const std::string& games : options.gameFiles)
        if (SameFile(IdentityOf(games), out)) {
            Message(streams, options.output + ": is a game file being read; choose another -o");
            return false;
        }
    if (!options.learningFile.empty() && SameFile(IdentityOf(options.learningFile), out)) {
        Message(streams, options.output + ": is the learning file being read; choose another -o");
        return false;
    }
    return true;
}

// Writes text to out; false when it could not be written whole.
bool WriteAll(std::FILE* out, const std::string& text) {
    // The flush forces buffered bytes out, so that a full disk or closed pipe shows up here and
    // not unnoticed at exit.
    return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0 &&
           std::ferror(out) == 0;
}

// What the file is not, when it holds no players a rating file could be
// made of; empty when it is a list.
std::string NotAList(const ListRead& read, uint64_t bytes) {
    const std::string neither = "neither a FIDE rating list nor a rating file";
    if (bytes == 0)
        return "is empty: " + neither;
    // Only the rating file layout is doubted here, and a single line with a rating is enough to
    // accept it.
    if (read.layout != ListLayout::RatingFile || read.stats.ratingLines > 0)
        return "";
    std::string what = neither;
    if (read.stats.records == 0)
        return what + ": it holds no players";
    what += ": none of its " + std::to_string(read.stats.records) + " lines is a name and a rating";
    // The size is tested before the first byte is looked at, since the first line may be empty. A
    // PGN game opens with a tag in square brackets.
    if (read.firstLine.size() >= 2 && read.firstLine[0] == '[')
        what += " (it looks like a PGN file of games)";
    return what;
}

void ReportBadRecords(const ListRead& read, const ListStreams& streams) {
    for (const std::string& report : BadRecordReports(read))
        Message(streams, report);
    // The total is added only when some records were counted but not kept for a report: with 30
    // bad, 2 notices and 20 kept, 32 > 20 and the message says 30.
    if (read.stats.bad + read.stats.notices > read.badRecords.size())
        Message(streams,
                read.shownName + ": " + std::to_string(read.stats.bad) + " bad records in all");
}

// The lines written, each with the identity of its player unless the bare
// format is asked for; a name is already cut short enough for the longest
// comment. An ID names one player: a line with the ID of a line above it (a
// list that holds a record twice, a rating file edited by hand) goes without,
// and standard error says how many did.
std::vector<std::string> LinesWithIdentities(const ListOptions& options, const ListRead& read,
                                             const std::vector<size_t>& order,
                                             const std::vector<size_t>& written,
                                             std::vector<std::string>& lines,
                                             const ListStreams& streams) {
    std::vector<std::string> writtenLines;
    writtenLines.reserve(written.size());
    std::unordered_set<uint64_t> writtenIds;
    size_t repeatedIds = 0;
    for (size_t index : written) {
        writtenLines.push_back(std::move(lines[index]));
        const ListEntry& entry = read.entries[order[index]];
        if (!options.identity || entry.identity.fideId == 0)
            continue;
        if (!writtenIds.insert(entry.identity.fideId).second) {
            ++repeatedIds;
            continue;
        }
        writtenLines.back() += ' ';
        writtenLines.back() += IdentityComment(IdentityOfEntry(entry));
    }
    if (repeatedIds > 0)
        Message(streams, read.shownName + ": " + std::to_string(repeatedIds) +
                             (repeatedIds == 1 ? " line has" : " lines have") +
                             " the FIDE ID of a line above; written without identity");
    return writtenLines;
}

} // namespace

std::string ListCommentLine(const ListOptions& options, const ListRead& read, size_t written,
                            size_t games, size_t names, size_t namesCut) {
    // The kind asked for holds only for lists that carry several kinds. A list of one kind has no
    // other ratings to offer, so its name overrides the option just below.
    std::string kind = RatingKindName(options.filters.kind);
    if (IsOneKind(read.layout)) {
        const char* byName = KindByName(read.shownName);
        kind = byName != nullptr ? byName : "the list's";
    }
    // The file by its own name: a folder can make the line too long to keep.
    const std::string file = OwnFileName(read.shownName);
    std::string text = std::string("; ") + ListProgramName + " " + ListProgramVersion + ": " +
                       file + " (" + ListLayoutName(read.layout);
    if (!read.month.empty())
        text += ", month " + read.month;
    text += ")";
    if (read.layout != ListLayout::RatingFile)
        text += ", " + kind + " ratings";
    const ListStats& stats = read.stats;
    // The first part already begins with the comment mark; the others do not, which the joining
    // loop below relies on.
    std::vector<std::string> parts = {
        text, std::to_string(stats.records) + " records, " + std::to_string(stats.bad) + " bad, " +
                  std::to_string(stats.unrated) + " unrated, " + std::to_string(stats.outOfRange) +
                  " outside 1000..3000, " + std::to_string(stats.filtered) + " filtered out, " +
                  std::to_string(stats.passed) + " kept, " + std::to_string(written) + " written"};
    if (!options.gameFiles.empty())
        parts.push_back(std::to_string(namesCut) + " of the " + std::to_string(names) +
                        " names of " + std::to_string(games) +
                        " games could not keep all their lines");
    parts.push_back(DescribeFilters(options));
    // The rating file reader reads 255 bytes of a line: what does not fit
    // goes on to a further comment line instead of being lost.
    std::string comment;
    std::string line;
    for (std::string part : parts) {
        part = Printable(part);
        // The 2 is for the "; " between parts. With a limit of 255, a line of 200 bytes and a part
        // of 60 would make 262, so the line is closed and the part starts the next one.
        if (!line.empty() && line.size() + 2 + part.size() > MaxRatingLineRead) {
            comment += line + "\r\n";
            line.clear();
        }
        // Every continuation line gets its own comment mark, or the reader would take it for a
        // player. The same "; " serves as separator within a line.
        line += line.empty() ? (part.rfind("; ", 0) == 0 ? part : "; " + part) : "; " + part;
        // Reached by a part too long for a line of its own; its tail is dropped, since moving it
        // to a fresh line cannot help.
        if (line.size() > MaxRatingLineRead)
            line.resize(MaxRatingLineRead);
    }
    return comment + line;
}

// The comment may span several lines but must come without a final CR LF, which is added here.
std::string RatingFileBytes(const std::string& comment, const std::vector<std::string>& lines) {
    std::string bytes = comment + "\r\n";
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

namespace {

// The run goes on after a phase that returns this; any other value is the
// exit status.
constexpr int GoOn = -1;

// What the reading leaves for the narrowing and the writing.
struct ReadPhase {
    std::vector<MonthlyList> monthly; // the lists of a history, oldest first
    ListRead read;
    ListMonth month;
    std::string monthSource; // what told the month, for the summary
    std::string leftAlone;   // "; FILE is left as it was", for a refusal
};

// What the narrowing leaves for the writing.
struct NarrowPhase {
    std::vector<size_t> order;             // indexes into read.entries, in written order
    std::vector<size_t> written;           // indexes into order, in its order
    std::vector<std::string> writtenLines; // with their identities
    NarrowResult narrowed;
};

// Several monthly lists: the newest gives the lines, the others the history.
int GatherHistory(ListOptions& options, ReadPhase& phase, const ListStreams& streams) {
    if (options.lists.size() <= 1 && options.historyFolder.empty())
        return GoOn;
    if (!options.identity) {
        Message(streams, "--no-identity leaves out the FIDE IDs that a rating history "
                         "follows: give one LIST");
        return 2;
    }
    std::string error;
    if (!GatherMonthlyLists(options, phase.monthly, error)) {
        Message(streams, error);
        return 1;
    }
    options.list = phase.monthly.back().path;
    return GoOn;
}

// Opens and reads the list with a progress line: good false with read.fatal
// set when it could not be read whole. 1 when it could not be opened, or the
// output is a file being read.
int ReadTheList(const ListOptions& options, ReadPhase& phase, uint64_t& listBytes, bool& good,
                const ListStreams& streams) {
    ListInput input;
    std::string error;
    if (!OpenListFile(input, options.list, error)) {
        Message(streams, error);
        return 1;
    }
    if (!CheckOutput(options, input, streams)) {
        CloseListInput(input);
        return 1;
    }
    ListRead& read = phase.read;
    read.filters = options.filters;
    ProgressLine progress;
    progress.streams = &streams;
    ListReadProgress onRead;
    if (streams.errIsTerminal)
        onRead = [&progress](uint64_t done, uint64_t total, uint64_t records) {
            ShowProgress(progress, "reading: " + std::to_string(records) + " records",
                         total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0);
        };
    // Without --games only the lines to be written are kept while reading.
    if (options.gameFiles.empty())
        read.filters.keepBest = options.filters.limit;
    listBytes = input.totalBytes;
    good = ReadList(input, read, onRead);
    CloseListInput(input);
    phase.month = MonthOfList(read, phase.monthSource);
    if (options.month.year > 0) {
        phase.month = options.month;
        phase.monthSource = "--month";
    }
    if (good)
        ForgetLateBirthYears(read, phase.month.year > 0 ? phase.month : ThisMonth());
    EndProgress(progress);
    return GoOn;
}

// What was read, checked: a list that cannot be used is refused.
int CheckWhatWasRead(const ListOptions& options, const ReadPhase& phase, bool good,
                     uint64_t listBytes, const ListStreams& streams) {
    const ListRead& read = phase.read;
    if (good && read.layout == ListLayout::RatingFile &&
        (!options.filters.feds.empty() || options.filters.activeOnly)) {
        Message(streams, read.shownName +
                             ": a rating file has no federations or flags: --fed and --active "
                             "cannot be used on it");
        return 2;
    }
    const std::string notAList = good ? NotAList(read, listBytes) : "";
    if (!notAList.empty()) {
        Message(streams, read.shownName + ": " + notAList + phase.leftAlone);
        return 1;
    }
    if (good && read.tooMany) {
        Message(streams, read.shownName + ": more than " + std::to_string(MaxKeptPlayers) +
                             " players pass the filters, more than any FIDE list holds; "
                             "choose fewer with --fed, --min or --max" +
                             phase.leftAlone);
        return 1;
    }
    ReportBadRecords(read, streams);
    if (!good) {
        Message(streams, read.fatal);
        return 1;
    }
    if (IsOneKind(read.layout) && options.filters.kindGiven) {
        const char* byName = KindByName(read.shownName);
        if (byName != nullptr && byName != std::string(RatingKindName(options.filters.kind)))
            Message(streams, read.shownName + ": a list of " + byName +
                                 " ratings only; its ratings are written");
    }
    return GoOn;
}

// The first phase: the command's lists gathered, the list that gives the
// lines read and checked.
int ReadListPhase(ListOptions& options, ReadPhase& phase, const ListStreams& streams) {
    const int gathered = GatherHistory(options, phase, streams);
    if (gathered != GoOn)
        return gathered;
    const std::string foreign = ForeignOutput(options.output);
    if (!foreign.empty()) {
        Message(streams, options.output + ": is " + foreign +
                             "; a rating file never replaces it: choose another -o");
        return 1;
    }
    phase.leftAlone =
        options.output == StandardOutputName ? "" : "; " + options.output + " is left as it was";
    uint64_t listBytes = 0;
    bool good = false;
    const int opened = ReadTheList(options, phase, listBytes, good, streams);
    if (opened != GoOn)
        return opened;
    return CheckWhatWasRead(options, phase, good, listBytes, streams);
}

// The narrowing to the games, in one place: the games' names scored against
// the lines, the lines of the FIDE IDs the games (and the learning file, when
// one is given) name kept first.
bool NarrowLines(const ListOptions& options, const std::vector<std::string>& lines,
                 const std::vector<uint64_t>& lineIds,
                 const std::vector<PlayerIdentity>& identities, NarrowResult& narrowed,
                 std::string& error, const NarrowProgress& onScore) {
    std::vector<uint64_t> learned;
    if (!options.learningFile.empty() && !LearnedFideIds(options.learningFile, learned, error))
        return false;
    return NarrowToGames(lines, lineIds, options.gameFiles, options.filters.limit, narrowed, error,
                         onScore, identities, learned);
}

// The identity of each line as the file written carries it: none without
// identities, and none for a line with the FIDE ID of a line above it; empty
// when no line carries one.
std::vector<PlayerIdentity> WrittenIdentities(const ListOptions& options, const ListRead& read,
                                              const std::vector<size_t>& order) {
    std::vector<PlayerIdentity> identities;
    if (!options.identity)
        return identities;
    identities.resize(order.size());
    std::unordered_set<uint64_t> seen;
    bool any = false;
    for (size_t i = 0; i < order.size(); ++i) {
        const ListEntry& entry = read.entries[order[i]];
        if (entry.identity.fideId == 0 || !seen.insert(entry.identity.fideId).second)
            continue;
        identities[i] = IdentityOfEntry(entry);
        any = true;
    }
    if (!any)
        identities.clear();
    return identities;
}

// The lines narrowed to the games: written, the indexes into lines, in the
// lines' order.
int NarrowToTheGames(const ListOptions& options, const ListRead& read, NarrowPhase& phase,
                     const std::vector<std::string>& lines, const ListStreams& streams) {
    std::vector<uint64_t> lineIds(phase.order.size());
    for (size_t i = 0; i < phase.order.size(); ++i)
        lineIds[i] = read.entries[phase.order[i]].identity.fideId;
    ProgressLine scoring;
    scoring.streams = &streams;
    NarrowProgress onScore;
    if (streams.errIsTerminal)
        onScore = [&scoring](size_t done, size_t total) {
            ShowProgress(scoring,
                         "names scored: " + std::to_string(done) + " of " + std::to_string(total),
                         total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0);
        };
    std::string error;
    const bool narrowedWell =
        NarrowLines(options, lines, lineIds, WrittenIdentities(options, read, phase.order),
                    phase.narrowed, error, onScore);
    EndProgress(scoring);
    if (!narrowedWell) {
        Message(streams, error);
        return 1;
    }
    const NarrowResult& narrowed = phase.narrowed;
    std::vector<size_t> kept = narrowed.kept;
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    for (size_t index : kept)
        if (index < lines.size() && phase.written.size() < options.filters.limit)
            phase.written.push_back(index);
    if (narrowed.namesCut > 0)
        Message(streams, std::to_string(narrowed.namesCut) + " of " +
                             std::to_string(narrowed.names) +
                             " names could not keep all their lines within --limit " +
                             std::to_string(options.filters.limit));
    return GoOn;
}

// The second phase: the lines to write, narrowed to the games when asked,
// each with its identity.
int NarrowListPhase(const ListOptions& options, const ReadPhase& reading, NarrowPhase& phase,
                    const ListStreams& streams) {
    const ListRead& read = reading.read;
    // Narrowing needs every line; else only those that are written.
    phase.order =
        OrderedEntries(read, options.gameFiles.empty() ? options.filters.limit : SIZE_MAX);
    std::vector<std::string> lines = OrderedRatingLines(read, phase.order);
    if (!options.gameFiles.empty()) {
        const int narrowed = NarrowToTheGames(options, read, phase, lines, streams);
        if (narrowed != GoOn)
            return narrowed;
    } else {
        const size_t count = std::min(lines.size(), options.filters.limit);
        for (size_t index = 0; index < count; ++index)
            phase.written.push_back(index);
    }
    phase.writtenLines =
        LinesWithIdentities(options, read, phase.order, phase.written, lines, streams);
    if (!phase.written.empty())
        return GoOn;
    std::string why;
    if (read.stats.records == 0)
        why = read.shownName + ": holds no players";
    else if (read.stats.passed == 0)
        why = "none of the " + std::to_string(read.stats.records) + " players of " +
              read.shownName + " is rated from 1000 to 3000 and passes " + DescribeFilters(options);
    else
        why = "the players of the games need no line of " + read.shownName;
    Message(streams, why + ": nothing written" + reading.leftAlone);
    return 1;
}

// The history lines of the written players after comment: their ratings in
// the months of the older lists, read side by side, and in the newest. With
// --games only the older lists of the games' months are read: a game of
// another month finds no list of its own month, as with every list.
bool AddHistoryLines(const ListOptions& options, const ReadPhase& reading,
                     const NarrowPhase& narrowing, std::string& comment,
                     const ListStreams& streams) {
    const ListRead& read = reading.read;
    const std::vector<MonthlyList>& monthly = reading.monthly;
    std::vector<uint64_t> ids;
    for (size_t index : narrowing.written)
        if (read.entries[narrowing.order[index]].identity.fideId != 0)
            ids.push_back(read.entries[narrowing.order[index]].identity.fideId);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<size_t> older(monthly.size() - 1);
    std::iota(older.begin(), older.end(), size_t{0});
    std::string error;
    if (!options.gameFiles.empty()) {
        std::vector<MonthIndex> gameMonths;
        if (!CollectGameMonths(options.gameFiles, gameMonths, error)) {
            Message(streams, error);
            return false;
        }
        older = ListsForMonths({monthly.begin(), monthly.end() - 1}, gameMonths);
    }
    std::vector<std::string> paths;
    std::vector<ListMonth> months;
    for (size_t m : older) {
        paths.push_back(monthly[m].path);
        months.push_back(monthly[m].month);
    }
    std::vector<std::vector<int16_t>> ratings;
    if (!ReadMonthlyRatingsOf(paths, options.filters, ids, ratings, error)) {
        Message(streams, error);
        return false;
    }
    std::vector<int16_t> newest(ids.size(), 0);
    for (size_t index : narrowing.written) {
        const ListEntry& entry = read.entries[narrowing.order[index]];
        auto at = std::lower_bound(ids.begin(), ids.end(), entry.identity.fideId);
        if (entry.identity.fideId != 0 && newest[static_cast<size_t>(at - ids.begin())] == 0)
            newest[static_cast<size_t>(at - ids.begin())] = static_cast<int16_t>(entry.rating);
    }
    ratings.push_back(std::move(newest));
    months.push_back(monthly.back().month);
    RatingHistory history = HistoryOfMonths(months, ids, ratings);
    // The months covered are those of every list, read or not.
    std::vector<ListMonth> every;
    for (const MonthlyList& list : monthly)
        every.push_back(list.month);
    history.covered = CoveredMonths(every);
    for (const std::string& line : HistoryCommentLines(history, MaxRatingLineRead))
        comment += "\r\n" + line;
    return true;
}

// The summary: the lines written, from what, and what told the list's month.
std::string WrittenSummary(const ListOptions& options, const ReadPhase& reading, size_t lines) {
    const std::string shownOutput =
        options.output == StandardOutputName ? "standard output" : options.output;
    std::string text = shownOutput + ": " + std::to_string(lines) +
                       (lines == 1 ? " line" : " lines") + " written from " +
                       std::to_string(reading.read.stats.records) + " records of " +
                       reading.read.shownName;
    if (reading.month.year > 0)
        text +=
            "; month " + MonthText(MonthIndexOf(reading.month)) + " from " + reading.monthSource;
    else
        text += "; the list's month is unknown (--month YYYY-MM names it)";
    return text;
}

// The third phase: the rating file's bytes made and written.
int WriteListPhase(const ListOptions& options, const ReadPhase& reading,
                   const NarrowPhase& narrowing, const ListStreams& streams) {
    const NarrowResult& narrowed = narrowing.narrowed;
    std::string comment = ListCommentLine(options, reading.read, narrowing.written.size(),
                                          narrowed.gamesRead, narrowed.names, narrowed.namesCut);
    if (options.identity && reading.month.year > 0)
        comment += "\r\n" + ListMonthComment(reading.month);
    if (reading.monthly.size() > 1 &&
        !AddHistoryLines(options, reading, narrowing, comment, streams)) {
        Message(streams, "nothing written" + reading.leftAlone);
        return 1;
    }
    const std::string bytes = RatingFileBytes(comment, narrowing.writtenLines);
    if (options.output == StandardOutputName) {
        if (!WriteAll(streams.out, bytes)) {
            Message(streams, "cannot write to standard output");
            return 1;
        }
    } else {
        // What a killed run of either program left beside the output goes first.
        RemoveStaleTempFiles(FolderOfPath(ReplacedFile(options.output)));
        int writeError = 0;
        if (!ReplaceFileAtomically(options.output, bytes, writeError)) {
            Message(streams, options.output + ": " + std::strerror(writeError));
            return 1;
        }
    }
    Message(streams, WrittenSummary(options, reading, narrowing.written.size()));
    return 0;
}

// The usage or the version, asked for.
int AnswerHelpOrVersion(const ListOptions& options, const ListStreams& streams) {
    const std::string answer = options.help
                                   ? ListUsageText()
                                   : std::string(ListProgramName) + " " + ListProgramVersion + "\n";
    if (!WriteAll(streams.out, answer)) {
        Message(streams, "cannot write to standard output");
        return 1;
    }
    return 0;
}

} // namespace

int RunListProgram(int argc, char** argv, const ListStreams& streams) {
    ListOptions options;
    std::string error;
    if (!ParseListOptions(argc, argv, options, error)) {
        Message(streams, error);
        std::fprintf(streams.err, "Try '%s --help'.\n", ListProgramName);
        return 2;
    }
    if (options.help || options.version)
        return AnswerHelpOrVersion(options, streams);
    ReadPhase reading;
    const int read = ReadListPhase(options, reading, streams);
    if (read != GoOn)
        return read;
    NarrowPhase narrowing;
    const int narrowed = NarrowListPhase(options, reading, narrowing, streams);
    if (narrowed != GoOn)
        return narrowed;
    return WriteListPhase(options, reading, narrowing, streams);
}
