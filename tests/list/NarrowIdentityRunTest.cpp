// The list narrowed to a collection, with identities, decides the games as the
// whole list does: the main program, run on either file with the same
// answers, shows the same menus and writes the same games, log and learning
// file. The collection spans 1900 to 2025, so that the birth years leave out
// ever fewer players; some names carry a federation after them, some games
// name a player by another player's FIDE ID.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ListTestSupport.h"
#include "RunProgram.h"

namespace {

const std::string FideData = CADMELON_FIDE_DATA;

struct Listed {
    std::string surname;
    std::string given;
    std::string fideId;
};

// The players of a rating file with identities, in its order.
std::vector<Listed> ListedPlayers(const std::string& file) {
    std::vector<Listed> players;
    std::istringstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t fide = line.find(" ;fide ");
        if (fide == std::string::npos)
            continue;
        const std::string name = line.substr(0, line.rfind(' ', fide - 1));
        const size_t comma = name.find(", ");
        Listed player;
        player.surname = name.substr(0, comma);
        player.given = comma == std::string::npos ? "" : name.substr(comma + 2);
        const size_t id = fide + 7;
        player.fideId = line.substr(id, line.find(' ', id) - id);
        players.push_back(player);
    }
    return players;
}

struct Random {
    uint64_t state;
};

size_t Below(Random& rng, size_t n) {
    rng.state = rng.state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<size_t>((rng.state >> 33) % n);
}

// One player written as collections write them.
std::string WrittenName(const Listed& p, Random& rng) {
    const std::string first = p.given.substr(0, p.given.find(' '));
    switch (Below(rng, 6)) {
    case 0:
        return p.given.empty() ? p.surname : p.surname + ", " + p.given;
    case 1:
        return p.surname + "," + first.substr(0, 1);
    case 2:
        return first + " " + p.surname;
    case 3:
        return p.surname;
    case 4:
        return p.surname + ", " + first + "x";
    default:
        return p.surname + " " + first;
    }
}

std::string Collection(const std::vector<Listed>& players, int games, uint64_t seed) {
    Random rng{seed};
    std::string text;
    for (int g = 0; g < games; ++g) {
        const size_t year = 1900 + Below(rng, 126);
        text += "[Event \"Open\"]\r\n[Site \"Oslo\"]\r\n[Date \"" + std::to_string(year) +
                ".03.01\"]\r\n";
        std::string ids;
        for (const char* side : {"White", "Black"}) {
            const Listed& p = players[Below(rng, players.size())];
            std::string name = WrittenName(p, rng);
            const size_t kind = Below(rng, 8);
            if (kind == 0)
                name += " NOR";
            else if (kind == 1)
                name += " AUS";
            text += std::string("[") + side + " \"" + name + "\"]\r\n";
            if (Below(rng, 6) == 0) {
                // The player's own ID or another's: the name then spells
                // another line than the ID's.
                const Listed& other = Below(rng, 2) == 0 ? p : players[Below(rng, players.size())];
                ids += std::string("[") + side + "FideId \"" + other.fideId + "\"]\r\n";
            }
        }
        text += ids + "[Result \"1-0\"]\r\n\r\n1. e4 e5 1-0\r\n\r\n";
    }
    return text;
}

struct Outcome {
    int listExit = -1;
    RunOutcome run;
    std::string games;    // TrialOut.txt
    std::string log;      // the run's log
    std::string learning; // the learning file
};

Outcome RunOn(const std::string& collection, bool narrowed) {
    Outcome outcome;
    TempFolder folder;
    folder.Write("Trial.txt", collection);
    std::vector<std::string> args = {FideData + "/players_list.zip"};
    if (narrowed) {
        args.push_back("--games");
        args.push_back("Trial.txt");
    }
    const ListRunOutcome list = RunListBinary(folder.path, args);
    outcome.listExit = list.exitCode;
    // Every menu answered with Enter, its default.
    outcome.run = RunCadmelon(folder, std::string(3000, '\n'), 60);
    EXPECT_EQ(folder.Read("Trial.txt"), collection);
    outcome.games = folder.Read("TrialOut.txt");
    if (folder.Exists("CDLog.txt"))
        outcome.log = folder.Read("CDLog.txt");
    if (folder.Exists("RateAll.lrn"))
        outcome.learning = folder.Read("RateAll.lrn");
    return outcome;
}

// The dialogue from the first game on (the ratings read and the list's own
// summary differ), blanks squeezed, without the menus' candidate lines: the
// lines of equal scores may come in another order, as the matcher ranks them
// among fewer lines. What each menu asks, its certainty and its default stay,
// and so do the decisions.
std::string FromTheGames(const std::string& transcript) {
    const size_t from = transcript.find("Press Enter to continue... ");
    std::istringstream in(from == std::string::npos ? transcript : transcript.substr(from));
    std::string shown;
    std::string line;
    while (std::getline(in, line)) {
        const bool candidate =
            line.size() > 5 && line.compare(0, 3, "   ") == 0 && line[3] >= '1' && line[3] <= '9' &&
            (line[4] == ' ' || line[4] == '*') && line.find("(*Help)") == std::string::npos;
        if (candidate)
            continue;
        bool blank = false;
        for (char ch : line) {
            if (ch == ' ' && blank)
                continue;
            blank = ch == ' ';
            shown += ch;
        }
        shown += '\n';
    }
    return shown;
}

TEST(NarrowIdentityRun, TheNarrowedListDecidesEveryYearAsTheWholeList) {
    TempFolder listed;
    ASSERT_EQ(RunListBinary(listed.path, {FideData + "/players_list.zip"}).exitCode, 0);
    const std::vector<Listed> players = ListedPlayers(listed.Read("RateAll.txt"));
    ASSERT_GT(players.size(), 1000u);
    const std::string collection = Collection(players, 160, 5);

    const Outcome whole = RunOn(collection, false);
    const Outcome narrowed = RunOn(collection, true);
    EXPECT_EQ(whole.listExit, 0);
    EXPECT_EQ(narrowed.listExit, 0);
    EXPECT_EQ(whole.run.exitCode, 0);
    EXPECT_EQ(narrowed.run.exitCode, 0);
    EXPECT_EQ(FromTheGames(whole.run.transcript), FromTheGames(narrowed.run.transcript));
    EXPECT_EQ(whole.games, narrowed.games);
    EXPECT_EQ(whole.log, narrowed.log);
    EXPECT_EQ(whole.learning, narrowed.learning);
    // The collection met every way of deciding with identities.
    const std::string& shown = whole.run.transcript;
    EXPECT_NE(shown.find("by the name"), std::string::npos);
    EXPECT_NE(shown.find("REJECT (default)"), std::string::npos);
    EXPECT_NE(whole.games.find("[WhiteElo \""), std::string::npos);
    EXPECT_FALSE(whole.log.empty());
}

} // namespace
