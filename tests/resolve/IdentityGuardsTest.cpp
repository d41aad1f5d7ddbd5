// What identities add to the spelling: the federation code after a name, the
// game's own Elo against the candidate's rating, the menu's identity columns,
// and the resolution of a player with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyedRatings.h"
#include "Matching.h"
#include "MiscUnit/TextFile.h"
#include "ScriptedConsole.h"
#include "TextChecks.h"
#include "matching/LearnedNames.h"
#include "matching/NameMatch.h"
#include "pgn/GameTags.h"
#include "ratings/LearnFile.h"
#include "ratings/NameKey.h"
#include "ratings/PlayerIdentity.h"
#include "ratings/RatingFile.h"
#include "resolve/ChoiceMenu.h"
#include "resolve/GamePlayers.h"
#include "resolve/IdentityGuards.h"
#include "settings/RunRec.h"

namespace {

// A rating table of lines as a rating file with identity comments gives them.
struct IdentityList {
    // lines and identities of the table run in parallel: entry i of one belongs to entry i of the
    // other. Both count from 0, while MatchResult::Lines names a line as i + 1.
    RatingTable table;
    RatingKeys keys;

    // lines: "Name Rating ;fide ..." or a line without a comment.
    IdentityList(const std::vector<std::string>& lines, int listYear = 2025) {
        // Each line is split at its first semicolon: "Sosa, Tomas 1990 ;fide 101 ARG FM 1975"
        // gives the text "Sosa, Tomas 1990" and the identity 101, ARG, FM, 1975. The default year
        // 2025 is the one the tolerances of the tests below are counted from.
        for (const std::string& written : lines) {
            const size_t comment = written.find(';');
            PlayerIdentity identity;
            if (comment != std::string::npos) {
                // A comment that does not parse fails the test but does not stop the constructor,
                // so the line is still added.
                EXPECT_TRUE(ParseIdentityComment(written.substr(comment + 1), identity));
            }
            // Without a semicolon comment is npos, and substr(0, npos) is the whole line.
            std::string line = written.substr(0, comment);
            // The blank before the semicolon must go: the tests and MatchWith compare candidates
            // with these lines character by character.
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            table.lines.push_back(line);
            // A line without a comment gets an empty identity rather than none, or the identities
            // of the later lines would shift to the wrong players.
            table.identities.push_back(identity);
        }
        // The list counts as one of February; with a listYear of 0 it would have no known year.
        table.month = {listYear, 2};
        IndexIdentities(table);
        KeyRatings(table, keys, false);
    }
};

// Two ARG players beside one ESP player test the order by federation. "Li, Ben CAN" ends in three
// capitals that belong to the name, though his identity says CHN. The two Jovic, Stevan share a
// name and differ in rating, and "Plain, Player" has no identity at all.
const std::vector<std::string> SosaLines = {"Sosa, Teresa 2010 ;fide 100 ESP WFM 1980",
                                            "Sosa, Tomas 1990 ;fide 101 ARG FM 1975",
                                            "Sosa, Tito 1950 ;fide 102 ARG - 1999",
                                            "Li, Ben CAN 2300 ;fide 103 CHN GM 1988",
                                            "Jovic, Stevan 2450 ;fide 104 SRB GM 1977",
                                            "Jovic, Stevan 2140 ;fide 105 CRO - 2002",
                                            "Plain, Player 2200"};

// MatchWith whose candidates stand for lines of list: equal texts for their
// lines in line order, as the scoring names them.
MatchResult MatchWith(const IdentityList& list, int16_t certainty,
                      const std::vector<std::string>& candidates) {
    // The global two-argument MatchWith must be named with its scope: inside this namespace the
    // three-argument one hides it. It fills in the texts and the certainty, and the loop below
    // adds the line numbers.
    MatchResult match = ::MatchWith(certainty, candidates);
    for (size_t slot = 1; slot <= candidates.size(); ++slot) {
        // Counts the slots before this one that have the same text, which is the number of equal
        // lines to pass over. Slots count from 1, candidates from 0, hence the two - 1.
        size_t earlier = 0;
        for (size_t before = 1; before < slot; ++before)
            earlier += candidates[before - 1] == candidates[slot - 1];
        for (size_t i = 0; i < list.table.lines.size(); ++i)
            if (list.table.lines[i] == candidates[slot - 1] && earlier-- == 0) {
                // Stored from 1, as 0 stands for no line. A candidate whose text is not in the
                // list never gets here and keeps what the two-argument MatchWith left in Lines.
                match.Lines[slot] = static_cast<int32_t>(i + 1);
                break;
            }
    }
    return match;
}

} // namespace

// The tolerance is 150 plus 70 for each year between the two: 2025 against 2020 gives 150 + 5 * 70
// = 500, and the same the other way round. If either year is 0, unknown, only the base of 150 is
// left; taking 0 as a year would make the tolerance so wide that any Elo fitted.
TEST(EloTolerance, GrowsSeventyAYearBetweenGameAndList) {
    struct Case {
        int listYear, gameYear, tolerance;
    } cases[] = {
        {2025, 2025, 150}, {2025, 2020, 500}, {2020, 2025, 500}, {2025, 1990, 2600},
        {0, 2020, 150},    {2025, 0, 150},    {0, 0, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.listYear) + " " + std::to_string(c.gameYear));
        EXPECT_EQ(EloTolerance(c.listYear, c.gameYear), c.tolerance);
    }
}

// A rating falls slowly: the game's Elo may stand above the list's rating by
// the tolerance for a game of the last two years, by less for older games.
TEST(EloTolerance, FallsNoFasterThanFifteenAYear) {
    // The expected values are the smaller of 150 + 70 a year and 300 + 15 a year. At two years 290
    // is below 330, so the first holds; at three years 345 is below 360 and the second takes over.
    // Thirty years give 300 + 450 = 750 in either direction.
    struct Case {
        int listYear, gameYear, tolerance;
    } cases[] = {
        {2025, 2025, 150}, {2025, 2024, 220}, {2025, 2023, 290}, {2025, 2022, 345},
        {2025, 2020, 375}, {2025, 1995, 750}, {1995, 2025, 750}, {0, 2020, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.listYear) + " " + std::to_string(c.gameYear));
        EXPECT_EQ(EloFallTolerance(c.listYear, c.gameYear), c.tolerance);
        // The arguments end with the game's Elo and then the list's rating. The limit itself still
        // fits, one point lower does not: for 2025 and 2020 a 2400 game fits a listed 2025 but not
        // 2024.
        EXPECT_TRUE(EloFitsListRating(c.listYear, c.gameYear, 2400, 2400 - c.tolerance));
        EXPECT_FALSE(EloFitsListRating(c.listYear, c.gameYear, 2400, 2399 - c.tolerance));
    }
    // A rating rises fast: the tolerance stands above the game's Elo.
    EXPECT_TRUE(EloFitsListRating(2025, 1995, 1500, 1500 + EloTolerance(2025, 1995)));
}

// A game's Elo tells an age: no one was rated 2500 before 12, 2300 before 10,
// 2100 before 8, and a birth year gives no month.
TEST(GameEloGuard, AsksAboutAPlayerTooYoungForTheGamesElo) {
    // The age is the game's year less the birth year, and one year of leeway is granted because
    // the birth month is unknown. So 2150 at seven passes although the limit is 8, and 2150 at six
    // is asked about. 2050 at five passes because it is below the lowest Elo with a limit.
    struct Case {
        const char* what;
        int born, gameYear, gameElo;
        bool asked;
    } cases[] = {
        {"2478 at five", 2007, 2012, 2478, true},    {"2050 at five", 2007, 2012, 2050, false},
        {"2500 at twelve", 2009, 2021, 2500, false}, {"2500 at ten", 2011, 2021, 2500, true},
        {"2310 at ten", 2010, 2020, 2310, false},    {"2310 at eight", 2012, 2020, 2310, true},
        {"2150 at seven", 2013, 2020, 2150, false},  {"2150 at six", 2014, 2020, 2150, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list's rating equals the game's Elo and the player has a title, so neither the
        // distance in rating nor a missing title can cause the question; only the age is left.
        IdentityList list({"Gulko, Boris " + std::to_string(c.gameElo) + " ;fide 4100222 ARM FM " +
                           std::to_string(c.born)});
        MatchResult match = MatchWith(list, 10, {list.table.lines[0]});
        IdentityGuard guard;
        GuardCandidatesAt(list.table, list.keys, c.gameElo, c.gameYear, match, guard);
        EXPECT_EQ(guard.askInstead, c.asked);
        // The reason names the Elo and the birth year, the two facts that disagree. It must stay
        // empty when nothing is asked.
        EXPECT_EQ(guard.menu.reason, c.asked ? "game Elo " + std::to_string(c.gameElo) + ", born " +
                                                   std::to_string(c.born)
                                             : "");
    }
}

// A title is for life, and every player once rated 2400 holds one: an
// untitled line is asked about for such an Elo in a game long before the
// list, whatever its rating; for a recent game the rating decides.
TEST(GameEloGuard, AsksAboutAnUntitledLineForATitledPlayersElo) {
    // Both limits are tested from each side: 2400 is asked about and 2399 is not, and a game of
    // 2014, eleven years before the list, is asked about while one of 2015, ten years before it,
    // is not. Any title is enough, CM included.
    struct Case {
        const char* title;
        int gameElo, gameYear;
        bool asked;
    } cases[] = {
        {"-", 2400, 2014, true},   {"-", 2399, 2014, false},  {"FM", 2600, 2014, false},
        {"CM", 2400, 2014, false}, {"GM", 2750, 1990, false}, {"-", 1800, 1990, false},
        {"-", 2400, 2015, false},  {"-", 2600, 2024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.gameElo) + " " +
                     std::to_string(c.gameYear));
        // Again the rating equals the game's Elo, so its distance is 0. Born in 1975, the player
        // is at least 15 in these games, which keeps the age check quiet too.
        IdentityList list({"Larsen, Bent " + std::to_string(c.gameElo) + " ;fide 1400001 DEN " +
                           c.title + " 1975"});
        MatchResult match = MatchWith(list, 10, {list.table.lines[0]});
        IdentityGuard guard;
        GuardCandidatesAt(list.table, list.keys, c.gameElo, c.gameYear, match, guard);
        EXPECT_EQ(guard.askInstead, c.asked);
        EXPECT_EQ(guard.menu.reason,
                  c.asked ? "game Elo " + std::to_string(c.gameElo) + ", no title" : "");
    }
}

// The wrong players that spelling gave and the right ones farthest off, as
// measured on real collections against a February 2025 list: the wrong ones
// are asked about, the right ones still taken.
TEST(GameEloGuard, AsksAboutTheWrongPlayersOfTheMeasuredCollections) {
    // The direction matters as much as the distance. In 2020 a list rating 465 below the game's
    // Elo would be beyond the 375 allowed for a fall, but 465 above it is within the 500 allowed
    // for a rise. In the list's own year the limit is 150 and still passes at exactly 150. A game
    // Elo of 0 means none was given and skips the check, though the list says 1000.
    struct Case {
        const char* what;
        int gameYear, gameElo, listRating;
        bool asked;
    } cases[] = {
        {"2020, wrong, 816 off", 2020, 2699, 1883, true},
        {"2020, wrong, 599 off", 2020, 2752, 2153, true},
        {"2020, right, 465 off", 2020, 2000, 2465, false},
        {"2020, right, 200 off", 2020, 2400, 2200, false},
        {"2025, wrong, 249 off", 2025, 2600, 2351, true},
        {"2025, wrong, 201 off", 2025, 2500, 2299, true},
        {"2025, right, 150 off", 2025, 2500, 2350, false},
        {"2025, right, equal", 2025, 2500, 2500, false},
        {"no year: the base alone", 0, 2500, 2349, true},
        {"no Elo in the game", 2025, 0, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdentityList list(
            {"Dubov, Daniil " + std::to_string(c.listRating) + " ;fide 24126055 RUS GM 2001"});
        MatchResult match = MatchWith(list, 10, {list.table.lines[0]});
        IdentityGuard guard;
        GuardCandidatesAt(list.table, list.keys, c.gameElo, c.gameYear, match, guard);
        EXPECT_EQ(guard.askInstead, c.asked);
        // The question and the default of rejecting go together: pressing Enter at a menu shown
        // because of a doubt must not take the doubtful player.
        EXPECT_EQ(guard.menu.rejectDefault, c.asked);
        EXPECT_EQ(guard.menu.reason, c.asked ? "game Elo " + std::to_string(c.gameElo) + ", list " +
                                                   std::to_string(c.listRating)
                                             : "");
        // Filling the columns is a step of its own and works whether or not the guard asks, so it
        // is checked for the cases without a question as well.
        FillIdentityColumns(list.table, match, guard.menu);
        EXPECT_EQ(guard.menu.columns[1], "RUS GM 2001");
    }
}

// With a rating history that covers the game's month, the game's Elo is held
// against the rating of that month, with no margin for the years; outside it
// against the list's rating as without a history.
TEST(GameEloGuard, HoldsTheGamesEloAgainstTheRatingOfItsMonth) {
    // An entry of the history holds until the next one, and "-" means unrated from then on. May
    // 2020 thus has the 1900 of January 2020, and June 2024 the 2640 of January 2024. In March
    // 2023 there is no rating, so even 1200 against today's 2699 raises no question.
    struct Case {
        const char* what;
        MonthIndex month;
        int gameYear, gameElo;
        // The first 2300 and the last show the effect of the month: in May 2020 it is 400 above
        // the 1900 of that month and asked about, while without a month it is 399 below the list's
        // 2699, within the 500 for five years. In June 2025, after the end of the history, the
        // same 399 is too much, as the margin is only 150.
        bool asked;
        const char* reason;
    } cases[] = {
        {"2020-05: rated 1900 then, the game's 1950 fits", MonthIndexOf(2020, 5), 2020, 1950, false,
         ""},
        {"2020-05: rated 1900 then, 2300 is far", MonthIndexOf(2020, 5), 2020, 2300, true,
         "game Elo 2300, list 1900"},
        {"2024-06: 2650 fits the rating then", MonthIndexOf(2024, 6), 2024, 2650, false, ""},
        {"2023-03: not rated then, nothing to hold it against", MonthIndexOf(2023, 3), 2023, 1200,
         false, ""},
        {"after the history: the list's rating, the years' margin", MonthIndexOf(2025, 6), 2025,
         2300, true, "game Elo 2300, list 2699"},
        {"no history entry applies without a month", 0, 2020, 2300, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdentityList list({"Dubov, Daniil 2699 ;fide 24126055 RUS GM 2001"});
        // The covered span is read first, then the player's ratings within it. ASSERT ends the
        // test here if either fails to parse, since without the history the results below would
        // mean something else.
        ASSERT_TRUE(ParseHistoryComment("fide-history 2020-01..2025-02", list.table.history));
        ASSERT_TRUE(ParseHistoryComment("elo 24126055 2020-01:1900 2023-01:- 2024-01:2640 "
                                        "2025-02:2699",
                                        list.table.history));
        // Called once after the last history line has been read and before the guard looks up a
        // month.
        FinishRatingHistory(list.table.history);
        MatchResult match = MatchWith(list, 10, {list.table.lines[0]});
        IdentityGuard guard;
        GuardCandidatesAt(list.table, list.keys, c.gameElo, c.gameYear, match, guard, c.month);
        EXPECT_EQ(guard.askInstead, c.asked);
        EXPECT_EQ(guard.menu.reason, c.reason);
    }
}

// A rating of 9999 is a placeholder and gives 0, like a text that ends in no number. The guards
// can then treat 0 as no rating instead of finding 9999 far from every game's Elo.
TEST(CandidateRating, IsTheRealRatingAtTheEnd) {
    struct Case {
        const char* text;
        int rating;
    } cases[] = {{"Dubov, Daniil 1883", 1883},
                 {"Someone, Placeholder 9999", 0},
                 {"Typed,Name", 0},
                 {"abc", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CandidateRating(c.text), c.rating);
    }
}

// A code is cut off only if it is three capitals after a blank, belongs to some line's identity
// and leaves a name in front of it. When nothing is cut, without is the name exactly as given,
// leading blanks included; when a code is cut, the blanks around it go too, so "Sosa, T.  ESP  "
// becomes "Sosa, T.".
TEST(TrailingFederation, IsACodeOfTheListAfterTheName) {
    IdentityList list(SosaLines);
    struct Case {
        const char* name;
        const char* federation;
        const char* without;
    } cases[] = {
        {"Sosa,T ARG", "ARG", "Sosa,T"},
        {"Sosa, T.  ESP  ", "ESP", "Sosa, T."},
        {"Sosa,T XYZ", "", "Sosa,T XYZ"},   // no line of that federation
        {"Sosa,T arg", "", "Sosa,T arg"},   // not in capitals
        {"Sosa,T ARGE", "", "Sosa,T ARGE"}, // four letters
        {"Sosa,T A1G", "", "Sosa,T A1G"},
        {"ARG", "", "ARG"}, // a code alone is no name
        {"  ARG", "", "  ARG"},
        {"Sosa,TARG", "", "Sosa,TARG"},
        {"Li, Ben CAN", "", "Li, Ben CAN"}, // a line of the list as it stands
        {"Li, Ben CHN", "CHN", "Li, Ben"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string without;
        EXPECT_EQ(TrailingFederation(list.table, list.keys, c.name, without), c.federation);
        EXPECT_EQ(without, c.without);
        IdentityGuard guard;
        // GuardedNameKey makes the same cut on its way to the key: the key is that of the name
        // without the code, and the code is kept in guard.federation for the later ordering of the
        // candidates.
        EXPECT_EQ(GuardedNameKey(list.table, list.keys, c.name, guard), PlayerNameKey(c.without));
        EXPECT_EQ(guard.federation, c.federation);
    }
}

TEST(CandidateLine, IsTheLineTheSlotStandsForWhateverItsText) {
    IdentityList list({"Jovic, Stevan 2450 ;fide 1 SRB GM 1977",
                       "Jovic, Stevan 2450 ;fide 2 CRO - 2002", "Jovic, Stefan 2300"});
    MatchResult match =
        MatchWith(0, {"Jovic, Stefan 2300", "Jovic, Stevan 2450", "Jovic, Stevan 2450"});
    // The namesakes of one text, the later line first.
    match.Lines[1] = 3;
    match.Lines[2] = 2;
    match.Lines[3] = 1;
    EXPECT_EQ(CandidateLine(match, 1), 3);
    EXPECT_EQ(CandidateLine(match, 2), 2);
    EXPECT_EQ(CandidateLine(match, 3), 1);
    // A slot past the last candidate and slot 0, which is the menu's reject, both give 0, which is
    // no line.
    EXPECT_EQ(CandidateLine(match, 4), 0);
    EXPECT_EQ(CandidateLine(match, 0), 0);
}

// Players of the federation move to the front and each group keeps its order, so the better match
// still comes first within it. A line without an identity counts with the others. The result is
// true only when slot 1 has another player than before; that is what makes the guard ask.
TEST(PutFederationFirst, KeepsEachGroupInItsOrder) {
    IdentityList list(SosaLines);
    struct Case {
        const char* what;
        std::string federation;
        std::vector<std::string> before, after;
        bool firstChanged;
    } cases[] = {
        {"the federation's two after another",
         "ARG",
         {"Sosa, Teresa 2010", "Sosa, Tomas 1990", "Plain, Player 2200", "Sosa, Tito 1950"},
         {"Sosa, Tomas 1990", "Sosa, Tito 1950", "Sosa, Teresa 2010", "Plain, Player 2200"},
         true},
        {"already first",
         "ESP",
         {"Sosa, Teresa 2010", "Sosa, Tomas 1990"},
         {"Sosa, Teresa 2010", "Sosa, Tomas 1990"},
         false},
        {"none of the federation",
         "SRB",
         {"Sosa, Teresa 2010", "Sosa, Tomas 1990"},
         {"Sosa, Teresa 2010", "Sosa, Tomas 1990"},
         false},
        {"no code",
         "",
         {"Sosa, Teresa 2010", "Sosa, Tomas 1990"},
         {"Sosa, Teresa 2010", "Sosa, Tomas 1990"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatchResult match = MatchWith(list, 3, c.before);
        EXPECT_EQ(PutFederationFirst(list.table, c.federation, match), c.firstChanged);
        EXPECT_EQ(CandidatesOf(match), c.after);
        // Only the order changes; the certainty is still the one the spelling gave.
        EXPECT_EQ(match.Certainty, 3);
    }
}

// A title is cut to four characters, so "WCMXX" shows as WCMX. With a federation of three letters
// and a year of four digits the columns take at most 3 + 1 + 4 + 1 + 4 = 13 characters, which the
// menu counts on for its width.
TEST(IdentityColumns, ShowADashForWhatTheListDoesNotGive) {
    struct Case {
        PlayerIdentity identity;
        const char* columns;
    } cases[] = {
        {{1503014, "NOR", "GM", 1990}, "NOR GM 1990"},
        {{1, "", "", 0}, "- - -"},
        {{1, "CRO", "", 2002}, "CRO - 2002"},
        {{1, "ENG", "WCMXX", 1960}, "ENG WCMX 1960"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        EXPECT_EQ(IdentityColumns(c.identity), c.columns);
    }
}

// With a certainty of 9 and no Elo in the game, the federation is the only cause of the question:
// spelling put the ESP player first, the code names ARG. No reason is given, since the name in the
// menu's heading still shows the code.
TEST(GuardCandidates, AsksWhenTheFederationPutsAnotherPlayerFirst) {
    IdentityList list(SosaLines);
    MatchResult match = MatchWith(list, 9, {"Sosa, Teresa 2010", "Sosa, Tomas 1990"});
    IdentityGuard guard;
    // Set by hand here; in a resolution GuardedNameKey sets it from the name, which must happen
    // before the candidates are guarded.
    guard.federation = "ARG";
    GuardCandidatesAt(list.table, list.keys, 0, 2025, match, guard);
    EXPECT_TRUE(guard.askInstead);
    EXPECT_TRUE(guard.menu.rejectDefault);
    EXPECT_EQ(guard.menu.reason, "");
    EXPECT_EQ(CandidatesOf(match),
              (std::vector<std::string>{"Sosa, Tomas 1990", "Sosa, Teresa 2010"}));
    // Must follow GuardCandidatesAt, which reorders the candidates in match: columns filled
    // earlier would stand beside the wrong players. Column i belongs to slot i, and a slot without
    // a candidate stays empty.
    FillIdentityColumns(list.table, match, guard.menu);
    EXPECT_EQ(guard.menu.columns[1], "ARG FM 1975");
    EXPECT_EQ(guard.menu.columns[2], "ESP WFM 1980");
    EXPECT_EQ(guard.menu.columns[3], "");
}

// A player without an identity can still be checked by rating: 2210 against 2200 is within 150.
// The column stays empty instead of "- - -", which is kept for identities with gaps.
TEST(GuardCandidates, LeavesALineWithoutIdentityWithoutColumns) {
    IdentityList list(SosaLines);
    MatchResult match = MatchWith(list, 10, {"Plain, Player 2200"});
    IdentityGuard guard;
    GuardCandidatesAt(list.table, list.keys, 2210, 2025, match, guard);
    EXPECT_FALSE(guard.askInstead);
    FillIdentityColumns(list.table, match, guard.menu);
    EXPECT_EQ(guard.menu.columns[1], "");
}

namespace {

struct MenuRun {
    std::string output;
    std::string resolved;
    // Starts at -1, which is neither the reject 0 nor a candidate, so a menu that never set it
    // would show up in the tests.
    int16_t choice = -1;
    bool learn = false;
};

// Runs the menu once with script as the keys typed and returns what it showed and chose. A null
// identity gives the plain menu.
MenuRun RunMenu(const std::string& script, const MatchResult& match, const std::string& name,
                const MenuIdentity* identity) {
    ScriptedConsole sc(script);
    RunRec rec;
    rec.RunCount = 20;
    MenuRun run;
    uint32_t ticks = 0;
    EXPECT_EQ(ExitCodeOf([&] {
                  run.learn = ChoiceMenu(sc.con, rec, match, name, run.resolved, run.choice, ticks,
                                         identity);
              }),
              -1);
    run.output = sc.Output();
    return run;
}

} // namespace

TEST(ChoiceMenuWithIdentity, ShowsFederationTitleAndBirthYearInColumns) {
    // At certainty 0 the default is to reject, so the script has to type a 2. The third candidate
    // has no columns, and its line must end right after its rating without padding.
    MatchResult match = MatchWith(0, {"Jovic, Stevan 2450", "Jovic, Stevan 2140", "Jovic, S 1500"});
    MenuIdentity identity;
    identity.columns[1] = "SRB GM 1977";
    identity.columns[2] = "CRO - 2002";
    const MenuRun run = RunMenu("2\n", match, "Jovic,S", &identity);
    EXPECT_EQ(run.output, "\n"
                          "     Jovic,S 0\n"
                          "\n"
                          "   0 REJECT (default)\n"
                          "   1 Jovic, Stevan 2450  SRB GM 1977\n"
                          "   2 Jovic, Stevan 2140  CRO - 2002\n"
                          "   3 Jovic, S 1500\n"
                          " > ");
    EXPECT_EQ(run.choice, 2);
    EXPECT_EQ(run.resolved, "Jovic, Stevan 2140");
}

TEST(ChoiceMenuWithIdentity, AlignsTheColumnsAndKeepsTheDefaultInCapitals) {
    // The columns start two blanks after the longest candidate: "Carlsen, Magnus 2833" has 20
    // characters and "Carlsen, M 1900" has 15, so the second gets 5 + 2 = 7 blanks. The capitals
    // mark the default on screen only; resolved keeps the list's spelling.
    MatchResult match = MatchWith(9, {"Carlsen, Magnus 2833", "Carlsen, M 1900"});
    MenuIdentity identity;
    identity.columns[1] = "NOR GM 1990";
    identity.columns[2] = "DEN - 1960";
    const MenuRun run = RunMenu("\n", match, "Carlsen,M", &identity);
    EXPECT_EQ(run.output, "\n"
                          "     Carlsen,M 9\n"
                          "\n"
                          "   0 Reject\n"
                          "   1 CARLSEN, MAGNUS 2833  NOR GM 1990\n"
                          "   2 Carlsen, M 1900       DEN - 1960\n"
                          " > ");
    EXPECT_EQ(run.choice, 1);
    EXPECT_EQ(run.resolved, "Carlsen, Magnus 2833");
}

TEST(ChoiceMenuWithIdentity, RejectsOnEnterWithTheReasonShown) {
    // At a certainty of 10 Enter would normally take the first candidate. rejectDefault turns that
    // round: 0 is now the default in capitals and the candidate is shown in its own spelling.
    MatchResult match = MatchWith(10, {"Dubov, Daniil 1883"});
    MenuIdentity identity;
    identity.columns[1] = "RUS - 2001";
    identity.rejectDefault = true;
    identity.reason = "game Elo 2699, list 1883";
    struct Case {
        // Enter gives choice 0 and returns the game's own spelling "Dubov,Daniil", whereas 1
        // returns the list's line. The answer is to be learned in both cases.
        const char* script;
        int16_t choice;
        const char* resolved;
    } cases[] = {{"\n", 0, "Dubov,Daniil"}, {"1\n", 1, "Dubov, Daniil 1883"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const MenuRun run = RunMenu(c.script, match, "Dubov,Daniil", &identity);
        EXPECT_EQ(run.output, "\n"
                              "     Dubov,Daniil 10\n"
                              "     game Elo 2699, list 1883\n"
                              "\n"
                              "   0 REJECT (default)\n"
                              "   1 Dubov, Daniil 1883  RUS - 2001\n"
                              " > ");
        EXPECT_EQ(run.choice, c.choice);
        EXPECT_EQ(run.resolved, c.resolved);
        EXPECT_TRUE(run.learn);
    }
}

TEST(ChoiceMenuWithIdentity, StaysWithinEightyColumns) {
    // The first candidate has 6 + 70 + 5 = 81 characters. The number takes 5 columns, the gap 2
    // and the identity 13, which leaves at most 60 for the text, so the name must be shortened.
    const std::string longName(70, 'x');
    MatchResult match = MatchWith(9, {"Aaaa, " + longName + " 2450", "Bbbb, Short 2100"});
    MenuIdentity identity;
    identity.columns[1] = "SRB WCMX 1977";
    identity.columns[2] = "CRO - 2002";
    const MenuRun run = RunMenu("\n", match, "Aaaa", &identity);
    size_t start = 0;
    while (start < run.output.size()) {
        size_t end = run.output.find('\n', start);
        // The prompt " > " has no line break after it, so the last piece ends with the output.
        if (end == std::string::npos)
            end = run.output.size();
        EXPECT_LE(end - start, 80u) << run.output;
        start = end + 1;
    }
    EXPECT_NE(run.output.find("   1 AAAA, XXXXX"), std::string::npos);
    // The cut falls in the middle: the name loses its end, but the rating and the identity stay
    // readable behind it.
    EXPECT_NE(run.output.find("X 2450  SRB WCMX 1977\n"), std::string::npos);
    EXPECT_NE(run.output.find("   2 Bbbb, Short 2100 "), std::string::npos);
    // The resolved text is limited separately from the menu's line: it keeps 6 + 57 = 63
    // characters of the candidate, so the rating is no longer part of it.
    EXPECT_EQ(run.resolved, "Aaaa, " + longName.substr(0, 57));
}

TEST(ChoiceMenuWithIdentity, WithoutColumnsIsTheMenuWithoutIdentity) {
    MatchResult match = MatchWith(9, {"Kasparov, Garry 2851", "Kasparov, Sergey 2500"});
    // Empty columns, no reason and no rejecting default must print exactly what a null identity
    // prints, so lists without identity comments keep the plain menu.
    MenuIdentity identity;
    EXPECT_EQ(RunMenu("\n", match, "Kasparov", &identity).output,
              RunMenu("\n", match, "Kasparov", nullptr).output);
}

namespace {

// One player of one game resolved against a list with identities.
struct IdentityResolution {
    IdentityList list;
    MatchResult match;
    LearnLists learn;
    uint32_t lastMenuTicks = 0;
    RunRec rec;
    // The two levels decide what happens to a match: below consider it is rejected without a
    // question, and from autoSelect on it is taken without one unless a guard objects. An exact
    // match has 10 and so passes both.
    int16_t consider = 2;
    int16_t autoSelect = 9;

    explicit IdentityResolution(const std::vector<std::string>& lines) : list(lines) {
        // match has to be sized for the table before anything is resolved with it, which is why
        // the list is built first.
        SizeMatchFor(list.table, match);
        rec.RunCount = 20;
    }

    // Resolves white against black "Qqq", whom nothing matches; white and its rating
    // come back resolved.
    std::string Resolve(const std::string& script, const GameIdentityTags& tags, std::string& white,
                        std::string& whiteElo) {
        ScriptedConsole sc(script);
        ResolveContext ctx{list.table, list.keys, match, learn, nullptr, lastMenuTicks};
        // Only the address is kept, so the caller's tags must outlive the call, as they do here.
        ctx.identity = &tags;
        std::string black = "Qqq";
        std::string blackElo = "    ";
        EXPECT_EQ(ExitCodeOf([&] {
                      ResolveGamePlayers(sc.con, ctx, rec, 1, consider, autoSelect, white, black,
                                         whiteElo, blackElo, "Site", "2020", 1);
                  }),
                  -1);
        return sc.Output();
    }
};

} // namespace

// The list says 1883 and the game is five years older, so the game's Elo may be up to 375 above it
// or 500 below. 2300 is 417 above and asked about, 2250 is 367 above and taken, and 1400 is 483
// below and taken.
TEST(ResolveWithIdentity, AsksInsteadOfTakingAnExactMatchFarFromTheGamesElo) {
    struct Case {
        const char* what;
        int gameElo, gameYear;
        const char* script;
        bool asked;
        const char* name;
        const char* rating;
    } cases[] = {
        {"far off: asked, Enter rejects", 2699, 2020, "\n", true, "Dubov,Daniil", "   "},
        {"far off: asked, 1 takes it", 2699, 2020, "1\n", true, "Dubov, Daniil", "1883"},
        {"fallen more than ratings fall in five years", 2300, 2020, "\n", true, "Dubov,Daniil",
         "   "},
        {"within the years' margin", 2250, 2020, "", false, "Dubov, Daniil", "1883"},
        {"risen within the years' margin", 1400, 2020, "", false, "Dubov, Daniil", "1883"},
        {"no Elo in the game", 0, 2020, "", false, "Dubov, Daniil", "1883"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new resolution for each case: its learn lists are members, so an answer given in one
        // case could otherwise decide the next.
        IdentityResolution r({"Dubov, Daniil 1883 ;fide 24126055 RUS - 2001"});
        GameIdentityTags tags;
        tags.whiteElo = c.gameElo;
        tags.year = c.gameYear;
        std::string white = "Dubov,Daniil";
        // The text stays 2699 in each case while tags.whiteElo varies, so the outcome shows that
        // the guard goes by the tags. A rejected player's rating comes back as blanks, not as this
        // text.
        std::string whiteElo = "2699";
        const std::string shown = r.Resolve(c.script, tags, white, whiteElo);
        EXPECT_EQ(Contains(shown, "     game Elo " + std::to_string(c.gameElo) +
                                      ", list 1883\n"
                                      "\n"
                                      "   0 REJECT (default)\n"
                                      "   1 Dubov, Daniil 1883  RUS - 2001\n"),
                  c.asked)
            << shown;
        EXPECT_EQ(white, c.name);
        EXPECT_EQ(whiteElo, c.rating);
    }
}

TEST(ResolveWithIdentity, LeavesRejectedWhatTheConsiderLevelRejects) {
    IdentityResolution r({"Dubov, Daniil 1883 ;fide 24126055 RUS - 2001"});
    // One above the certainty of an exact match, so even this one is rejected. The guard would
    // object to the 816 points but must not bring up a menu for a match that is already rejected;
    // the empty script has no answer for one.
    r.consider = 11;
    GameIdentityTags tags;
    tags.whiteElo = 2699;
    tags.year = 2025;
    std::string white = "Dubov,Daniil";
    std::string whiteElo = "2699";
    const std::string shown = r.Resolve("", tags, white, whiteElo);
    EXPECT_FALSE(Contains(shown, "REJECT")) << shown;
    EXPECT_EQ(white, "Dubov,Daniil");
    EXPECT_EQ(whiteElo, "   ");
}

TEST(ResolveWithIdentity, MatchesANameWithoutItsFederationCode) {
    IdentityResolution r({"Sosa, Teresa 2010 ;fide 100 ESP WFM 1980",
                          "Sosa, Tomas 1990 ;fide 101 ARG FM 1975", "Sosa, Xavier 1700"});
    GameIdentityTags tags;
    tags.year = 2025;
    // With ARG cut off the name matches "Sosa, Tomas" exactly. He is an ARG player and already
    // first, so the code changes nothing and the match is taken without a question.
    std::string white = "Sosa,Tomas ARG";
    std::string whiteElo = "    ";
    const std::string shown = r.Resolve("", tags, white, whiteElo);
    EXPECT_FALSE(Contains(shown, "REJECT")) << shown;
    EXPECT_EQ(white, "Sosa, Tomas");
    EXPECT_EQ(whiteElo, "1990");
}

TEST(ResolveWithIdentity, ShowsTheFederationsCandidatesFirst) {
    IdentityResolution r({"Sosa, Teresa 2010 ;fide 100 ESP WFM 1980",
                          "Sosa, Tomas 1990 ;fide 101 ARG FM 1975", "Sosa, Xavier 1700"});
    // Level 0 brings even candidates of certainty 0 to the menu, where they would otherwise be
    // rejected silently. That holds for black's "Qqq" too, hence the second Enter in the script.
    r.consider = 0;
    GameIdentityTags tags;
    tags.year = 2025;
    std::string white = "Sosa,T ARG";
    std::string whiteElo = "    ";
    const std::string shown = r.Resolve("1\n\n", tags, white, whiteElo); // then Qqq rejected
    // The heading keeps the name as the game gives it, code included. Tomas comes before Teresa,
    // against the order of the list, and the typed 1 means the new first slot.
    EXPECT_TRUE(Contains(shown, "     Sosa,T ARG 0\n"
                                "\n"
                                "   0 REJECT (default)\n"
                                "   1 Sosa, Tomas 1990   ARG FM 1975\n"
                                "   2 Sosa, Teresa 2010  ESP WFM 1980\n"
                                "   3 Sosa, Xavier 1700\n"))
        << shown;
    EXPECT_EQ(white, "Sosa, Tomas");
    EXPECT_EQ(whiteElo, "1990");
}
