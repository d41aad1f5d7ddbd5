// Players decided by who they are, with a rating file that carries identities:
// the game's FIDE ID first, whatever the spelling and whatever was learned,
// and without an ID no player born fewer than five years before the game.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "GameLines.h"
#include "LearningLists.h"
#include "MiscUnit/Text.h"
#include "RatingBytes.h"
#include "ResolveTables.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "matching/LearnedNames.h"
#include "matching/NameMatch.h"
#include "pgn/GameTags.h"
#include "ratings/LearnFile.h"
#include "ratings/LearnJournal.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"
#include "resolve/BirthYearGuard.h"
#include "resolve/GamePlayers.h"
#include "settings/RunRec.h"

namespace {

// One rating line and who the player is.
struct Player {
    std::string line; // "Name, Given 2500"
    uint64_t fideId;
    int birthYear;
};

// A run's tables over players, with their identities.
struct IdentityRun : ResolveTables {
    int16_t consider = 2;
    int16_t autoSelect = 9;
    LearnJournal* journal = nullptr; // where the answers at a menu go too

    explicit IdentityRun(const std::vector<Player>& players) {
        for (const Player& p : players) {
            table.lines.push_back(p.line);
            PlayerIdentity identity;
            identity.fideId = p.fideId;
            identity.birthYear = p.birthYear;
            table.identities.push_back(identity);
        }
        IndexIdentities(table);
        Prepare();
    }

    // Over a table as the rating file reader left it.
    explicit IdentityRun(const RatingTable& read) {
        table = read;
        Prepare();
    }

    void Prepare() { PrepareResolveTables(*this); }

    // Resolves one game; identity is what the game tells, or nullptr as
    // without identities. Returns the exit code, -1 when it returned.
    int Resolve(ScriptedConsole& sc, std::string& white, std::string& black,
                const GameIdentityTags* identity, const std::string& year = "2020") {
        ResolveContext ctx{table, keys, match, learn, nullptr, lastMenuTicks};
        ctx.identity = identity;
        ctx.journal = journal;
        std::string whiteElo = "    ", blackElo = "    ";
        return ExitCodeOf([&] {
            ResolveGamePlayers(sc.con, ctx, rec, 1, consider, autoSelect, white, black, whiteElo,
                               blackElo, "Site", year, 1);
        });
    }
};

// The resolved game line: the last 75 characters shown, after any menu
// (whose prompt the answer, not echoed, leaves on the same line).
std::string ResolvedLine(const std::string& output) {
    constexpr size_t width = 75;
    if (output.size() < width + 1 || output.back() != '\n')
        return "";
    return output.substr(output.size() - 1 - width, width);
}

// The two certainty columns of a resolved game line.
std::string Certainties(const std::string& line) {
    return line.size() >= 75 ? line.substr(70, 2) + "|" + line.substr(73, 2) : line;
}

GameIdentityTags Tags(uint64_t white, uint64_t black, int year) {
    GameIdentityTags tags;
    tags.whiteFideId = white;
    tags.blackFideId = black;
    tags.year = year;
    return tags;
}

const std::vector<Player> Players = {
    {"Dubov, Daniil 2699", 24126055, 1996},     {"Karjakin, Sergey 2750", 14109603, 1990},
    {"Botvinnik, Mikhail 2050", 4100123, 1983}, {"Dubov, Daniil 1883", 34100678, 2001},
    {"Karjakin, Sergei 2153", 24155000, 1975},  {"Smyslov, Vasily 1900", 4100999, 1921},
};

} // namespace

TEST(DecisionById, TakesTheListsLineWhateverTheSpellingAndLearnsNothing) {
    struct Case {
        const char* what;
        std::string white, black;
        uint64_t whiteId, blackId;
        std::string whiteAfter, blackAfter; // the names handed back
        std::string shownWhite, shownBlack; // the ratings in the resolved game line
        std::string certainties;            // the two certainty columns
    } cases[] = {
        {"another spelling and an initial", "Dubov,D", "Karjakin, S", 34100678, 24155000,
         "Dubov, Daniil", "Karjakin, Sergei", "1883", "2153", "ID|ID"},
        {"the exact name of a namesake of the same spelling", "Dubov, Daniil", "Karjakin,Sergey",
         34100678, 14109603, "Dubov, Daniil", "Karjakin, Sergey", "1883", "2750", "ID|ID"},
        // Found and not found by ID are told apart in the certainty column.
        {"an ID the list does not hold is no rating", "Dubov, Daniil", "Karjakin, Sergey", 7,
         14109603, "Dubov, Daniil", "Karjakin, Sergey", "   ", "2750", "I?|ID"},
        {"two IDs the list does not hold", "Dubov,D", "Karjakin, S", 7, 8, "Dubov,D", "Karjakin, S",
         "   ", "    ", "I?|I?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdentityRun run(Players);
        ScriptedConsole sc;
        std::string white = c.white, black = c.black;
        const GameIdentityTags tags = Tags(c.whiteId, c.blackId, 2020);
        ASSERT_EQ(run.Resolve(sc, white, black, &tags), -1);
        EXPECT_EQ(white, c.whiteAfter);
        EXPECT_EQ(black, c.blackAfter);
        const std::string line = ResolvedLine(sc.Output());
        EXPECT_EQ(Certainties(line), c.certainties);
        EXPECT_EQ(line.substr(23, 4), c.shownWhite.size() == 3 ? c.shownWhite + " " : c.shownWhite);
        EXPECT_EQ(line.substr(49, 4), c.shownBlack);
        EXPECT_EQ(DecisionsLearned(run.learn), 0);
        // Two game lines and nothing else: no menu.
        EXPECT_EQ(sc.Output().find("REJECT"), std::string::npos);
    }
}

TEST(DecisionById, BeatsALearnedDecision) {
    IdentityRun run(Players);
    AddLearned(run.learn, "Dubov, Daniil", "Dubov, Daniil 1883", 1, 9);
    ScriptedConsole sc;
    std::string white = "Dubov, Daniil", black = "Smyslov, Vasily";
    const GameIdentityTags tags = Tags(24126055, 0, 2020);
    ASSERT_EQ(run.Resolve(sc, white, black, &tags), -1);
    const std::string line = ResolvedLine(sc.Output());
    EXPECT_EQ(line.substr(1, 27), "Dubov, Daniil         2699<");
    EXPECT_EQ(Certainties(line), "ID|10");
    EXPECT_EQ(DecisionsLearned(run.learn), 1);
}

TEST(BirthYearGuard, NeverTakesAPlayerTooYoungForTheGame) {
    struct Case {
        const char* what;
        std::string name;
        int year;
        std::string resolvedStart; // columns 2 to 27 of the resolved line's white side
        std::string certainty;     // empty: anything but an exact match
    } cases[] = {
        {"the exact namesake born 1983 is not taken in 1948", "Botvinnik, Mikhail", 1948,
         "Botvinnik, Mikhail        ", ""},
        {"the same game in 1988 takes him", "Botvinnik, Mikhail", 1988,
         "Botvinnik, Mikhail    2050", "10"},
        {"born four years before the game is too young", "Botvinnik, Mikhail", 1987,
         "Botvinnik, Mikhail        ", ""},
        {"a game without a year is not guarded", "Botvinnik, Mikhail", 0,
         "Botvinnik, Mikhail    2050", "10"},
        {"the exact name of the young one is no exact match: the older one is found",
         "Karjakin, Sergey", 1992, "Karjakin, Sergei      2153", " 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdentityRun run(Players);
        run.consider = 11; // nobody is asked
        ScriptedConsole sc;
        std::string white = c.name, black = "Smyslov, Vasily";
        const GameIdentityTags tags = Tags(0, 0, c.year);
        ASSERT_EQ(run.Resolve(sc, white, black, &tags), -1);
        const std::string line = ResolvedLine(sc.Output());
        EXPECT_EQ(line.substr(1, 26), c.resolvedStart);
        if (c.certainty.empty())
            EXPECT_NE(line.substr(70, 2), "10");
        else
            EXPECT_EQ(line.substr(70, 2), c.certainty);
    }
}

TEST(BirthYearGuard, PassesOverALearnedTargetTooYoungForTheGame) {
    IdentityRun run(Players);
    run.consider = 11;
    AddLearned(run.learn, "Botvinnik, M", "Botvinnik, Mikhail 2050", 1, 9);
    ScriptedConsole sc;
    std::string white = "Botvinnik, M", black = "Smyslov, Vasily";
    const GameIdentityTags tags = Tags(0, 0, 1948);
    ASSERT_EQ(run.Resolve(sc, white, black, &tags), -1);
    EXPECT_EQ(white, "Botvinnik, M");
    EXPECT_EQ(ResolvedLine(sc.Output()).substr(23, 4), "    ");

    // The same learned decision in a later game stands.
    ScriptedConsole later;
    std::string white2 = "Botvinnik, M", black2 = "Smyslov, Vasily";
    const GameIdentityTags laterTags = Tags(0, 0, 2010);
    ASSERT_EQ(run.Resolve(later, white2, black2, &laterTags), -1);
    EXPECT_EQ(white2, "Botvinnik, Mikhail");
}

// Two namesakes of the same text, one born long before the game (of 1975)
// and one born after it: the learned target's line is the one of the ID kept with the
// decision; without an ID, or with one the list does not hold, the first line
// of the target's text.
TEST(BirthYearGuard, FindsALearnedTargetsLineByItsId) {
    const Player young = {"Botvinnik, Mikhail 2050", 4100123, 1983};
    const Player old = {"Botvinnik, Mikhail 2050", 4100001, 1911};
    const Player other = {"Smyslov, Vasily 1900", 4100999, 1921};
    struct Case {
        const char* what;
        bool youngFirst;
        uint64_t learnedId;
        bool taken; // the learned decision is taken
    } cases[] = {
        {"the ID names the old one, the text the young one", true, 4100001, true},
        {"the ID names the young one, the text the old one", false, 4100123, false},
        {"without an ID the text names the young one", true, 0, false},
        {"without an ID the text names the old one", false, 0, true},
        {"an ID the list does not hold: the text decides", true, 77, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdentityRun run(c.youngFirst ? std::vector<Player>{young, old, other}
                                     : std::vector<Player>{old, young, other});
        run.consider = 11;   // nobody is asked
        run.autoSelect = 11; // nothing is taken by its spelling
        AddLearned(run.learn, "Botvinnik, M", "Botvinnik, Mikhail 2050", 1, 9);
        run.learn.learned.slots[0].FideId = c.learnedId;
        ScriptedConsole sc;
        std::string white = "Botvinnik, M", black = "Smyslov, Vasily";
        const GameIdentityTags tags = Tags(0, 0, 1975);
        ASSERT_EQ(run.Resolve(sc, white, black, &tags), -1);
        EXPECT_EQ(white, c.taken ? "Botvinnik, Mikhail" : "Botvinnik, M");
        EXPECT_EQ(ResolvedLine(sc.Output()).substr(23, 4), c.taken ? "2050" : "    ");
    }
}

TEST(DecisionById, WithoutIdentitiesTheGameIsDecidedBySpelling) {
    IdentityRun run(Players);
    run.table.identities.clear();
    run.table.idOrder.clear();
    ScriptedConsole sc;
    std::string white = "Botvinnik, Mikhail", black = "Smyslov, Vasily";
    ASSERT_EQ(run.Resolve(sc, white, black, nullptr, "1948"), -1);
    EXPECT_EQ(Certainties(ResolvedLine(sc.Output())), "10|10");
}

// With every player's ID in the game and the list, every player is decided by
// the ID: the list's line, "ID" in the certainty column, no menu, nothing
// learned, however the game spells the name, whatever was learned before and
// whatever the year.
TEST(DecisionById, EveryPlayerWithAnIdIsDecidedByIt) {
    std::mt19937 random(20250223);
    const char* const syllables[] = {"ka", "ri", "mo", "sen", "lov", "an", "dub", "ov", "ic"};
    auto word = [&](int parts) {
        std::string w;
        for (int i = 0; i < parts; ++i)
            w += syllables[random() % std::size(syllables)];
        w[0] = static_cast<char>(w[0] - 'a' + 'A');
        return w;
    };
    std::vector<Player> players;
    std::set<uint64_t> ids;
    int rating = 2800;
    while (players.size() < 300) {
        const uint64_t id = 1 + random() % 40000000;
        if (!ids.insert(id).second)
            continue;
        const std::string surname = word(2 + static_cast<int>(random() % 2));
        const std::string given = word(1 + static_cast<int>(random() % 2));
        rating -= static_cast<int>(random() % 5);
        players.push_back({surname + ", " + given + " " + std::to_string(rating), id,
                           1930 + static_cast<int>(random() % 90)});
    }
    IdentityRun run(players);
    // Spellings as collections write them, and another player's exact name,
    // about which the user is asked, and answers the ID's line.
    auto spell = [&](const Player& p) {
        const std::string name = p.line.substr(0, p.line.size() - 5);
        const size_t comma = name.find(',');
        switch (random() % 4) {
        case 0:
            return name;
        case 1:
            return name.substr(0, comma) + "," + name.substr(comma + 2, 1);
        case 2:
            return name.substr(0, comma);
        default: {
            const Player& other = players[random() % players.size()];
            return other.line.substr(0, other.line.size() - 5);
        }
        }
    };
    for (int game = 0; game < 400; ++game) {
        const Player& w = players[random() % players.size()];
        const Player& b = players[random() % players.size()];
        std::string white = spell(w), black = spell(b);
        SCOPED_TRACE(white + " - " + black);
        if (random() % 3 == 0)
            AddLearned(run.learn, white, players[random() % players.size()].line, 1, 9);
        const int learnedBefore = DecisionsLearned(run.learn);
        const int year = 1900 + static_cast<int>(random() % 130);
        const GameIdentityTags tags = Tags(w.fideId, b.fideId, year);
        // A menu for each name that spells another player old enough for
        // the game and not its ID's player; any other menu would end the run.
        auto spellsAnother = [&](const std::string& name, const Player& p) {
            std::string key = PlayerNameKey(name);
            UpperAscii(key);
            if (LineComparisonKey(p.line) == key)
                return false;
            for (const Player& other : players)
                if (LineComparisonKey(other.line) == key &&
                    year - other.birthYear >= YoungestAge(year))
                    return true;
            return false;
        };
        const bool whiteAsked = spellsAnother(white, w), blackAsked = spellsAnother(black, b);
        ScriptedConsole sc(std::string(whiteAsked ? "1\n" : "") + (blackAsked ? "1\n" : ""));
        ASSERT_EQ(run.Resolve(sc, white, black, &tags), -1);
        EXPECT_EQ(white, w.line.substr(0, w.line.size() - 5));
        EXPECT_EQ(black, b.line.substr(0, b.line.size() - 5));
        const std::string line = ResolvedLine(sc.Output());
        EXPECT_EQ(Certainties(line), "ID|ID");
        // No game before FIDE's first list gets a rating from it.
        const bool unrated = year < 1971;
        EXPECT_EQ(line.substr(23, 4), unrated ? "    " : w.line.substr(w.line.size() - 4));
        EXPECT_EQ(line.substr(49, 4), unrated ? "    " : b.line.substr(b.line.size() - 4));
        size_t menus = 0;
        for (size_t at = sc.Output().find("REJECT"); at != std::string::npos;
             at = sc.Output().find("REJECT", at + 1))
            ++menus;
        EXPECT_EQ(menus, (whiteAsked ? 1u : 0u) + (blackAsked ? 1u : 0u));
        EXPECT_EQ(DecisionsLearned(run.learn), learnedBefore);
    }
}

// A game whose FIDE ID names one line and whose name spells another exactly:
// never decided without the user, whatever the auto-select level; the menu
// lists the ID's line first, Enter takes neither, and nothing is learned.
TEST(IdOrSpelling, AsksWhichLineThePlayerIs) {
    struct Case {
        const char* what;
        std::string name;
        uint64_t id;
        int year;
        int16_t autoSelect;
        std::string answer;
        std::string candidates; // the menu's candidate lines, "" for no menu
        std::string nameAfter;  // the name handed back
        std::string shown;      // the resolved line's rating and certainty
    } cases[] = {
        {"Enter takes neither: the name as written, no rating", "Karjakin, Sergei", 14109603, 2020,
         9, "\n", "   1 Karjakin, Sergey 2750  - - 1990\n   2 Karjakin, Sergei 2153  - - 1975\n",
         "Karjakin, Sergei", "    |10"},
        {"1 takes the ID's line, decided by ID", "Karjakin, Sergei", 14109603, 2020, 9, "1\n",
         "   1 Karjakin, Sergey 2750  - - 1990\n   2 Karjakin, Sergei 2153  - - 1975\n",
         "Karjakin, Sergey", "2750|ID"},
        {"2 takes the line spelled so", "Karjakin, Sergei", 14109603, 2020, 9, "2\n",
         "   1 Karjakin, Sergey 2750  - - 1990\n   2 Karjakin, Sergei 2153  - - 1975\n",
         "Karjakin, Sergei", "2153|10"},
        {"asked even at the lowest auto-select level", "Karjakin, Sergei", 14109603, 2020, 1, "2\n",
         "   1 Karjakin, Sergey 2750  - - 1990\n   2 Karjakin, Sergei 2153  - - 1975\n",
         "Karjakin, Sergei", "2153|10"},
        {"an exact name in other capitals and separators", "KARJAKIN,SERGEI", 14109603, 2020, 9,
         "1\n", "   1 Karjakin, Sergey 2750  - - 1990\n   2 Karjakin, Sergei 2153  - - 1975\n",
         "Karjakin, Sergey", "2750|ID"},
        {"every namesake spelled so, in line order", "Dubov, Daniil", 14109603, 2020, 9, "3\n",
         "   1 Karjakin, Sergey 2750  - - 1990\n   2 Dubov, Daniil 2699     - - 1996\n"
         "   3 Dubov, Daniil 1883     - - 2001\n",
         "Dubov, Daniil", "1883|10"},
        {"a namesake too young for the game is not offered", "Dubov, Daniil", 14109603, 2003, 9,
         "2\n", "   1 Karjakin, Sergey 2750  - - 1990\n   2 Dubov, Daniil 2699     - - 1996\n",
         "Dubov, Daniil", "2699|10"},
        {"no player old enough spelled so: by ID, and no rating before FIDE's first list",
         "Botvinnik, Mikhail", 4100999, 1948, 9, "", "", "Smyslov, Vasily", "    |ID"},
        {"the same player spelled exactly: by ID", "Karjakin, Sergey", 14109603, 2020, 9, "", "",
         "Karjakin, Sergey", "2750|ID"},
        {"a namesake of the ID's spelling: by ID", "Dubov, Daniil", 34100678, 2020, 9, "", "",
         "Dubov, Daniil", "1883|ID"},
        {"a name that spells no line: by ID", "Karjakin,S", 24155000, 2020, 9, "", "",
         "Karjakin, Sergei", "2153|ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdentityRun run(Players);
        run.autoSelect = c.autoSelect;
        ScriptedConsole sc(c.answer);
        std::string white = c.name, black = "Smyslov, V";
        const GameIdentityTags tags = Tags(c.id, 4100999, c.year);
        ASSERT_EQ(run.Resolve(sc, white, black, &tags), -1);
        EXPECT_EQ(white, c.nameAfter);
        EXPECT_EQ(black, "Smyslov, Vasily");
        const std::string line = ResolvedLine(sc.Output());
        EXPECT_EQ(line.substr(23, 4) + "|" + line.substr(70, 2), c.shown);
        EXPECT_EQ(line.substr(73, 2), "ID");
        const bool asked = !c.candidates.empty();
        EXPECT_EQ(sc.Output().find("REJECT (default)") != std::string::npos, asked);
        if (asked) {
            EXPECT_NE(sc.Output().find("   0 REJECT (default)\n" + c.candidates + " > "),
                      std::string::npos);
        }
        EXPECT_EQ(DecisionsLearned(run.learn), 0);
    }
}

TEST(IdOrSpelling, ShowsTheMenuOfBothLinesAndWhy) {
    IdentityRun run(Players);
    ScriptedConsole sc("1*\n");
    std::string white = "Karjakin, Sergei", black = "Smyslov, V";
    const GameIdentityTags tags = Tags(14109603, 4100999, 2020);
    ASSERT_EQ(run.Resolve(sc, white, black, &tags), -1);
    const std::string before =
        GameLine({' ', "Karjakin, Sergei", "", '<', "Smyslov, V", "", "Site", "2020", -1, -1});
    EXPECT_EQ(sc.Output(), before +
                               "\n"
                               "\n"
                               "     Karjakin, Sergei 10\n"
                               "     game FideId 14109603: 1 by the ID, 2 by the name\n"
                               "\n"
                               "   0 REJECT (default)\n"
                               "   1 Karjakin, Sergey 2750  - - 1990\n"
                               "   2 Karjakin, Sergei 2153  - - 1975\n"
                               " >      not learned\n" +
                               ResolvedLine(sc.Output()) + "\n");
    EXPECT_EQ(white, "Karjakin, Sergey");
    EXPECT_EQ(DecisionsLearned(run.learn), 0);
}

// A rating file that gives one ID to two lines keeps it with the first (the
// second keeps no identity): a game with the ID, spelled as the second, is
// asked about, the ID's line first.
TEST(IdOrSpelling, AsksForAGameSpelledAsTheSecondLineOfARepeatedId) {
    const RatingRead read = ReadRatingBytes("Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990\r\n"
                                            "Caruana, Fabiano 2803 ;fide 1503014 USA GM 1992\r\n");
    ASSERT_NE(read.console.find("Caruana"), std::string::npos);
    struct Case {
        const char* what;
        std::string name, answer, nameAfter, shown;
    } cases[] = {
        {"spelled as the second line: asked, Enter takes neither", "Caruana, Fabiano", "\n",
         "Caruana, Fabiano", "    |10"},
        {"spelled as the second line: 2 takes it", "Caruana, Fabiano", "2\n", "Caruana, Fabiano",
         "2803|10"},
        {"spelled as the first line: taken by ID", "Carlsen, Magnus", "", "Carlsen, Magnus",
         "2833|ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdentityRun run(read.table);
        run.consider = 11; // no menu for the spelling of Black
        ScriptedConsole sc(c.answer);
        std::string white = c.name, black = "Nobody, Here";
        const GameIdentityTags tags = Tags(1503014, 0, 2025);
        ASSERT_EQ(run.Resolve(sc, white, black, &tags), -1);
        EXPECT_EQ(white, c.nameAfter);
        const std::string line = ResolvedLine(sc.Output());
        EXPECT_EQ(line.substr(23, 4) + "|" + line.substr(70, 2), c.shown);
        EXPECT_EQ(sc.Output().find("   1 Carlsen, Magnus 2833  NOR GM 1990\n"
                                   "   2 Caruana, Fabiano 2803\n") != std::string::npos,
                  !c.answer.empty());
    }
}

// Two players of one line text, told apart by their IDs alone: the answer at
// the menu names the line picked in the journal and the learned list, and
// the game's line and the next game's learned decision take its ID.
TEST(NamesakesOfOneText, TheAnswerKeepsTheIdOfTheLinePicked) {
    const std::vector<Player> namesakes = {{"Smith, John 2200", 111, 1970},
                                           {"Smith, John 2200", 222, 1975},
                                           {"Tari, Aryan 2621", 333, 1999}};
    for (const char* answer : {"1\n", "2\n"}) {
        SCOPED_TRACE(answer);
        TempFolder folder;
        const std::string learning = folder.File("RateAll.lrn");
        folder.Write("RateAll.lrn", "");
        LearnJournal journal;
        JournalTrouble trouble;
        ASSERT_EQ(LockLearnFile(journal, learning, trouble), LearnLockResult::Held);
        IdentityRun run(namesakes);
        run.consider = 0; // the namesakes tie at certainty 0
        run.journal = &journal;
        ScriptedConsole sc(answer);
        std::string white = "Smith, J", black = "Tari, Aryan";
        const GameIdentityTags tags = Tags(0, 0, 2020);
        ResolveContext ctx{run.table, run.keys, run.match, run.learn, nullptr, run.lastMenuTicks};
        ctx.identity = &tags;
        ctx.journal = &journal;
        std::string whiteElo = "    ", blackElo = "    ";
        ResolveGamePlayers(sc.con, ctx, run.rec, 1, 0, 9, white, black, whiteElo, blackElo, "Site",
                           "2020", 1);
        // The menu shows each namesake's identity: the one picked is told by it.
        const std::string shown = "   " + std::string(1, answer[0]) + " Smith, John 2200  - - ";
        const size_t at = sc.Output().find(shown);
        ASSERT_NE(at, std::string::npos) << sc.Output();
        const std::string born = sc.Output().substr(at + shown.size(), 4);
        const uint64_t id = born == "1970" ? 111 : 222;
        EXPECT_EQ(ctx.whiteLineFideId, id);
        ASSERT_EQ(DecisionsLearned(run.learn), 1);
        EXPECT_EQ(run.learn.learned.slots[0].FideId, id);
        EXPECT_EQ(folder.Read("RateAll.lrn-journal"),
                  "0 0 [Smith J] [Smith, John 2200] fide " + std::to_string(id) + "\r\n");

        // The next game of the name is decided by the answer, with its ID.
        ScriptedConsole next;
        white = "Smith, J";
        black = "Tari, Aryan";
        ResolveGamePlayers(next.con, ctx, run.rec, 1, 0, 9, white, black, whiteElo, blackElo,
                           "Site", "2020", 1);
        EXPECT_EQ(next.Output().find("REJECT"), std::string::npos) << next.Output();
        EXPECT_EQ(ctx.whiteLineFideId, id);
        ReleaseLearnLock(journal);
    }
}

namespace {

// Namesakes of historical players in a list of February 2025.
const RatingTable& HistoricalNamesakes() {
    static const RatingTable table =
        ReadRatingBytes(ReadFixture("resolve/historical_namesakes.txt")).table;
    return table;
}

// One game's White player as a collection spells him, and what becomes of
// him: Black is named by his ID, so that only White is ever asked about.
struct EvidenceCase {
    const char* what;
    std::string name;
    int year;
    int elo;               // the game's own Elo of White, 0: none
    std::string nameAfter; // the name handed back
    std::string rating;    // the resolved line's White rating (columns 24-27)
    bool asked;            // a menu is shown (and Enter answers it)
    std::string certainty; // the White certainty shown, empty: anything
};

void CheckEvidenceCase(const EvidenceCase& c, const RatingTable& table = HistoricalNamesakes()) {
    SCOPED_TRACE(c.what);
    IdentityRun run(table);
    ScriptedConsole sc(c.asked ? "\n" : "");
    std::string white = c.name, black = "Smyslov, V";
    GameIdentityTags tags = Tags(0, 4100999, c.year);
    tags.whiteElo = c.elo;
    tags.month = MonthIndexOf(c.year, 6);
    ASSERT_EQ(run.Resolve(sc, white, black, &tags, std::to_string(c.year)), -1) << sc.Output();
    EXPECT_EQ(white, c.nameAfter) << sc.Output();
    const std::string line = ResolvedLine(sc.Output());
    EXPECT_EQ(line.substr(23, 4), c.rating);
    EXPECT_EQ(sc.Output().find("REJECT") != std::string::npos, c.asked) << sc.Output();
    if (!c.certainty.empty()) {
        EXPECT_EQ(line.substr(70, 2), c.certainty);
    }
}

} // namespace

// The guard takes the namesake out; what is left of the list is no evidence
// that the player is in it, and the name stays as written, unasked.
TEST(Evidence, AnExclusionNeverPromotesTheRest) {
    const EvidenceCase cases[] = {
        {"Botvinnik of 1937: the young one out, Bolotinsky has no birth year", "Botvinnik, Michael",
         1937, 0, "Botvinnik, Michael", "    ", false, ""},
        {"the young Botvinnik's exact name, two years after his birth", "Botvinnik, Mikhail", 1985,
         0, "Botvinnik, Mikhail", "    ", false, ""},
        {"Fischer born 1960 for a game of 1970", "Fischer, Robert J", 1970, 0, "Fischer, Robert J",
         "    ", false, ""},
        {"the same Fischer for a game of 1990", "Fischer, Robert J", 1990, 0, "Fischer, Robert J",
         "1900", false, "10"},
    };
    for (const EvidenceCase& c : cases)
        CheckEvidenceCase(c);
}

// Before FIDE's first list no FIDE rating is written, and a name is corrected
// only to an exact name with a fitting birth year, without a question.
TEST(Evidence, GamesBeforeTheFirstListAreCorrectedOnlyToAnExactName) {
    const EvidenceCase cases[] = {
        {"Lopez of 1547 is not Lopez, Ruben Omar", "Lopez, Ruy", 1547, 0, "Lopez, Ruy", "    ",
         false, ""},
        {"Paulsen of 1860 is not Paulsen, Lorenz", "Paulsen, Louis", 1860, 0, "Paulsen, Louis",
         "    ", false, ""},
        {"Tal spelled exactly, born 1936: the name stands, no rating", "Tal, Mikhail", 1960, 0,
         "Tal, Mikhail", "    ", false, "10"},
        {"Tal as an initial is left as written", "Tal, M", 1960, 0, "Tal, M", "    ", false, ""},
        {"Karpov A of 1970", "Karpov A", 1970, 0, "Karpov A", "    ", false, ""},
    };
    for (const EvidenceCase& c : cases)
        CheckEvidenceCase(c);
}

// An initial or a shortened given name is taken when it starts the given
// names of one player of the surname only, whose rating fits the game's Elo
// and whose federation fits the one the game writes; its certainty says so.
// A federation that does not fit is never taken without a question; long
// before the list, neither is an initial.
TEST(Evidence, ShortNamesAreTakenOnEvidence) {
    const EvidenceCase cases[] = {
        {"an initial, the Elo fitting", "Carlsen,M", 2024, 2830, "Carlsen, Magnus", "2833", false,
         "9E"},
        {"two letters", "Nakamura,Hi", 2024, 2790, "Nakamura, Hikaru", "2802", false, "9E"},
        {"one Vovk of the two", "Vovk,Or", 2024, 2470, "Vovk, Orest", "2480", false, "9E"},
        {"three letters", "Jovic,Ste", 2024, 2440, "Jovic, Stevan", "2450", false, "9E"},
        {"the federation fitting", "Carlsen,M NOR", 2024, 2830, "Carlsen, Magnus", "2833", false,
         "9E"},
        {"another federation: asked", "Carlsen,M SWE", 2024, 2830, "Carlsen,M SWE", "    ", true,
         ""},
        {"an Elo far from the rating: asked", "Carlsen,M", 2024, 2100, "Carlsen,M", "    ", true,
         ""},
        {"a game long before the list: the rating tells nothing", "Karpov A", 1975, 2350,
         "Karpov A", "    ", true, ""},
        {"an Elo of 2705 and a line without a title: left as written", "Karpov A", 1975, 2705,
         "Karpov A", "    ", false, ""},
    };
    for (const EvidenceCase& c : cases)
        CheckEvidenceCase(c);
}

// Players the list does not hold keep their names: a second surname read as
// a given name, given names that disagree, one text for several players.
// Without the game's Elo nothing but the spelling speaks for the one player
// an initial fits, who may be another of the surname that the list lacks: he
// is asked about when his birth year fits the game, else left as written.
TEST(Evidence, ShortNamesWithoutTheGamesEloAreNeverTakenUnasked) {
    const EvidenceCase cases[] = {
        {"an initial, the line's birth year fitting: asked", "Carlsen,M", 2024, 0, "Carlsen,M",
         "    ", true, ""},
        {"an initial as old books write it", "Carlsen M.", 2015, 0, "Carlsen M.", "    ", true, ""},
        {"two letters", "Nakamura,Hi", 2024, 0, "Nakamura,Hi", "    ", true, ""},
        {"a line without birth year: left as written", "Bolotinsky,M", 2024, 0, "Bolotinsky,M",
         "    ", false, ""},
        {"the given name written out is still taken", "Carlsen, Magnus", 2024, 0, "Carlsen, Magnus",
         "2833", false, "10"},
    };
    for (const EvidenceCase& c : cases)
        CheckEvidenceCase(c);
}

// A menu that offers only players of other surnames, none of whom has a
// birth year or a rating that speaks for him, is not shown: the name stays
// as written, unrated.
TEST(Evidence, NoMenuOffersOnlyStrangersWithoutEvidence) {
    const std::vector<Player> strangers = {
        {"Gong, Noah 1995", 1, 0}, {"Gundersen, Ola 1668", 2, 0}, {"Grasmo, Oystein 1911", 3, 0}};
    struct Case {
        const char* what;
        std::string name;
        int elo;
        bool asked;
    };
    const Case cases[] = {
        {"no Elo, no birth years", "Gonzalez,O", 0, false},
        {"an Elo that fits one of them", "Gonzalez,O", 1900, true},
        {"a surname that starts like one of theirs", "Grasmussen,O", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdentityRun run(strangers);
        run.consider = 1; // every scored name is worth a menu
        ScriptedConsole sc(c.asked ? "\n" : "");
        std::string white = c.name, black = "Nobody, Here";
        GameIdentityTags tags = Tags(0, 99, 2024);
        tags.whiteElo = c.elo;
        ASSERT_EQ(run.Resolve(sc, white, black, &tags, "2024"), -1) << sc.Output();
        EXPECT_EQ(sc.Output().find("REJECT") != std::string::npos, c.asked) << sc.Output();
        EXPECT_EQ(white, c.name);
        EXPECT_EQ(ResolvedLine(sc.Output()).substr(23, 4), "    ");
    }
}

TEST(Evidence, SpellingAloneNeverTakesADoubtfulLine) {
    const EvidenceCase cases[] = {
        {"given names that disagree", "Martin Gonzalez, Lucas", 2024, 2210,
         "Martin Gonzalez, Lucas", "    ", true, ""},
        {"a second surname as a given name, the Elo far", "Reinoso Andre", 2024, 1650,
         "Reinoso Andre", "    ", true, ""},
        {"a second surname as a given name, no Elo", "Reinoso Andre", 2024, 0, "Reinoso Andre",
         "    ", true, ""},
        {"nor the Elo fitting", "Reinoso Andre", 2024, 2150, "Reinoso Andre", "    ", true, ""},
        {"a given name written out is the same as itself", "Reinoso, Andres", 2024, 0,
         "Reinoso, Andres", "2150", false, "10"},
        {"eight players of one text", "Szabo, Laszlo", 2020, 0, "Szabo, Laszlo", "    ", true, ""},
        {"a line without birth year for a game long before the list", "Bolotinsky, Michael", 2010,
         0, "Bolotinsky, Michael", "    ", true, ""},
        {"the same line for a game of the list's years", "Bolotinsky, Michael", 2020, 0,
         "Bolotinsky, Michael", "2175", false, "10"},
        {"a namesake whose name FIDE writes with a middle initial", "Short, Nigel", 2002, 0,
         "Short, Nigel", "    ", true, ""},
        {"the name with the initial is his alone", "Short, Nigel D", 2002, 0, "Short, Nigel D",
         "2621", false, "10"},
        {"before the first list the namesakes leave the name unrated", "Short, Nigel", 1970, 0,
         "Short, Nigel", "    ", false, ""},
    };
    for (const EvidenceCase& c : cases)
        CheckEvidenceCase(c);
}

// Of namesakes the spelling cannot tell apart, the one rated as the game
// says is taken, at the spelling's certainty, and not learned; where several
// or none are, the user is asked.
TEST(Evidence, OfNamesakesTheOneTheGamesEloFitsIsTaken) {
    const EvidenceCase cases[] = {
        {"the Elo of the one with the middle initial", "Short, Nigel", 2024, 2600, "Short, Nigel D",
         "2621", false, "10"},
        {"the Elo of the one without", "Short, Nigel", 2024, 2150, "Short, Nigel", "2148", false,
         "10"},
        {"an Elo between them", "Short, Nigel", 2024, 2390, "Short, Nigel", "    ", true, ""},
        {"an Elo of long ago tells nothing", "Short, Nigel", 2002, 2600, "Short, Nigel", "    ",
         true, ""},
        {"three of eight Szabo lines fit", "Szabo, Laszlo", 2024, 1745, "Szabo, Laszlo", "    ",
         true, ""},
        {"one of eight Szabo lines fits", "Szabo, Laszlo", 2025, 1700, "Szabo, Laszlo", "1745",
         false, "10"},
    };
    for (const EvidenceCase& c : cases)
        CheckEvidenceCase(c);
}

// With a rating history, a short name's line is held against the rating of
// the game's month: within the base alone, and for a game long before the
// list too.
TEST(Evidence, AShortNameIsHeldAgainstTheRatingOfTheGamesMonth) {
    const RatingTable table =
        ReadRatingBytes(";fide-list 2025-02\n"
                        ";fide-history 2010-01..2025-02\n"
                        ";elo 1503014 2010-01:2810 2020-01:2862 2025-02:2833\n"
                        "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990\n"
                        "Smyslov, Vasily 1900 ;fide 4100999 RUS GM 1921\n")
            .table;
    const EvidenceCase cases[] = {
        {"2010: the rating then fits", "Carlsen,M", 2010, 2800, "Carlsen, Magnus", "2810", false,
         "9E"},
        {"2020: the rating then is far", "Carlsen,M", 2020, 2680, "Carlsen,M", "    ", true, ""},
        {"2020: the rating then fits", "Carlsen,M", 2020, 2850, "Carlsen, Magnus", "2862", false,
         "9E"},
    };
    for (const EvidenceCase& c : cases)
        CheckEvidenceCase(c, table);
}

// The game's Elo speaks against the exact name's line: a player rated 2560
// at eight, or one rated 1214 points below what he was rated 47 years before
// (a veteran's rating falls a few points a year). Asked, Enter rejecting.
TEST(Evidence, AnExactNameIsNotTakenAgainstTheGamesElo) {
    const EvidenceCase cases[] = {
        {"2560 at eight", "Kotov, Alexander", 2014, 2560, "Kotov, Alexander", "    ", true, ""},
        {"2000 at eight", "Kotov, Alexander", 2014, 2000, "Kotov, Alexander", "2300", false, "10"},
        {"rated 2642 in 1978, 1428 now", "Polugaevsky, Lev", 1978, 2642, "Polugaevsky, Lev", "    ",
         true, ""},
        {"rated 1500 in 1978, 1428 now", "Polugaevsky, Lev", 1978, 1500, "Polugaevsky, Lev", "1428",
         false, "10"},
    };
    for (const EvidenceCase& c : cases)
        CheckEvidenceCase(c);
}

// The namesakes of one text are shown each with who the player is, and the
// players whose names add an initial to it after them.
TEST(Evidence, TheMenuOfOneTextShowsEachPlayersIdentity) {
    IdentityRun run(HistoricalNamesakes());
    ScriptedConsole sc("2\n");
    std::string white = "Szabo Laszlo", black = "Smyslov, V";
    const GameIdentityTags tags = Tags(0, 4100999, 2020);
    ASSERT_EQ(run.Resolve(sc, white, black, &tags), -1) << sc.Output();
    EXPECT_NE(sc.Output().find("   0 REJECT (default)\n"
                               "   1 Szabo, Laszlo 2390  HUN IM 1955\n"
                               "   2 Szabo, Laszlo 2310  HUN FM 1961\n"
                               "   3 Szabo, Laszlo 2240  HUN - 1968\n"),
              std::string::npos)
        << sc.Output();
    EXPECT_EQ(white, "Szabo, Laszlo");
    EXPECT_EQ(ResolvedLine(sc.Output()).substr(23, 4), "2310");

    ScriptedConsole shorter("2\n");
    white = "Short, Nigel";
    black = "Smyslov, V";
    ASSERT_EQ(run.Resolve(shorter, white, black, &tags), -1) << shorter.Output();
    EXPECT_NE(shorter.Output().find("   0 REJECT (default)\n"
                                    "   1 Short, Nigel 2148    ENG IM 1966\n"
                                    "   2 Short, Nigel D 2621  ENG GM 1965\n"),
              std::string::npos)
        << shorter.Output();
    EXPECT_EQ(white, "Short, Nigel D");
    EXPECT_EQ(ResolvedLine(shorter.Output()).substr(23, 4), "2621");
}

// Taking players out never makes a name more certain: with the birth years
// known, every name is shown with a certainty no higher than the same name
// gets when no player can be too young for the game.
TEST(Evidence, AnExclusionNeverRaisesACertainty) {
    std::mt19937 random(20250104);
    const char* const surnames[] = {"Karov", "Karpov", "Kasparov", "Tal", "Talov", "Smyslov"};
    const char* const givens[] = {"Anatoly", "Alexander", "Mikhail", "Michael", "Vasily", "Anna"};
    std::vector<Player> players;
    int rating = 2700;
    for (uint64_t id = 1; players.size() < 40; ++id) {
        const std::string name = std::string(surnames[random() % std::size(surnames)]) + ", " +
                                 givens[random() % std::size(givens)];
        const int born = random() % 5 == 0 ? 0 : 1900 + static_cast<int>(random() % 110);
        players.push_back({name + " " + std::to_string(rating -= 7), id, born});
    }
    std::vector<Player> undated = players;
    for (Player& p : undated)
        p.birthYear = 0;
    for (int game = 0; game < 300; ++game) {
        std::string name = std::string(surnames[random() % std::size(surnames)]);
        switch (random() % 3) {
        case 0:
            name += ", " + std::string(givens[random() % std::size(givens)]);
            break;
        case 1:
            name += std::string(",") + givens[random() % std::size(givens)][0];
            break;
        default:
            break;
        }
        GameIdentityTags tags = Tags(0, 0, 1930 + static_cast<int>(random() % 95));
        tags.whiteElo = random() % 2 == 0 ? 0 : 2300 + static_cast<int>(random() % 400);
        SCOPED_TRACE(name + " in " + std::to_string(tags.year));
        auto certaintyShown = [&](const std::vector<Player>& list) {
            IdentityRun run(list);
            run.consider = 11; // nobody is asked
            ScriptedConsole sc;
            std::string white = name, black = "Nobody, Here";
            EXPECT_EQ(run.Resolve(sc, white, black, &tags), -1);
            return std::stoi(ResolvedLine(sc.Output()).substr(70, 2));
        };
        EXPECT_LE(certaintyShown(players), certaintyShown(undated));
    }
}

// A decision made before still names the player of an old game, but the
// list's rating is no rating of his in those years.
TEST(Evidence, ALearnedDecisionGivesNoRatingBeforeTheFirstList) {
    for (int year : {1960, 1975}) {
        SCOPED_TRACE(year);
        IdentityRun run(HistoricalNamesakes());
        AddLearned(run.learn, "Tal M", "Tal, Mikhail 2300", 1, 9);
        ScriptedConsole sc;
        std::string white = "Tal M", black = "Smyslov, V";
        const GameIdentityTags tags = Tags(0, 4100999, year);
        ASSERT_EQ(run.Resolve(sc, white, black, &tags, std::to_string(year)), -1);
        EXPECT_EQ(white, "Tal, Mikhail");
        const std::string line = ResolvedLine(sc.Output());
        EXPECT_EQ(line.substr(23, 4), year < 1971 ? "    " : "2300");
        EXPECT_EQ(line.substr(49, 4), year < 1971 ? "    " : "1900");
    }
}
