// Who a player is, beside how the name is spelled: what FIDE's list tells of a
// player (ID, federation, title, birth year), carried in a rating file as a
// comment after the rating, and the list's month, on a comment line of its
// own. A reader that drops comments sees the rating file it always saw.
//
//     ;fide-list 2025-02
//     Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990
//
// The four fields after "fide" are the ID (1 to 10 digits), the federation
// (three capital letters), the title (GM, WFM, ...) and the birth year (four
// digits); a field that the list does not give is "-". A comment of any other
// shape is an ordinary comment. A year below 1000 ("0988", a slip in FIDE's
// column) is read as an unknown year and never written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PlayerIdentity {
    uint64_t fideId = 0;    // 0: none
    std::string federation; // three capital letters, or empty
    std::string title;      // as FIDE writes it, or empty
    int birthYear = 0;      // 0: unknown
};

// The month a list was published.
struct ListMonth {
    int year = 0; // 0: unknown
    int month = 0;
};

// True when comment (the text after the ';', blanks as written) is an
// identity comment; identity is then filled.
bool ParseIdentityComment(std::string_view comment, PlayerIdentity& identity);
// The comment for identity, ';' included: ";fide 1503014 NOR GM 1990".
std::string IdentityComment(const PlayerIdentity& identity);

// True when comment (the text after the ';') names the list's month; month is
// then filled.
bool ParseListMonthComment(std::string_view comment, ListMonth& month);
// The month line's comment, ';' included: ";fide-list 2025-02".
std::string ListMonthComment(const ListMonth& month);
// A month written "2025-02" (four digits of year, two of month, 01 to 12);
// false, month untouched, for any other text.
bool ParseMonthText(std::string_view word, ListMonth& month);
// month as ParseMonthText reads it.
std::string MonthTextOf(const ListMonth& month);

// The earliest year a birth year can be: FIDE's lists write four digits, and
// anything below is a slip of the column.
constexpr int EarliestBirthYear = 1000;

// True when year can be a player's birth year in a list of month latest (a
// list, or a file, cannot name a player born after it was made); latest may
// be unknown (year 0), and then only the year's own form counts.
bool IsPlausibleBirthYear(int year, const ListMonth& latest);
// True when month can be the month of a list made no later than latest: a
// month line naming a month after its own file's date is no month. An unknown
// latest lets every month stand.
bool IsPlausibleListMonth(const ListMonth& month, const ListMonth& latest);
// The month of a time (seconds since 1970, in UTC); unknown for a time before
// 1970.
ListMonth MonthOfTime(long long seconds);

// A FIDE ID as games write it in their WhiteFideId and BlackFideId tags: 1 to
// 10 digits and nothing else; 0 for anything else (an empty tag, "?", "-").
uint64_t FideIdFromText(std::string_view text);

// The last word of name when it has the form of a federation code (three
// capital letters after at least one other word): code gets it, and the
// position of the last character before it is returned; npos otherwise.
size_t FederationCodeAt(const std::string& name, std::string& code);

// A player this many years old or older at the game's year may be taken.
// FIDE's youngest rated players today are five to seven years old; the master
// collections of the years before 1980 hold no player under twelve, so a game
// of those years asks for the older age.
constexpr int MinAgeYears = 5;
constexpr int MinAgeYearsOfOldGames = 12;
constexpr int OldGamesBefore = 1980;

// The youngest age at which a player can be taken for a game of gameYear.
int YoungestAge(int gameYear);

// True when identity is given and the player it names was born fewer than
// YoungestAge(gameYear) years before gameYear (both known).
bool BornTooLate(const PlayerIdentity* identity, int gameYear);
// Marks in marks (one entry per line of lineCount, 1: too young) the lines
// whose player (identities[i] for line i + 1, when it has a FIDE ID) was born
// too late for gameYear: the lines a game of that year is never decided to.
void MarkBornTooLate(const std::vector<PlayerIdentity>& identities, size_t lineCount, int gameYear,
                     std::vector<char>& marks);

// The federation code that ends name ("ARG" for "Sosa,T ARG"): a last word of
// three capital letters after at least one other word, for which
// isFederation holds (a federation of the list), when spellsLine does not
// hold for the whole name (a line of the list spelled with the code is that
// line, code and all); empty otherwise. nameWithout gets the name without
// the code (the name itself when there is none).
template <class IsFederation, class SpellsLine>
std::string TrailingFederationOf(const std::string& name, const IsFederation& isFederation,
                                 const SpellsLine& spellsLine, std::string& nameWithout) {
    std::string code;
    const size_t before = FederationCodeAt(name, code);
    nameWithout = name;
    if (before == std::string::npos || !isFederation(std::string_view(code)) || spellsLine(name))
        return {};
    nameWithout = name.substr(0, before + 1);
    return code;
}
