// The players that the narrowing looks for are those the main program
// resolves: taken from the same tags, with the same checks, keyed alike,
// from every game of every file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RunProgram.h"
#include "list/Narrow.h"
#include "ratings/PlayerIdentity.h"

namespace {

// The tags land between Event and Result, so each tag passed in must end with its own newline.
std::string Game(const std::string& tags) {
    return "[Event \"Club\"]\n" + tags + "[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n";
}

std::string Players(const std::string& white, const std::string& black) {
    return "[White \"" + white + "\"]\n[Black \"" + black + "\"]\n";
}

// The names are the expected keys in the order they are first met, White before Black.
struct NamesCase {
    const char* what;
    std::string games;
    std::vector<std::string> names;
};

TEST(NarrowGamesTest, PlayersAreTakenAndKeyedAsTheProgramTakesThem) {
    // In the first case the fourth player keys to "Smith John" again and adds nothing, while
    // "smith_john" stays apart because keys keep their case. A missing tag, a failed Elo check or
    // a name of 36 characters drops the whole game, so the valid opponent is absent as well. An
    // empty name, or one that keys to nothing, does not drop the game: it is listed as
    // "*no_name*".
    const std::vector<NamesCase> cases = {
        {"keyed, each once",
         Game(Players("Smith,  John (ENG)", "van der Berg-Jansen, P.J.")) +
             Game(Players("smith_john", "Smith, John")),
         {"Smith John", "van der Berg Jansen P J", "smith john"}},
        {"no Black tag", Game("[White \"Carlsen, Magnus\"]\n"), {}},
        {"a White Elo tag that fails its check",
         Game(Players("Carlsen, Magnus", "Caruana, Fabiano") + "[WhiteElo \"28\"00\"]\n"),
         {}},
        {"blank Elo tags pass",
         Game(Players("Carlsen, Magnus", "Caruana, Fabiano") +
              "[WhiteElo \"\"]\n[BlackElo \"2805\"]\n"),
         {"Carlsen Magnus", "Caruana Fabiano"}},
        {"an empty name", Game(Players("", "Caruana, Fabiano")), {"*no_name*", "Caruana Fabiano"}},
        {"a name of 35 characters",
         Game(Players("Abcdefghij Klmnopqrst Uvwxyzabcd Ef", "Doe, J")),
         {"Abcdefghij Klmnopqrst Uvwxyzabcd Ef", "Doe J"}},
        {"a name of 36 characters",
         Game(Players("Abcdefghij Klmnopqrst Uvwxyzabcd Efg", "Doe, J")),
         {}},
        {"a name that keys to nothing", Game(Players("(NN)", "Doe, J")), {"*no_name*", "Doe J"}},
    };
    for (const NamesCase& c : cases) {
        TempFolder folder;
        folder.Write("games.pgn", c.games);
        std::vector<std::string> names;
        size_t games = 0;
        std::string error;
        ASSERT_TRUE(CollectPlayerNames({folder.File("games.pgn")}, names, games, error)) << c.what;
        EXPECT_EQ(names, c.names) << c.what;
    }
}

// A collection is narrowed once for all its games: a file of more games than
// the program reads at a time (it is split for the program) gives all of them.
TEST(NarrowGamesTest, EveryGameOfEveryFileIsRead) {
    TempFolder folder;
    std::string many;
    // Every game has a new White and the same Black, so a lost or repeated game shows in the
    // counts and in the positions below.
    for (int g = 1; g <= 4001; ++g)
        many += Game(Players("Player " + std::to_string(g), "Rival, A"));
    folder.Write("many.pgn", many);
    folder.Write("more.pgn", Game(Players("Last, Player", "Rival, A")));
    // A file without games adds nothing, and it must not stop the files after it.
    folder.Write("none.pgn", "no games here\n");
    std::vector<std::string> names;
    size_t games = 0;
    std::string error;
    ASSERT_TRUE(CollectPlayerNames(
        {folder.File("many.pgn"), folder.File("none.pgn"), folder.File("more.pgn")}, names, games,
        error));
    // 4001 games, none from the second file and one from the last.
    EXPECT_EQ(games, 4002u);
    // 4001 numbered players, the one shared rival and the last player. The rival takes index 1, so
    // from Player 2 on a player's number is also the index.
    ASSERT_EQ(names.size(), 4003u);
    EXPECT_EQ(names[0], "Player 1");
    EXPECT_EQ(names[1], "Rival A");
    EXPECT_EQ(names[4000], "Player 4000");
    EXPECT_EQ(names[4001], "Player 4001");
    EXPECT_EQ(names[4002], "Last Player");
}

TEST(NarrowGamesTest, AGameFileThatCannotBeOpenedIsAnError) {
    TempFolder folder;
    folder.Write("games.pgn", Game(Players("Doe, J", "Roe, K")));
    NarrowResult result;
    std::string error;
    const std::string missing = folder.File("missing.pgn");
    // The first file can be read, yet one missing file fails the whole call, and the error names
    // that file.
    EXPECT_FALSE(NarrowToGames({"Doe, J 2000"}, {}, {folder.File("games.pgn"), missing}, 16000,
                               result, error));
    EXPECT_EQ(error, missing + ": No such file or directory");
}

// The exact line of a name is the first of the lines with its key, and a
// name the list does not hold keeps nothing.
TEST(NarrowGamesTest, ExactLinesAndNamesWithoutCandidates) {
    TempFolder folder;
    folder.Write("games.pgn",
                 Game(Players("doe, j", "Qqq")) + Game(Players("Roe, Kim", "Doe, Jane")));
    // "Doe, J." and "Doe, J" have the same key, and so do the two lines of "Doe, Jane"; in both
    // pairs the line that comes first should be kept.
    const std::vector<std::string> lines = {"Roe, Kim 2300", "Doe, J. 2200", "Doe, J 2100",
                                            "Doe, Jane 2000", "Doe, Jane 1900"};
    NarrowResult result;
    std::string error;
    ASSERT_TRUE(NarrowToGames(lines, {}, {folder.File("games.pgn")}, 16000, result, error));
    EXPECT_EQ(result.gamesRead, 2u);
    EXPECT_EQ(result.names, 4u);
    // The indexes follow the order of the names, not of the list: "doe, j" gives 1 despite its
    // lower case, "Qqq" gives nothing, "Roe, Kim" gives 0 and "Doe, Jane" gives 3.
    EXPECT_EQ(result.kept, (std::vector<size_t>{1, 0, 3}));
    // A name without candidates has lost nothing to the limit, so it is not counted as cut.
    EXPECT_EQ(result.namesCut, 0u);
}

// With identities, a name spelled exactly as a line keeps the lines that add
// given names or initials to it: the program asks which of them the player
// is, and the narrowed list must ask as the whole list does. Without
// identities the exact line alone is kept, as before.
TEST(NarrowGamesTest, AnExactNameKeepsTheLinesThatAddAnInitialToIt) {
    TempFolder folder;
    folder.Write("games.pgn", Game(Players("Short, Nigel", "Roe, Kim")));
    const std::vector<std::string> lines = {"Roe, Kim 2300", "Short, Nigel D 2621",
                                            "Short, Nigel 2148", "Short, Nigella 2000",
                                            "Short, Nigel Ann 1900"};
    std::vector<PlayerIdentity> identities(lines.size());
    std::vector<uint64_t> ids;
    for (size_t i = 0; i < lines.size(); ++i) {
        identities[i].fideId = 400000 + i;
        identities[i].birthYear = 1965;
        ids.push_back(identities[i].fideId);
    }
    for (const bool withIdentities : {true, false}) {
        SCOPED_TRACE(withIdentities ? "identities" : "none");
        NarrowResult result;
        std::string error;
        ASSERT_TRUE(NarrowToGames(lines, withIdentities ? ids : std::vector<uint64_t>{},
                                  {folder.File("games.pgn")}, 16000, result, error, {},
                                  withIdentities ? identities : std::vector<PlayerIdentity>{}));
        const auto kept = [&result](size_t line) {
            return std::find(result.kept.begin(), result.kept.end(), line) != result.kept.end();
        };
        EXPECT_TRUE(kept(0));
        EXPECT_TRUE(kept(2));
        EXPECT_EQ(kept(1), withIdentities);
        EXPECT_EQ(kept(4), withIdentities);
        EXPECT_FALSE(kept(3)); // another given name, not a longer one
    }
}

// Progress comes on the calling thread, rising, up to all names.
TEST(NarrowGamesTest, ProgressRisesToAllNames) {
    std::vector<std::string> lines;
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        lines.push_back("Player" + std::to_string(i) + ", Some " + std::to_string(2800 - i));
        // The missing letter keeps every name from matching a line exactly, and the step of 7
        // takes the numbers up to 2093, far past the 299 of the last line.
        names.push_back("Playr" + std::to_string(i * 7) + " S");
    }
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::pair<size_t, size_t>> calls;
    bool elsewhere = false;
    NarrowOptions options;
    // 300 lines make four blocks of 64 and one of 44, more blocks than the three workers.
    options.blockLines = 64;
    options.workers = 3;
    NarrowResult result;
    NarrowToNames(lines, names, 16000, options, result, [&](size_t done, size_t total) {
        // The flag stays set after one call from another thread. The vector is filled without a
        // lock, which relies on the calls coming from the calling thread only.
        elsewhere |= std::this_thread::get_id() != caller;
        calls.emplace_back(done, total);
    });
    EXPECT_FALSE(elsewhere);
    // Two calls at least, so that a single report at the end would not pass.
    ASSERT_GE(calls.size(), 2u);
    for (size_t c = 0; c < calls.size(); ++c) {
        EXPECT_EQ(calls[c].second, names.size());
        EXPECT_LE(calls[c].first, names.size());
        if (c > 0) {
            // A count may repeat between calls but must not fall.
            EXPECT_GE(calls[c].first, calls[c - 1].first);
        }
    }
    EXPECT_EQ(calls.back().first, names.size());
    EXPECT_EQ(result.names, names.size());
    EXPECT_EQ(result.namesCut, 0u);
}

} // namespace
