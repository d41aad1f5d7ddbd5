// The run of cadmelon-list.
#include "list/ListRun.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <unordered_set>

#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "filesafety/FileChecks.h"
#include "filesafety/TempFiles.h"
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
    const std::string shown = streams.errIsTerminal ? VisibleText(text) : text;
    std::fprintf(streams.err, "%s: %s\n", ListProgramName, shown.c_str());
}

// A progress line, rewritten in place; only on a terminal.
struct ProgressLine {
    const ListStreams* streams = nullptr;
    Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    bool shown = false;
};

void ShowProgress(ProgressLine& line, const std::string& what, double fraction) {
    Clock::time_point now = Clock::now();
    if (now - line.last < std::chrono::milliseconds(200))
        return;
    line.last = now;
    double elapsed = std::chrono::duration<double>(now - line.start).count();
    std::string text = what;
    if (fraction > 0.0 && fraction <= 1.0) {
        text += ", " + std::to_string(static_cast<int>(fraction * 100)) + "%";
        if (elapsed > 1.0)
            text += ", " + std::to_string(static_cast<long>(elapsed / fraction - elapsed + 0.5)) +
                    " s left";
    }
    std::fprintf(line.streams->err, "\r%s: %s\x1b[K", ListProgramName, text.c_str());
    std::fflush(line.streams->err);
    line.shown = true;
}

void EndProgress(ProgressLine& line) {
    if (line.shown)
        std::fprintf(line.streams->err, "\r\x1b[K");
    line.shown = false;
}

// A list of one kind says its kind only by its name.
// The list's own file name, and the file's inside an archive: the folders
// it stands in say nothing about it.
std::string OwnFileName(const std::string& shownName) {
    std::string file = shownName;
    size_t archiveMark = file.rfind(':');
    size_t slash =
        file.rfind('/', archiveMark == std::string::npos ? std::string::npos : archiveMark);
    if (slash != std::string::npos)
        file.erase(0, slash + 1);
    return file;
}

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

// The month of the list: a rating file's month line; the month a text list
// of one kind heads its rating column with; else the month FIDE writes in the
// names of its monthly files ("standard_feb25frl.zip"), the file's inside an
// archive or the archive's. Unknown (year 0) when none says it.
ListMonth NamedMonthOfList(const ListRead& read) {
    ListMonth month;
    if (read.layout == ListLayout::RatingFile)
        return read.listMonth;
    if (ListMonthOfWord(read.month, month))
        return month;
    const std::string own = OwnFileName(read.shownName);
    if (ListMonthOfFileName(own, month))
        return month;
    const size_t archiveMark = read.shownName.rfind(':');
    if (archiveMark != std::string::npos)
        ListMonthOfFileName(OwnFileName(read.shownName.substr(0, archiveMark)), month);
    return month;
}

// Today's month: no list is made after it.
ListMonth ThisMonth() {
    return MonthOfTime(static_cast<long long>(std::time(nullptr)));
}

} // namespace

ListMonth MonthOfList(const ListRead& read) {
    const ListMonth month = NamedMonthOfList(read);
    return IsPlausibleListMonth(month, ThisMonth()) ? month : ListMonth{};
}

namespace {

// Bytes that would end a line or the text in the rating file.
std::string Printable(std::string text) {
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
    return true;
}

// Writes text to out; false when it could not be written whole.
bool WriteAll(std::FILE* out, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0 &&
           std::ferror(out) == 0;
}

// What the file is not, when it holds no players a rating file could be
// made of; empty when it is a list.
std::string NotAList(const ListRead& read, uint64_t bytes) {
    const std::string neither = "neither a FIDE rating list nor a rating file";
    if (bytes == 0)
        return "is empty: " + neither;
    if (read.layout != ListLayout::RatingFile || read.stats.ratingLines > 0)
        return "";
    std::string what = neither;
    if (read.stats.records == 0)
        return what + ": it holds no players";
    what += ": none of its " + std::to_string(read.stats.records) + " lines is a name and a rating";
    if (read.firstLine.size() >= 2 && read.firstLine[0] == '[')
        what += " (it looks like a PGN file of games)";
    return what;
}

void ReportBadRecords(const ListRead& read, const ListStreams& streams) {
    for (const std::string& report : BadRecordReports(read))
        Message(streams, report);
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
        if (!line.empty() && line.size() + 2 + part.size() > MaxRatingLineRead) {
            comment += line + "\r\n";
            line.clear();
        }
        line += line.empty() ? (part.rfind("; ", 0) == 0 ? part : "; " + part) : "; " + part;
        if (line.size() > MaxRatingLineRead)
            line.resize(MaxRatingLineRead);
    }
    return comment + line;
}

namespace {

// The history lines of the written players after comment: their ratings in
// the months of the older lists, read one list at a time, and in the newest.
bool AddHistoryLines(const ListOptions& options, const std::vector<MonthlyList>& monthly,
                     const ListRead& read, const std::vector<size_t>& order,
                     const std::vector<size_t>& written, std::string& comment,
                     const ListStreams& streams) {
    std::vector<uint64_t> ids;
    for (size_t index : written)
        if (read.entries[order[index]].identity.fideId != 0)
            ids.push_back(read.entries[order[index]].identity.fideId);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<ListMonth> months;
    std::vector<std::vector<int16_t>> ratings;
    for (size_t m = 0; m + 1 < monthly.size(); ++m) {
        std::string error;
        ratings.emplace_back();
        if (!ReadMonthlyRatings(monthly[m].path, options.filters, ids, ratings.back(), error)) {
            Message(streams, error);
            return false;
        }
        months.push_back(monthly[m].month);
    }
    std::vector<int16_t> newest(ids.size(), 0);
    for (size_t index : written) {
        const ListEntry& entry = read.entries[order[index]];
        auto at = std::lower_bound(ids.begin(), ids.end(), entry.identity.fideId);
        if (entry.identity.fideId != 0 && newest[static_cast<size_t>(at - ids.begin())] == 0)
            newest[static_cast<size_t>(at - ids.begin())] = static_cast<int16_t>(entry.rating);
    }
    ratings.push_back(std::move(newest));
    months.push_back(monthly.back().month);
    const RatingHistory history = HistoryOfMonths(months, ids, ratings);
    for (const std::string& line : HistoryCommentLines(history, MaxRatingLineRead))
        comment += "\r\n" + line;
    return true;
}

} // namespace

std::string RatingFileBytes(const std::string& comment, const std::vector<std::string>& lines) {
    std::string bytes = comment + "\r\n";
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

int RunListProgram(int argc, char** argv, const ListStreams& streams) {
    ListOptions options;
    std::string error;
    if (!ParseListOptions(argc, argv, options, error)) {
        Message(streams, error);
        std::fprintf(streams.err, "Try '%s --help'.\n", ListProgramName);
        return 2;
    }
    if (options.help || options.version) {
        const std::string answer =
            options.help ? ListUsageText()
                         : std::string(ListProgramName) + " " + ListProgramVersion + "\n";
        if (!WriteAll(streams.out, answer)) {
            Message(streams, "cannot write to standard output");
            return 1;
        }
        return 0;
    }
    // Several monthly lists: the newest gives the lines, the others the
    // history.
    std::vector<MonthlyList> monthly;
    if (options.lists.size() > 1 || !options.historyFolder.empty()) {
        if (!options.identity) {
            Message(streams, "--no-identity leaves out the FIDE IDs that a rating history "
                             "follows: give one LIST");
            return 2;
        }
        if (!GatherMonthlyLists(options, monthly, error)) {
            Message(streams, error);
            return 1;
        }
        options.list = monthly.back().path;
    }
    const std::string foreign = ForeignOutput(options.output);
    if (!foreign.empty()) {
        Message(streams, options.output + ": is " + foreign +
                             "; a rating file never replaces it: choose another -o");
        return 1;
    }

    ListInput input;
    if (!OpenListFile(input, options.list, error)) {
        Message(streams, error);
        return 1;
    }
    if (!CheckOutput(options, input, streams)) {
        CloseListInput(input);
        return 1;
    }
    ListRead read;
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
    const uint64_t listBytes = input.totalBytes;
    bool good = ReadList(input, read, onRead);
    CloseListInput(input);
    const ListMonth month = options.month.year > 0 ? options.month : MonthOfList(read);
    if (good)
        ForgetLateBirthYears(read, month.year > 0 ? month : ThisMonth());
    EndProgress(progress);
    if (good && read.layout == ListLayout::RatingFile &&
        (!options.filters.feds.empty() || options.filters.activeOnly)) {
        Message(streams, read.shownName +
                             ": a rating file has no federations or flags: --fed and --active "
                             "cannot be used on it");
        return 2;
    }
    const std::string leftAlone =
        options.output == StandardOutputName ? "" : "; " + options.output + " is left as it was";
    const std::string notAList = good ? NotAList(read, listBytes) : "";
    if (!notAList.empty()) {
        Message(streams, read.shownName + ": " + notAList + leftAlone);
        return 1;
    }
    if (good && read.tooMany) {
        Message(streams, read.shownName + ": more than " + std::to_string(MaxKeptPlayers) +
                             " players pass the filters, more than any FIDE list holds; "
                             "choose fewer with --fed, --min or --max" +
                             leftAlone);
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

    // Narrowing needs every line; else only those that are written.
    const std::vector<size_t> order =
        OrderedEntries(read, options.gameFiles.empty() ? options.filters.limit : SIZE_MAX);
    std::vector<std::string> lines = OrderedRatingLines(read, order);
    std::vector<size_t> written; // indexes into order, in its order
    NarrowResult narrowed;
    if (!options.gameFiles.empty()) {
        std::vector<uint64_t> lineIds(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            lineIds[i] = read.entries[order[i]].identity.fideId;
        ProgressLine scoring;
        scoring.streams = &streams;
        NarrowProgress onScore;
        if (streams.errIsTerminal)
            onScore = [&scoring](size_t done, size_t total) {
                ShowProgress(
                    scoring,
                    "names scored: " + std::to_string(done) + " of " + std::to_string(total),
                    total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0);
            };
        bool narrowedWell = NarrowToGames(lines, lineIds, options.gameFiles, options.filters.limit,
                                          narrowed, error, onScore);
        EndProgress(scoring);
        if (!narrowedWell) {
            Message(streams, error);
            return 1;
        }
        std::vector<size_t> kept = narrowed.kept;
        std::sort(kept.begin(), kept.end());
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        for (size_t index : kept)
            if (index < lines.size() && written.size() < options.filters.limit)
                written.push_back(index);
        if (narrowed.namesCut > 0)
            Message(streams, std::to_string(narrowed.namesCut) + " of " +
                                 std::to_string(narrowed.names) +
                                 " names could not keep all their lines within --limit " +
                                 std::to_string(options.filters.limit));
    } else {
        size_t count = std::min(lines.size(), options.filters.limit);
        for (size_t index = 0; index < count; ++index)
            written.push_back(index);
    }
    std::vector<std::string> writtenLines =
        LinesWithIdentities(options, read, order, written, lines, streams);
    lines.clear();

    if (written.empty()) {
        std::string why;
        if (read.stats.records == 0)
            why = read.shownName + ": holds no players";
        else if (read.stats.passed == 0)
            why = "none of the " + std::to_string(read.stats.records) + " players of " +
                  read.shownName + " is rated from 1000 to 3000 and passes " +
                  DescribeFilters(options);
        else
            why = "the players of the games need no line of " + read.shownName;
        Message(streams, why + ": nothing written" + leftAlone);
        return 1;
    }

    std::string comment = ListCommentLine(options, read, written.size(), narrowed.gamesRead,
                                          narrowed.names, narrowed.namesCut);
    if (options.identity && month.year > 0)
        comment += "\r\n" + ListMonthComment(month);
    if (monthly.size() > 1 &&
        !AddHistoryLines(options, monthly, read, order, written, comment, streams)) {
        Message(streams, "nothing written" + leftAlone);
        return 1;
    }
    const std::string bytes = RatingFileBytes(comment, writtenLines);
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
    const std::string shownOutput =
        options.output == StandardOutputName ? "standard output" : options.output;
    Message(streams, shownOutput + ": " + std::to_string(written.size()) +
                         (written.size() == 1 ? " line" : " lines") + " written from " +
                         std::to_string(read.stats.records) + " records of " + read.shownName);
    return 0;
}
