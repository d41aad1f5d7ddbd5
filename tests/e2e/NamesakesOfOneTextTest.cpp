// Whole runs with two rating lines of one text ("Smith, John 2200") that only
// their identities tell apart: the line the user picks at the menu is the
// one every file names, its FIDE ID in the games, the learning file and the
// journal, also for the games decided later by the learned answer and for
// the refresh of the learning file.
#include <gtest/gtest.h>

#include <string>

#include "RunProgram.h"
#include "WholeRunSupport.h"

namespace {

const std::string Ratings = ReadFixture("e2e/namesakes_one_text_ratings.txt");

// The FIDE ID of the player the menu shows under number choice, found by the
// federation the menu shows beside him.
std::string IdShownAt(const std::string& transcript, int choice) {
    const std::string start = "   " + std::to_string(choice) + " Smith, John 2200  ";
    const size_t at = transcript.find(start);
    if (at == std::string::npos)
        return "no such menu line";
    const std::string federation = transcript.substr(at + start.size(), 3);
    return federation == "USA" ? "10000111" : federation == "ENG" ? "10000222" : federation;
}

struct PickedRun {
    RunOutcome run;
    std::string games, learned, id;
};

// A whole run of the two games of "Smith, J" whose one menu is answered
// with choice; the second game is decided by the answer learned.
PickedRun RunPicking(const TempFolder& folder, int choice) {
    RunRec rec = TestSettings();
    rec.ConsiderLevel = 0; // the namesakes tie: certainty 0 is asked about
    PrepareFolder(folder, rec, "namesakes_one_text_games.pgn", "");
    folder.Write("RateAll.txt", Ratings);
    const std::string input = "\n\n\n" + std::to_string(choice) + "\n\n";
    PickedRun picked;
    picked.run = RunCadmelon(folder, input);
    picked.games = folder.Read("TrialOut.txt");
    picked.learned = folder.Read("RateAll.lrn");
    picked.id = IdShownAt(picked.run.transcript, choice);
    return picked;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(NamesakesOfOneText, EveryFileNamesTheLinePickedAtTheMenu) {
    for (int choice : {1, 2}) {
        SCOPED_TRACE(choice);
        TempFolder folder;
        const PickedRun picked = RunPicking(folder, choice);
        EXPECT_EQ(picked.run.exitCode, 0);
        ASSERT_TRUE(picked.id == "10000111" || picked.id == "10000222") << picked.run.transcript;
        EXPECT_EQ(folder.Read("RateAll.txt"), Ratings);
        // One menu: the second game takes the answer learned.
        EXPECT_EQ(Count(picked.run.transcript, "     Smith, J "), 1u) << picked.run.transcript;
        EXPECT_EQ(Count(picked.games, "FideId \"" + picked.id + "\"]"), 2u) << picked.games;
        EXPECT_EQ(picked.learned, CrLf({"1 0 [Smith J] [Smith, John 2200] fide " + picked.id}));
        EXPECT_FALSE(folder.Exists("RateAll.lrn-journal"));
    }
}

// The refresh follows the ID kept with the answer to its player's new
// rating, not to the namesake's.
TEST(NamesakesOfOneText, TheRefreshGivesThePickedPlayerHisOwnRating) {
    for (int choice : {1, 2}) {
        SCOPED_TRACE(choice);
        TempFolder folder;
        const PickedRun picked = RunPicking(folder, choice);
        ASSERT_EQ(picked.run.exitCode, 0);
        RunRec rec = TestSettings();
        rec.Process = 2;
        folder.Write("Cadmelon.INI", SettingsFileFor(rec));
        const std::string nextMonth = ReadFixture("e2e/namesakes_one_text_next_month.txt");
        folder.Write("RateAll.txt", nextMonth);
        const RunOutcome refresh = RunCadmelon(folder, "\n\n");
        EXPECT_EQ(refresh.exitCode, 0);
        const std::string rating = picked.id == "10000111" ? "2210" : "2190";
        EXPECT_EQ(folder.Read("RateAll.lrn"),
                  CrLf({"1 0 [Smith J] [Smith, John " + rating + "] fide " + picked.id}));
        EXPECT_EQ(folder.Read("RateAll.txt"), nextMonth);
    }
}

// A decision of the learning file names its player by the ID kept with it,
// whichever of the namesakes' lines comes first.
TEST(NamesakesOfOneText, ALearnedDecisionNamesThePlayerOfItsId) {
    for (const std::string id : {"10000111", "10000222"}) {
        SCOPED_TRACE(id);
        TempFolder folder;
        const std::string learned = CrLf({"3 8 [Smith J] [Smith, John 2200] fide " + id});
        PrepareFolder(folder, TestSettings(), "namesakes_one_text_games.pgn", learned);
        folder.Write("RateAll.txt", Ratings);
        const RunOutcome run = RunCadmelon(folder, "\n\n\n\n");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.transcript.find("REJECT"), std::string::npos) << run.transcript;
        const std::string games = folder.Read("TrialOut.txt");
        EXPECT_EQ(Count(games, "FideId \"" + id + "\"]"), 2u) << games;
        EXPECT_EQ(folder.Read("RateAll.lrn"), learned);
        EXPECT_EQ(folder.Read("RateAll.txt"), Ratings);
    }
}
