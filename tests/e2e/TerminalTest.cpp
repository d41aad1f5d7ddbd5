// A whole run of the first kind on the shipped sample folder, in a real
// pseudo-terminal: every prompt is on screen before the program waits, the
// terminal gets its title, the help clears the screen, beeps arrive, and the
// run ends with its closing prompt.
#include <gtest/gtest.h>

#include "RunProgram.h"
#include "Terminal.h"

namespace {

// Waits for a prompt, checks that the program then waits for an answer, and types it.
void Answer(TerminalRun& run, const std::string& prompt, const std::string& answer) {
    SCOPED_TRACE(prompt);
    ASSERT_TRUE(WaitFor(run, prompt)) << run.seen.substr(run.mark);
    EXPECT_TRUE(StaysQuiet(run, 150)) << "output after the prompt " << prompt;
    TypeLine(run, answer);
}

} // namespace

TEST(TerminalRun, WholeSampleRunShowsEveryPromptBeforeWaiting) {
    TempFolder folder;
    CopySample(folder);
    TerminalRun run;
    ASSERT_TRUE(StartInTerminal(run, folder.path));

    ASSERT_TRUE(WaitFor(run, "\033]0;"));
    ASSERT_TRUE(WaitFor(run, "cadmelon\007"));
    // A lone "?" beeps, notes the usual help entry, then shows the help on a cleared screen.
    Answer(run, "Change item number? > ", "?");
    ASSERT_TRUE(WaitFor(run, "\a"));
    Answer(run, " Press Enter to continue... ", "");
    ASSERT_TRUE(WaitFor(run, "\033[2J"));
    ASSERT_TRUE(WaitFor(run, " Cadmelon has three types of runs:"));
    Answer(run, " Press Enter to continue... ", "");
    Answer(run, " Press Enter to continue... ", "");
    Answer(run, "Change item number? > ", "");

    Answer(run, " Enter G to Go (or GN), else press Enter > ", "g");
    // The misspelt name is asked about; the first candidate is taken.
    ASSERT_TRUE(WaitFor(run, "     Castelano, Rosa 8"));
    Answer(run, " > ", "1");
    // The name that matches nothing well enough is rejected in its menu.
    ASSERT_TRUE(WaitFor(run, "     Nobody, Known 2"));
    Answer(run, " > ", "0");
    ASSERT_TRUE(WaitFor(run, " Could not parse game number 4"));
    ASSERT_TRUE(WaitFor(run, " 4 games written to TrialOut.txt"));
    Answer(run, " Done. Press enter... ", "");
    EXPECT_EQ(WaitForExit(run), 0);
    EXPECT_TRUE(folder.Exists("TrialOut.txt"));
    EXPECT_TRUE(folder.Exists("CDLog.txt"));
    EXPECT_TRUE(folder.Exists("RateAll.lrn"));
}

TEST(TerminalRun, ControlCharactersFromTheUsersFilesAreShownVisibly) {
    // A site that would retitle and clear the terminal, and a rating line
    // that would clear it, reach the screen in caret notation; the
    // program's own title and beeps stay, and the output file keeps the bytes.
    TempFolder folder;
    const std::string site = "\033]2;owned\007\033[2J";
    folder.Write("RateAll.txt", "Aldana, Marco 2712\r\nEvil\033[2J Name\177 12\r\n"
                                "Dvorak, Pavel 2580\r\n");
    folder.Write("Trial.txt", "[Site \"" + site +
                                  "\"]\r\n[Date \"2024.03.02\"]\r\n[White \"Aldana, Marco\"]\r\n"
                                  "[Black \"Dvorak, Pavel\"]\r\n[Result \"1-0\"]\r\n\r\n"
                                  "1. e4 e5 1-0\r\n");
    TerminalRun run;
    ASSERT_TRUE(StartInTerminal(run, folder.path));
    ASSERT_TRUE(WaitFor(run, "cadmelon\007"));
    Answer(run, "Change item number? > ", "");
    ASSERT_TRUE(WaitFor(run, " Bad rating: \"12\" from Line: Evil^[[2J Name^? 12"));
    Answer(run, " Enter G to Go (or GN), else press Enter > ", "g");
    ASSERT_TRUE(WaitFor(run, "^[]2;owned^G"));
    Answer(run, " Done. Press enter... ", "");
    EXPECT_EQ(WaitForExit(run), 0);
    EXPECT_EQ(run.seen.find("\033]2;owned"), std::string::npos);
    EXPECT_EQ(run.seen.find("\033[2J"), std::string::npos);
    EXPECT_NE(folder.Read("TrialOut.txt").find(site), std::string::npos);
    EXPECT_NE(folder.Read("CDLog.txt").find(site.substr(0, 10)), std::string::npos);
}
