/*
 * Turns the identity and list-month comments of a rating file into PlayerIdentity and ListMonth
 * values and back, and judges ages, months and trailing federation codes. The comment parsers
 * check every word before they touch the caller's output, so a refused comment leaves it as it
 * was. Nothing is kept between calls, and zero stands for an unknown ID or year.
 */
#include "ratings/PlayerIdentity.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "MiscUnit/Text.h"

namespace {

constexpr std::string_view IdentityWord = "fide";
constexpr std::string_view MonthWord = "fide-list";
constexpr std::string_view NoField = "-";
constexpr size_t MaxIdDigits = 10;
constexpr size_t FederationLength = 3;
constexpr size_t MaxTitleLength = 4;
constexpr size_t YearDigits = 4;

bool IsFederation(std::string_view text) {
    if (text.size() != FederationLength)
        return false;
    for (char c : text)
        if (c < 'A' || c > 'Z')
            return false;
    return true;
}

// There is no table of titles: one to four ASCII letters of either case pass.
bool IsTitle(std::string_view text) {
    if (text.empty() || text.size() > MaxTitleLength)
        return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

// A comment of ours begins with its word: ";fide ", ";fide-list ".
std::string CommentOf(std::string_view word) {
    std::string text = ";";
    text += word;
    text += ' ';
    return text;
}

void AppendField(std::string& text, std::string_view field) {
    text += ' ';
    text += field.empty() ? NoField : field;
}

} // namespace

bool ParseIdentityComment(std::string_view comment, PlayerIdentity& identity) {
    const std::vector<std::string_view> words = BlankSeparatedWords(comment);
    // A field is known by its place, so an unknown one must still stand there as "-".
    if (words.size() != 5 || words[0] != IdentityWord)
        return false;
    const std::string_view id = words[1], federation = words[2], title = words[3], born = words[4];
    if (!AllDigits(id) || id.size() > MaxIdDigits)
        return false;
    if (federation != NoField && !IsFederation(federation))
        return false;
    if (title != NoField && !IsTitle(title))
        return false;
    if (born != NoField && !(AllDigits(born) && born.size() == YearDigits))
        return false;
    PlayerIdentity read;
    read.fideId = FideIdFromText(id);
    // An ID of zeros alone passes the digit test, but 0 means no ID, so the whole comment is
    // refused.
    if (read.fideId == 0)
        return false;
    if (federation != NoField)
        read.federation = std::string(federation);
    if (title != NoField)
        read.title = std::string(title);
    // A year such as "0988" does not refuse the comment; birthYear just stays 0. The empty
    // ListMonth leaves out the upper limit, since the list's month is not known here.
    if (born != NoField && IsPlausibleBirthYear(DigitsValue(born), ListMonth{}))
        read.birthYear = DigitsValue(born);
    identity = std::move(read);
    return true;
}

std::string IdentityComment(const PlayerIdentity& identity) {
    std::string text = CommentOf(IdentityWord) + std::to_string(identity.fideId);
    AppendField(text, identity.federation);
    AppendField(text, identity.title);
    // An unknown or implausible year becomes empty text, which AppendField writes as "-", keeping
    // the count of fields the parser asks for.
    AppendField(text, IsPlausibleBirthYear(identity.birthYear, ListMonth{})
                          ? std::to_string(identity.birthYear)
                          : "");
    return text;
}

bool ParseListMonthComment(std::string_view comment, ListMonth& month) {
    const std::vector<std::string_view> words = BlankSeparatedWords(comment);
    if (words.size() != 2 || words[0] != MonthWord)
        return false;
    return ParseMonthText(words[1], month);
}

std::string ListMonthComment(const ListMonth& month) {
    return CommentOf(MonthWord) + MonthTextOf(month);
}

bool ParseMonthText(std::string_view word, ListMonth& month) {
    // The length is tested first, so that the index and both substr calls stay within the word.
    if (word.size() != 7 || word[4] != '-' || !AllDigits(word.substr(0, 4)) ||
        !AllDigits(word.substr(5, 2)))
        return false;
    const int m = DigitsValue(word.substr(5, 2));
    if (m < 1 || m > 12)
        return false;
    month.year = DigitsValue(word.substr(0, 4));
    month.month = m;
    return true;
}

std::string MonthTextOf(const ListMonth& month) {
    std::string text = std::to_string(month.year);
    // Year 988 becomes "0988", the four digits ParseMonthText needs. An unknown month gives
    // "0000-00", which it refuses.
    while (text.size() < 4)
        text.insert(0, 1, '0');
    text += month.month < 10 ? "-0" : "-";
    text += std::to_string(month.month);
    return text;
}

bool IsPlausibleBirthYear(int year, const ListMonth& latest) {
    // Only years are compared, so a birth in the list's own year still passes.
    return year >= EarliestBirthYear && year <= 9999 && (latest.year == 0 || year <= latest.year);
}

bool IsPlausibleListMonth(const ListMonth& month, const ListMonth& latest) {
    return latest.year == 0 || month.year < latest.year ||
           (month.year == latest.year && month.month <= latest.month);
}

ListMonth MonthOfTime(long long seconds) {
    ListMonth month;
    // Division truncates toward zero, so the steps below hold only for times from 1970 on.
    if (seconds < 0)
        return month;
    // Days to a civil date (the proleptic Gregorian calendar).
    const long long days = seconds / 86400 + 719468;
    const long long era = days / 146097;
    const long long dayOfEra = days - era * 146097;
    // Years are counted from 1 March, which puts the leap day last. For second 0, days is 719468,
    // era 4, dayOfEra 135080, yearOfEra 369 and dayOfYear 306.
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shifted = (5 * dayOfYear + 2) / 153; // March is 0
    const int m = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    // January and February belong to the next civil year. With dayOfYear 306, shifted is 10 and m
    // is 1, so the year is 369 + 1600 + 1 = 1970.
    month.year = static_cast<int>(yearOfEra + era * 400 + (m <= 2 ? 1 : 0));
    month.month = m;
    return month;
}

uint64_t FideIdFromText(std::string_view text) {
    if (!AllDigits(text) || text.size() > MaxIdDigits)
        return 0;
    // Ten digits at most fit easily in 64 bits, so the sum cannot overflow.
    uint64_t value = 0;
    for (char c : text)
        value = value * 10 + static_cast<uint64_t>(c - '0');
    return value;
}

namespace {

bool IsCapitalLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

} // namespace

size_t FederationCodeAt(const std::string& name, std::string& code) {
    code.clear();
    const size_t end = name.find_last_not_of(' ');
    if (end == std::string::npos || end + 1 < FederationLength)
        return std::string::npos;
    const size_t start = end + 1 - FederationLength;
    // The test for 0 must come first, as name[start - 1] would otherwise lie before the text.
    if (start == 0 || name[start - 1] != ' ')
        return std::string::npos;
    for (size_t i = start; i <= end; ++i)
        if (!IsCapitalLetter(name[i]))
            return std::string::npos;
    const size_t before = name.find_last_not_of(' ', start - 1);
    if (before == std::string::npos)
        return std::string::npos;
    code = name.substr(start, FederationLength);
    // For "Sosa,T ARG" start is 7 and before is 5, so a caller keeps the first 6 characters.
    return before;
}

int YoungestAge(int gameYear) {
    return gameYear < OldGamesBefore ? MinAgeYearsOfOldGames : MinAgeYears;
}

bool BornTooLate(const PlayerIdentity* identity, int gameYear) {
    // The limit itself passes: a game of 1979 takes births up to 1967, one of 1980 up to 1975.
    return identity != nullptr && identity->birthYear != 0 && gameYear != 0 &&
           identity->birthYear > gameYear - YoungestAge(gameYear);
}

void MarkBornTooLate(const std::vector<PlayerIdentity>& identities, size_t lineCount, int gameYear,
                     std::vector<char>& marks) {
    marks.assign(lineCount, 0);
    // identities may be shorter than lineCount, even empty; lines beyond its end stay unmarked.
    for (size_t i = 0; i < lineCount && i < identities.size(); ++i)
        marks[i] = identities[i].fideId != 0 && BornTooLate(&identities[i], gameYear) ? 1 : 0;
}
