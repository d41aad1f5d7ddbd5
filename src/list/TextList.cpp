// FIDE's text lists and the program's own rating file.
//
// FIDE's text lists start with a header line of column names:
//   ID Number      Name        Fed Sex Tit  WTit OTit  FOA SRtng SGm SK RRtng RGm Rk BRtng BGm BK
//   B-day Flag
// (the combined list), or the same up to FOA, then a rating column headed by
// the list's month ("FEB25"), Gms, K, B-day, Flag (a list of one kind). A
// column starts where its header word starts and ends where the next one
// starts; values stand left-aligned in their columns, padded with blanks.
// Only Name, Fed, Flag and the rating column of the kind are read, and for
// who the player is ID Number (one column of two header words), Tit and
// B-day. Flag holds "i" for an inactive player, "w" for a woman, "wi" for
// both.
//
// A first line with three or more of FIDE's header words is a FIDE header; one
// that lacks a column the layout reads (Name, Fed, the rating) is an unknown
// layout, refused. Any other first line makes the text a rating file of the
// program's own, read line by line with the rating file reader's own
// line rule (ratings/RatingFile.h).
//
// Lines end at CR LF, at a lone CR or at a lone LF; a Ctrl-Z ends the text.
#include "list/TextList.h"

#include <cstring>
#include <string_view>

#include "MiscUnit/Text.h"
#include "list/ListRead.h"

namespace {

// The part of a line that is kept; the rest of a longer line is skipped.
constexpr size_t MaxKeptLine = 4096;
constexpr char EndOfText = 0x1A;
// The start of the first line kept for messages.
constexpr size_t MaxShownFirstLine = 80;

struct HeaderWord {
    std::string_view word;
    size_t start;
};

std::vector<HeaderWord> HeaderWords(std::string_view line) {
    std::vector<HeaderWord> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            words.push_back({line.substr(start, i - start), start});
    }
    return words;
}

// A list's month as FIDE heads its rating column: three letters, two digits.
bool IsMonthWord(std::string_view word) {
    if (word.size() != 5)
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (word[i] < 'A' || word[i] > 'Z')
            return false;
    return IsDigitChar(word[3]) && IsDigitChar(word[4]);
}

TextColumn ColumnOf(const std::vector<HeaderWord>& words, size_t index) {
    TextColumn column;
    column.found = true;
    column.start = words[index].start;
    column.end = index + 1 < words.size() ? words[index + 1].start : std::string_view::npos;
    return column;
}

TextColumn FindColumn(const std::vector<HeaderWord>& words, std::string_view name) {
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i].word == name)
            return ColumnOf(words, i);
    return {};
}

// The words of FIDE's text headers. A first line with three of them is a
// FIDE header, whether or not it has every column that is read.
constexpr std::string_view FideHeaderWords[] = {
    "ID", "Number", "Name", "Fed", "Sex",   "Tit", "WTit", "OTit",  "FOA",  "SRtng", "SGm",
    "SK", "RRtng",  "RGm",  "Rk",  "BRtng", "BGm", "BK",   "B-day", "Flag", "Gms",   "K"};
constexpr int FideHeaderEvidence = 3;

bool IsFideHeader(std::string_view line) {
    if (!line.empty() && line[0] == ';')
        return false;
    int known = 0;
    for (const HeaderWord& word : HeaderWords(line))
        for (std::string_view fide : FideHeaderWords)
            known += word.word == fide;
    return known >= FideHeaderEvidence;
}

// Refuses a header that lacks columns the layout reads, naming them all.
bool RefuseLayout(TextListReader& reader, ListRead& read, const std::vector<std::string>& missing) {
    read.layout = ListLayout::Unknown;
    std::string names;
    for (size_t i = 0; i < missing.size(); ++i)
        names += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
    SetListFatal(read, reader.lineNumber,
                 "an unknown layout: the header has no " + names +
                     (missing.size() == 1 ? " column" : " columns"));
    return false;
}

// The ID column, headed by the two words "ID Number".
TextColumn FindIdColumn(const std::vector<HeaderWord>& words) {
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i].word == "ID") {
            TextColumn column = ColumnOf(words, i);
            if (i + 1 < words.size() && words[i + 1].word == "Number")
                column.end = i + 2 < words.size() ? words[i + 2].start : std::string_view::npos;
            return column;
        }
    return {};
}

bool ReadFideHeader(TextListReader& reader, ListRead& read, std::string_view line) {
    std::vector<HeaderWord> words = HeaderWords(line);
    const TextColumn identity[IdentityFieldCount] = {FindIdColumn(words), FindColumn(words, "Tit"),
                                                     FindColumn(words, "B-day")};
    for (size_t i = 0; i < IdentityFieldCount; ++i)
        if (identity[i].found)
            reader.identity[i] = {identity[i].start, identity[i].end};
    reader.name = FindColumn(words, "Name");
    reader.fed = FindColumn(words, "Fed");
    reader.flag = FindColumn(words, "Flag");
    std::vector<std::string> missing;
    if (!reader.name.found)
        missing.push_back("Name");
    if (!reader.fed.found)
        missing.push_back("Fed");
    const char* kindColumn = "SRtng";
    if (read.filters.kind == RatingKind::Rapid)
        kindColumn = "RRtng";
    else if (read.filters.kind == RatingKind::Blitz)
        kindColumn = "BRtng";
    if (FindColumn(words, "SRtng").found || FindColumn(words, "RRtng").found ||
        FindColumn(words, "BRtng").found) {
        read.layout = ListLayout::CombinedText;
        reader.rating = FindColumn(words, kindColumn);
        if (!reader.rating.found)
            missing.push_back(kindColumn);
        return missing.empty() || RefuseLayout(reader, read, missing);
    }
    read.layout = ListLayout::OneKindText;
    for (size_t i = 0; i < words.size() && !reader.rating.found; ++i)
        if (IsMonthWord(words[i].word)) {
            reader.rating = ColumnOf(words, i);
            read.month = std::string(words[i].word);
        }
    if (!reader.rating.found)
        for (size_t i = 1; i < words.size() && !reader.rating.found; ++i)
            if (words[i].word == "Gms") {
                reader.rating = ColumnOf(words, i - 1);
                read.month = std::string(words[i - 1].word);
            }
    if (!reader.rating.found)
        missing.push_back("rating (headed by the month, as FEB25)");
    return missing.empty() || RefuseLayout(reader, read, missing);
}

std::string_view Slice(std::string_view line, const TextColumn& column) {
    if (!column.found || column.start >= line.size())
        return {};
    return line.substr(column.start, column.end == std::string_view::npos
                                         ? std::string_view::npos
                                         : column.end - column.start);
}

bool IsBlankLine(std::string_view line) {
    for (char ch : line)
        if (ch != ' ' && ch != '\t')
            return false;
    return true;
}

void ReadFideLine(TextListReader& reader, ListRead& read, std::string_view line) {
    if (IsBlankLine(line))
        return;
    if (line.size() <= reader.rating.start) {
        ++read.stats.records;
        ReportBadRecord(read, reader.lineNumber, "line too short");
        return;
    }
    ListRecord record;
    record.name = Slice(line, reader.name);
    record.fed = Slice(line, reader.fed);
    record.flag = Slice(line, reader.flag);
    record.rating = Slice(line, reader.rating);
    record.identityLine = line;
    record.identitySpans = reader.identity;
    record.line = reader.lineNumber;
    TakeListRecord(read, record);
}

// A line of fewer than two words waits for the next line: the reader
// reports it only when the file goes on after it.
void ReportShortLine(TextListReader& reader, ListRead& read) {
    if (reader.shortLine == 0)
        return;
    if (read.badRecords.size() < MaxBadReports)
        read.badRecords.push_back({reader.shortLine, "no name and rating"});
    reader.shortLine = 0;
}

// One line of the program's own rating file, judged by the reader's own line
// rule: the same lines are kept and the same ones reported.
void ReadRatingFileLine(TextListReader& reader, ListRead& read, std::string_view bytes) {
    ReportShortLine(reader, read);
    std::string& line = reader.line;
    line.assign(bytes.substr(0, MaxRatingLineRead));
    const RatingLineVerdict verdict = JudgeRatingLine(reader.ratingState, line);
    read.listMonth = reader.ratingState.month;
    switch (verdict.kind) {
    case RatingLineKind::Empty:
        return;
    case RatingLineKind::NoRating:
        // A bad record, counted at once; reported when a line follows.
        ++read.stats.records;
        ++read.stats.bad;
        reader.shortLine = reader.lineNumber;
        return;
    case RatingLineKind::BadRating:
        ++read.stats.records;
        ReportBadRecord(read, reader.lineNumber,
                        "bad rating \"" + CleanListName(verdict.ratingText) +
                            "\": a rating has at most four digits, 1000 to 3000 or 9999");
        return;
    case RatingLineKind::Accepted:
        ++read.stats.ratingLines;
        break;
    }
    if (verdict.orderBreak)
        ReportListNotice(read, reader.lineNumber,
                         "rating \"" + verdict.ratingText +
                             "\" rises above the one before: the lines were not in falling order");
    const std::string_view whole(line);
    ListRecord record;
    record.name = whole.substr(0, whole.size() - verdict.ratingText.size() - 1);
    record.rating = whole.substr(whole.size() - verdict.ratingText.size());
    record.identity = verdict.hasIdentity ? &verdict.identity : nullptr;
    record.line = reader.lineNumber;
    TakeListRecord(read, record);
}

bool ReadLine(TextListReader& reader, ListRead& read, std::string_view line) {
    ++reader.lineNumber;
    if (!reader.headerSeen) {
        if (IsBlankLine(line))
            return true;
        reader.headerSeen = true;
        read.firstLine.assign(line.substr(0, MaxShownFirstLine));
        if (IsFideHeader(line))
            return ReadFideHeader(reader, read, line);
        read.layout = ListLayout::RatingFile;
    }
    if (read.layout == ListLayout::RatingFile)
        ReadRatingFileLine(reader, read, line);
    else
        ReadFideLine(reader, read, line);
    return true;
}

void AddPending(TextListReader& reader, const char* bytes, size_t size) {
    size_t room = MaxKeptLine > reader.pending.size() ? MaxKeptLine - reader.pending.size() : 0;
    if (size > room) {
        size = room;
        reader.pendingOverlong = true;
    }
    reader.pending.append(bytes, size);
}

} // namespace

bool FeedTextList(TextListReader& reader, ListRead& read, const char* bytes, size_t size) {
    if (reader.ended || size == 0)
        return true;
    const char* stop = static_cast<const char*>(std::memchr(bytes, EndOfText, size));
    if (stop != nullptr) {
        size = static_cast<size_t>(stop - bytes);
        reader.ended = true;
    }
    const char* p = bytes;
    const char* end = bytes + size;
    if (reader.afterCr && p < end && *p == '\n')
        ++p;
    reader.afterCr = false;
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* limit = lf != nullptr ? lf : end;
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', limit - p));
        const char* lineEnd = cr != nullptr ? cr : lf;
        if (lineEnd == nullptr) {
            AddPending(reader, p, end - p);
            break;
        }
        std::string_view line;
        if (reader.pending.empty()) {
            line = std::string_view(p, std::min<size_t>(lineEnd - p, MaxKeptLine));
        } else {
            AddPending(reader, p, lineEnd - p);
            line = reader.pending;
        }
        bool good = ReadLine(reader, read, line);
        reader.pending.clear();
        reader.pendingOverlong = false;
        if (!good)
            return false;
        p = lineEnd + 1;
        if (*lineEnd == '\r') {
            if (p < end && *p == '\n')
                ++p;
            else if (p == end)
                reader.afterCr = true;
        }
    }
    if (reader.ended)
        return EndTextList(reader, read);
    return true;
}

bool EndTextList(TextListReader& reader, ListRead& read) {
    if (!reader.pending.empty()) {
        std::string line;
        line.swap(reader.pending);
        reader.pendingOverlong = false;
        if (!ReadLine(reader, read, line))
            return false;
    }
    // A short last line goes without a word, as the reader lets it go.
    reader.shortLine = 0;
    reader.ended = true;
    if (read.layout == ListLayout::Unknown)
        read.layout = ListLayout::RatingFile;
    return true;
}
