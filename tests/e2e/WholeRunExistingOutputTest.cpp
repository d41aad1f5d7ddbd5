// A whole run of the first kind whose output file exists already: the user
// appends to it, overwrites it, or cancels, and a cancel leaves the output
// and the learning file as they were.
#include <gtest/gtest.h>

#include <string>

#include "RunProgram.h"
#include "WholeRunSupport.h"

namespace {

const std::string OldOutput = "old game\r\n";
// Written with LF alone, so that a rewrite would show.
const std::string OldLearnFile = "1 3 [Nobody Known] []\n";

const std::string GameWritten =
    "\r\n" + CrLf({"[White \"Kasparov, Garry\"]", "[Black \"Smith, J.\"]", "[Result \"1-0\"]",
                   "[WhiteElo \"2851\"]", "", "1. e4 1-0"});

struct ExistingCase {
    const char* answer;
    std::string output;
    std::string summary; // empty after a cancel
    std::string learnFile;
};

const std::string LearnedAndOld =
    CrLf({"0 9 [Kasparov Garri] [Kasparov, Garry 2851]", "1 3 [Nobody Known] []"});

const ExistingCase ExistingCases[] = {
    {"a", OldOutput + GameWritten, "\n 1 games appended to TrialOut.txt\n", LearnedAndOld},
    {"o", GameWritten, "\n 1 games written to TrialOut.txt\n", LearnedAndOld},
    {"c", OldOutput, "", OldLearnFile},
    {"x", OldOutput, "", OldLearnFile},
};

} // namespace

TEST(WholeRunExistingOutput, AppendsOverwritesOrCancels) {
    const std::string before =
        GameLine({' ', "Kasparov, Garri", "", '<', "Smith, J.", "", " ", " ", -1, -1});
    const std::string after =
        GameLine({'*', "Kasparov, Garry", "2851", '<', "Smith, J.", "", " ", " ", 9, 0});
    for (const ExistingCase& c : ExistingCases) {
        SCOPED_TRACE(c.answer);
        TempFolder folder;
        RunRec rec = TestSettings();
        PrepareFolder(folder, rec, "one_game.pgn", OldLearnFile);
        folder.Write("TrialOut.txt", OldOutput);
        RunOutcome run = RunCadmelon(folder, std::string("\nG\n") + c.answer + "\n\n");
        EXPECT_EQ(run.exitCode, 0);

        const bool cancelled = c.summary.empty();
        EXPECT_EQ(TextFrom(run.transcript, "\n Reading ratings"),
                  ReadingText(1) + before + "\n" + after + "\n" +
                      ExistingFileQuestion("TrialOut.txt") + c.summary +
                      (cancelled ? "" : "\n updating Learning file...\n") +
                      "\n Log file: CDLog.txt created\n"
                      "\n Done. Press enter... ");
        EXPECT_EQ(folder.Read("TrialOut.txt"), c.output);
        EXPECT_EQ(folder.Read("RateAll.lrn"), c.learnFile);
        EXPECT_EQ(folder.Read("CDLog.txt"), LogHeader(1, 2, 9) + LogGame(before, after));
        rec.RunCount = 21;
        EXPECT_EQ(folder.Read("Cadmelon.INI"), SettingsFileFor(rec));
    }
}
