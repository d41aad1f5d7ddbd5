// Records of a rating list checked, filtered and kept.
//
// The names are written later into a rating file that the main program
// reads line by line: a ";" there starts a comment, a Ctrl-Z ends the whole
// file and a CR or LF ends the line, so such bytes never reach a name. A name
// is cut so that name, blank and rating stay within the 255 characters of a
// rating line; a name that the name key reduces to nothing ("--", "(NN)")
// would match every nameless player of a game and is a bad record.
//
// A kept player also keeps what the list tells of who the player is (the
// FIDE ID, federation, title and birth year), written after the rating as
// an identity comment. A field that is not what such a comment may hold is
// left out.
#include "list/ListRead.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "MiscUnit/Text.h"
#include "ratings/NameKey.h"

namespace {

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

std::string_view Trimmed(std::string_view text) {
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    // The columns of a text list end in long runs of blanks: eight at a time.
    size_t last = text.size();
    while (last >= first + 8 && std::memcmp(text.data() + last - 8, "        ", 8) == 0)
        last -= 8;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The rating as a number, -1 when the text is not one. Digits beyond nine
// only make the value larger than any rating.
long RatingValue(std::string_view text) {
    if (text.empty())
        return -1;
    long value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return -1;
        if (value < 100000000)
            value = value * 10 + (ch - '0');
    }
    return value;
}

bool IsWantedFed(const ListFilters& filters, std::string_view fed) {
    if (filters.feds.empty())
        return true;
    for (const std::string& wanted : filters.feds)
        if (wanted.size() == fed.size() &&
            std::equal(wanted.begin(), wanted.end(), fed.begin(), [](char a, char b) {
                return a == ((b >= 'a' && b <= 'z') ? static_cast<char>(b - 32) : b);
            }))
            return true;
    return false;
}

bool IsInactive(std::string_view flag) {
    return flag.find('i') != std::string_view::npos;
}

// True when the name key of the name is not empty. A name whose first byte
// is none of the characters that the key turns into blanks or cuts from keeps
// that byte; only the others need the key itself.
bool HasNameKey(const std::string& name) {
    if (name.empty())
        return false;
    switch (name[0]) {
    case ',':
    case '.':
    case '_':
    case '-':
    case '(':
    case '[':
    case '*':
        break;
    default:
        return true;
    }
    std::string key = name;
    NameKey(key);
    return key != NoNameKey;
}

bool IsCapital(char ch) {
    return ch >= 'A' && ch <= 'Z';
}

bool IsLetter(char ch) {
    return IsCapital(ch) || (ch >= 'a' && ch <= 'z');
}

std::string_view SpanText(std::string_view line, const FieldSpan& span) {
    if (span.start >= line.size())
        return {};
    const size_t end = std::min(span.end, line.size());
    return line.substr(span.start, end > span.start ? end - span.start : 0);
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// The FIDE ID of a field: 1 to 10 digits between blanks, as FideIdFromText
// takes them; 0 for anything else. Read straight from the field, for the
// ID of every player kept.
uint64_t IdOfField(std::string_view field) {
    constexpr size_t MaxIdDigits = 10;
    size_t i = 0;
    while (i < field.size() && IsBlank(field[i]))
        ++i;
    const size_t first = i;
    uint64_t value = 0;
    for (; i < field.size() && IsDigit(field[i]); ++i)
        value = value * 10 + static_cast<uint64_t>(field[i] - '0');
    if (i == first || i - first > MaxIdDigits)
        return 0;
    for (; i < field.size(); ++i)
        if (!IsBlank(field[i]))
            return 0;
    return value;
}

// The identity of a record of a FIDE list, from its fields.
ListIdentity IdentityOfFields(const ListRecord& record) {
    if (record.identitySpans != nullptr) {
        ListRecord fields = record;
        fields.identitySpans = nullptr;
        fields.fideId = SpanText(record.identityLine, record.identitySpans[IdField]);
        fields.title = SpanText(record.identityLine, record.identitySpans[TitleField]);
        fields.birth = SpanText(record.identityLine, record.identitySpans[BirthField]);
        return IdentityOfFields(fields);
    }
    ListIdentity identity;
    identity.fideId = IdOfField(record.fideId);
    const std::string_view fed = Trimmed(record.fed);
    if (fed.size() == sizeof identity.federation && IsCapital(fed[0]) && IsCapital(fed[1]) &&
        IsCapital(fed[2]))
        std::memcpy(identity.federation, fed.data(), fed.size());
    const std::string_view title = Trimmed(record.title);
    if (!title.empty() && title.size() <= sizeof identity.title &&
        std::all_of(title.begin(), title.end(), IsLetter))
        std::memcpy(identity.title, title.data(), title.size());
    const std::string_view birth = Trimmed(record.birth).substr(0, 4);
    if (birth.size() == 4 && std::all_of(birth.begin(), birth.end(), IsDigit)) {
        const int year = ((birth[0] - '0') * 10 + (birth[1] - '0')) * 100 + (birth[2] - '0') * 10 +
                         (birth[3] - '0');
        if (IsPlausibleBirthYear(year, ListMonth{}))
            identity.birthYear = static_cast<uint16_t>(year);
    }
    return identity;
}

// True when the record's FIDE ID is one of ids (ascending), read from its
// field alone.
bool IsWantedId(const std::vector<uint64_t>& ids, const ListRecord& record) {
    const uint64_t id =
        record.identity != nullptr ? record.identity->fideId
        : record.identitySpans != nullptr
            ? IdOfField(SpanText(record.identityLine, record.identitySpans[IdField]))
            : IdOfField(record.fideId);
    return id != 0 && std::binary_search(ids.begin(), ids.end(), id);
}

ListIdentity IdentityOfComment(const PlayerIdentity& comment) {
    ListIdentity identity;
    identity.fideId = comment.fideId;
    identity.birthYear = static_cast<uint16_t>(comment.birthYear);
    std::memcpy(identity.federation, comment.federation.data(),
                std::min(comment.federation.size(), sizeof identity.federation));
    std::memcpy(identity.title, comment.title.data(),
                std::min(comment.title.size(), sizeof identity.title));
    return identity;
}

std::string FieldText(const char* field, size_t size) {
    std::string text(field, size);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

constexpr std::string_view MonthNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Two digits of a year: FIDE's lists began in 1970.
constexpr int FirstListYear = 70;

// The month of five characters at the start of text ("FEB25", "feb25").
bool MonthAt(std::string_view text, ListMonth& month) {
    if (text.size() < 5 || !IsDigitChar(text[3]) || !IsDigitChar(text[4]))
        return false;
    for (size_t m = 0; m < std::size(MonthNames); ++m) {
        bool same = true;
        for (size_t i = 0; i < 3; ++i)
            same &= (text[i] & ~0x20) == MonthNames[m][i];
        if (same) {
            const int yy = (text[3] - '0') * 10 + (text[4] - '0');
            month.year = yy < FirstListYear ? 2000 + yy : 1900 + yy;
            month.month = static_cast<int>(m) + 1;
            return true;
        }
    }
    return false;
}

} // namespace

PlayerIdentity IdentityOfEntry(const ListEntry& entry) {
    PlayerIdentity identity;
    identity.fideId = entry.identity.fideId;
    identity.federation = FieldText(entry.identity.federation, sizeof entry.identity.federation);
    identity.title = FieldText(entry.identity.title, sizeof entry.identity.title);
    identity.birthYear = entry.identity.birthYear;
    return identity;
}

void ForgetLateBirthYears(ListRead& read, const ListMonth& latest) {
    for (ListEntry& entry : read.entries)
        if (entry.identity.birthYear != 0 &&
            !IsPlausibleBirthYear(entry.identity.birthYear, latest))
            entry.identity.birthYear = 0;
}

bool ListMonthOfWord(std::string_view word, ListMonth& month) {
    return word.size() == 5 && MonthAt(word, month);
}

bool ListMonthOfFileName(std::string_view name, ListMonth& month) {
    for (size_t at = 0; at + 5 <= name.size(); ++at) {
        if (at > 0 && IsLetter(name[at - 1]))
            continue;
        if (at + 5 < name.size() && IsDigitChar(name[at + 5]))
            continue;
        if (MonthAt(name.substr(at), month))
            return true;
    }
    return false;
}

void CleanListNameInto(std::string_view name, std::string& out) {
    out.clear();
    bool blank = true; // no blank at the start
    for (char ch : name) {
        unsigned char byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7f || ch == ';' || ch == ' ') {
            if (!blank)
                out.push_back(' ');
            blank = true;
        } else {
            out.push_back(ch);
            blank = false;
        }
    }
    if (out.size() > MaxListNameLength)
        out.resize(MaxListNameLength);
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
}

std::string CleanListName(std::string_view name) {
    std::string out;
    CleanListNameInto(name, out);
    return out;
}

void ReportBadRecord(ListRead& read, uint64_t line, const std::string& what) {
    ++read.stats.bad;
    if (read.badRecords.size() < MaxBadReports)
        read.badRecords.push_back({line, what});
}

void ReportListNotice(ListRead& read, uint64_t line, const std::string& what) {
    ++read.stats.notices;
    if (read.badRecords.size() < MaxBadReports)
        read.badRecords.push_back({line, what});
}

std::vector<std::string> BadRecordReports(const ListRead& read) {
    std::vector<std::string> reports;
    for (const BadRecord& bad : read.badRecords)
        reports.push_back(read.shownName + ":" + std::to_string(bad.line) + ": " + bad.what);
    return reports;
}

void SetListFatal(ListRead& read, uint64_t line, const std::string& what) {
    read.fatalLine = line;
    read.fatalWhat = what;
    read.fatal = read.shownName + ":" + std::to_string(line) + ": " + what;
}

void AppendListPart(ListRead& read, const ListRead& part, uint64_t lineBase) {
    ListStats& stats = read.stats;
    stats.records += part.stats.records;
    stats.bad += part.stats.bad;
    stats.unrated += part.stats.unrated;
    stats.outOfRange += part.stats.outOfRange;
    stats.filtered += part.stats.filtered;
    stats.passed += part.stats.passed;
    stats.notices += part.stats.notices;
    stats.ratingLines += part.stats.ratingLines;
    for (const BadRecord& bad : part.badRecords)
        if (read.badRecords.size() < MaxBadReports)
            read.badRecords.push_back({bad.line + lineBase, bad.what});
    read.tooMany |= part.tooMany;
    size_t nameBase = read.names.size();
    read.names += part.names;
    for (ListEntry entry : part.entries) {
        if (read.entries.size() >= MaxKeptPlayers) {
            read.tooMany = true;
            break;
        }
        entry.nameStart += nameBase;
        read.entries.push_back(entry);
    }
    KeepBestPlayers(read);
}

void TakeListRecord(ListRead& read, const ListRecord& record) {
    ++read.stats.records;
    std::string_view name = Trimmed(record.name);
    if (name.empty()) {
        ReportBadRecord(read, record.line, "empty name");
        return;
    }
    std::string_view ratingText = Trimmed(record.rating);
    if (ratingText.empty()) {
        ++read.stats.unrated;
        return;
    }
    long rating = RatingValue(ratingText);
    if (rating < 0) {
        ReportBadRecord(read, record.line,
                        "rating \"" + CleanListName(ratingText) + "\" is not a number");
        return;
    }
    if (rating < LowestFileRating || rating > HighestFileRating) {
        ++read.stats.outOfRange;
        return;
    }
    const ListFilters& filters = read.filters;
    if (rating < filters.minRating || rating > filters.maxRating ||
        !IsWantedFed(filters, Trimmed(record.fed)) ||
        (filters.activeOnly && IsInactive(record.flag))) {
        ++read.stats.filtered;
        return;
    }
    if (filters.onlyIds != nullptr && !IsWantedId(*filters.onlyIds, record)) {
        ++read.stats.filtered;
        return;
    }
    CleanListNameInto(name, read.scratch);
    if (!HasNameKey(read.scratch)) {
        ReportBadRecord(read, record.line, "empty name \"" + read.scratch + "\"");
        return;
    }
    ++read.stats.passed;
    // Behind keepBest players of higher or equal ratings, earlier in the list.
    const int floor =
        read.joinedFloor != nullptr
            ? std::max(read.keptFloor, read.joinedFloor->load(std::memory_order_relaxed))
            : read.keptFloor;
    if (static_cast<int>(rating) <= floor)
        return;
    if (read.entries.size() >= MaxKeptPlayers) {
        read.tooMany = true;
        return;
    }
    read.entries.push_back({static_cast<int>(rating), read.names.size(), read.scratch.size(),
                            record.identity != nullptr ? IdentityOfComment(*record.identity)
                                                       : IdentityOfFields(record)});
    read.names += read.scratch;
    KeepBestPlayers(read);
}

void KeepBestPlayers(ListRead& read, bool now) {
    const size_t keep = read.filters.keepBest;
    if (keep == SIZE_MAX || read.entries.size() <= keep)
        return;
    // Selected only now and then, when twice as many as kept have gathered.
    if (!now && read.entries.size() < 2 * keep + KeptBetweenSelections)
        return;
    // The lowest rating kept, and how many of that rating still fit.
    constexpr int Span = HighestFileRating - LowestFileRating + 1;
    std::vector<size_t> count(Span, 0);
    for (const ListEntry& entry : read.entries)
        ++count[static_cast<size_t>(HighestFileRating - entry.rating)];
    size_t above = 0;
    int lowest = HighestFileRating;
    for (int r = 0; r < Span; ++r) {
        lowest = HighestFileRating - r;
        if (above + count[static_cast<size_t>(r)] >= keep)
            break;
        above += count[static_cast<size_t>(r)];
    }
    size_t atLowest = keep - above;
    std::string names;
    std::vector<ListEntry> entries;
    entries.reserve(keep);
    for (const ListEntry& entry : read.entries) {
        if (entry.rating < lowest || (entry.rating == lowest && atLowest == 0))
            continue;
        if (entry.rating == lowest)
            --atLowest;
        entries.push_back({entry.rating, names.size(), entry.nameLength, entry.identity});
        names.append(read.names, entry.nameStart, entry.nameLength);
    }
    read.entries.swap(entries);
    read.names.swap(names);
    read.keptFloor = std::max(read.keptFloor, lowest);
}

std::vector<size_t> OrderedEntries(const ListRead& read, size_t count) {
    // A counting sort by rating: stable, so equal ratings keep the input order.
    constexpr int Span = HighestFileRating - LowestFileRating + 1;
    std::vector<size_t> start(Span + 1, 0);
    for (const ListEntry& entry : read.entries)
        ++start[HighestFileRating - entry.rating + 1];
    for (int i = 1; i <= Span; ++i)
        start[i] += start[i - 1];
    std::vector<size_t> order(read.entries.size());
    for (size_t i = 0; i < read.entries.size(); ++i)
        order[start[HighestFileRating - read.entries[i].rating]++] = i;
    if (order.size() > count)
        order.resize(count);
    return order;
}

std::vector<std::string> OrderedRatingLines(const ListRead& read, size_t count) {
    return OrderedRatingLines(read, OrderedEntries(read, count));
}

std::vector<std::string> OrderedRatingLines(const ListRead& read,
                                            const std::vector<size_t>& order) {
    std::vector<std::string> lines;
    lines.reserve(order.size());
    for (size_t index : order) {
        const ListEntry& entry = read.entries[index];
        std::string line = read.names.substr(entry.nameStart, entry.nameLength);
        line += ' ';
        line += std::to_string(entry.rating);
        lines.push_back(std::move(line));
    }
    return lines;
}

const char* RatingKindName(RatingKind kind) {
    // In the order of RatingKind.
    static constexpr const char* Names[] = {"standard", "rapid", "blitz"};
    return Names[static_cast<size_t>(kind)];
}

const char* ListLayoutName(ListLayout layout) {
    switch (layout) {
    case ListLayout::CombinedText:
        return "FIDE combined text list";
    case ListLayout::OneKindText:
        return "FIDE text list of one kind";
    case ListLayout::CombinedXml:
        return "FIDE combined XML list";
    case ListLayout::OneKindXml:
        return "FIDE XML list of one kind";
    case ListLayout::RatingFile:
        return "rating file";
    default:
        return "unknown layout";
    }
}
