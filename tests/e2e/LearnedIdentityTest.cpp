// Whole runs with a rating file that carries FIDE identities: the decisions a
// run learns keep their players' IDs in the learning file, and a refresh run
// follows each ID to the player's line in the next month's list, also when
// the player was renamed.
#include <gtest/gtest.h>

#include <string>

#include "RunProgram.h"
#include "WholeRunSupport.h"

namespace {

// The learning file before the refresh: three decisions with IDs, one
// without.
const std::string LearnedWithIds = CrLf({
    "4 9 [Kasparov G] [Kasparov, Garry 2851] fide 9100001",
    "2 5 [Smith J] [Smith, John 2200]",
    "3 7 [Smith Ja] [Smith, Jane 2100] fide 9100007",
    "1 6 [Smithson P] [Smithson, Paul 1900] fide 9100008",
});

// The console from the reading of the ratings to the end of a refresh.
std::string RefreshText(const std::string& ratingsRead, const std::string& unmatched) {
    return "\n Reading ratings...\n" + ratingsRead + "\n RateAll.lrn backed up to RateAll.bak\n" +
           unmatched +
           "\n 4 updated records written to RateAll.lrn\n"
           "\n Done. Press enter... ";
}

} // namespace

TEST(RefreshRunWithIdentities, FollowsEachIdToThePlayersLineAcrossARename) {
    TempFolder folder;
    PrepareFolder(folder, RefreshSettings(), "one_game.pgn", LearnedWithIds);
    folder.Write("RateAll.txt", ReadFixture("e2e/ratings_next_month.txt"));
    RunOutcome run = RunCadmelon(folder, "\n\n");
    EXPECT_EQ(run.exitCode, 0);

    // Smithson, Paul left the list: the line of that name now belongs to a
    // player of another ID, so the entry is not refreshed.
    EXPECT_EQ(TextFrom(run.transcript, "\n Reading ratings"),
              RefreshText("\n 4 rated players read\n",
                          "\n unmatched .LRN items\n\n"
                          "                     Smithson P  Smithson, Paul 1900\n"));
    EXPECT_EQ(folder.Read("RateAll.bak"), LearnedWithIds);
    EXPECT_EQ(folder.Read("RateAll.lrn"),
              CrLf({
                  "4 9 [Kasparov G] [Kasparov, Garry 2812] fide 9100001",
                  "2 5 [Smith J] [Smith, John 2210]",
                  "3 7 [Smith Ja] [Smith-Jones, Jane 2110] fide 9100007",
                  "1 6 [Smithson P] [Smithson, Paul 1900] fide 9100008",
              }));
}

TEST(RefreshRunWithIdentities, AgainstAListWithoutIdentitiesMatchesLinesAndKeepsTheIds) {
    TempFolder folder;
    PrepareFolder(folder, RefreshSettings(), "one_game.pgn", LearnedWithIds);
    RunOutcome run = RunCadmelon(folder, "\n\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(TextFrom(run.transcript, "\n Reading ratings"),
              RefreshText(" Bad rating: \"22x0\" from Line: Oddline 22x0\n"
                          "\n 7 rated players read\n",
                          ""));
    EXPECT_EQ(folder.Read("RateAll.lrn"), LearnedWithIds);
}

TEST(WholeRunWithIdentities, KeepsTheIdsOfTheDecisionsItLearns) {
    TempFolder folder;
    PrepareFolder(folder, TestSettings(), "kind_one_games.pgn",
                  ReadFixture("e2e/kind_one_learned.lrn"));
    folder.Write("RateAll.txt", ReadFixture("e2e/ratings_with_ids.txt"));
    // Enter at the menu, at the go prompt and at the explanations, candidate
    // 1 for "Kasparov, G", enter at the end.
    RunOutcome run = RunCadmelon(folder, "\n\n\n1\n\n");
    EXPECT_EQ(run.exitCode, 0);
    // The automatic match of certainty 9 and the answer at the menu keep the
    // ID of their line; the entries of the file stay as they were written.
    // "Smith, J." of the 1994 game cannot be Smith, Jane, born in 1990;
    // Smith, John, on a line without identity, has nothing of his own to
    // show he is the player, so the name stays as written, unlearned.
    EXPECT_EQ(folder.Read("RateAll.lrn"),
              CrLf({
                  "2 9 [Kasparov Garri] [Kasparov, Garry 2851] fide 9100001",
                  "0 7 [Kasparov G] [Kasparov, Garry 2851] fide 9100001",
                  "4 6 [Petrosian T] [Petrosian, Tigran 2600]",
                  "1 2 [Nobody Known] []",
                  "0 5 [Fischer] [Fischer, Robert 2785]",
              }));
    EXPECT_FALSE(folder.Exists("RateAll.lrn-journal"));
}

// A learning file with IDs used with a rating file without identities: the
// run goes exactly as with the same file without IDs.
TEST(WholeRunWithIdentities, ALearningFileWithIdsServesARatingFileWithoutThem) {
    struct Outcome {
        RunOutcome run;
        std::string games;
        std::string log;
        std::string learned;
    };
    auto runWith = [](const std::string& learned) {
        TempFolder folder;
        PrepareFolder(folder, TestSettings(), "kind_one_games.pgn", learned);
        Outcome outcome{RunCadmelon(folder, "\n\n\n1\n\n"), folder.Read("TrialOut.txt"),
                        folder.Read("CDLog.txt"), folder.Read("RateAll.lrn")};
        return outcome;
    };
    const Outcome plain = runWith(CrLf({"3 9 [Kasparov Garri] [Kasparov, Garry 2851]",
                                        "3 6 [Petrosian T] [Petrosian, Tigran 2600]"}));
    const Outcome withIds =
        runWith(CrLf({"3 9 [Kasparov Garri] [Kasparov, Garry 2851] fide 9100001",
                      "3 6 [Petrosian T] [Petrosian, Tigran 2600] fide 9100005"}));
    EXPECT_EQ(withIds.run.exitCode, plain.run.exitCode);
    EXPECT_EQ(withIds.run.transcript, plain.run.transcript);
    EXPECT_EQ(withIds.games, plain.games);
    EXPECT_EQ(withIds.log, plain.log);
    // The rewritten file keeps the IDs it read.
    EXPECT_NE(withIds.learned.find("[Kasparov Garri] [Kasparov, Garry 2851] fide 9100001\r\n"),
              std::string::npos);
    EXPECT_NE(withIds.learned.find("[Petrosian T] [Petrosian, Tigran 2600] fide 9100005\r\n"),
              std::string::npos);
    EXPECT_EQ(plain.learned.find(" fide "), std::string::npos);
}
