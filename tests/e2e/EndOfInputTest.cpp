// The end of standard input at every prompt of the program. While it waits
// for an answer, an ended input ends the program as a quit does: exit code 0
// and nothing written after the prompt, no settings saved that were not
// saved before. At " Done. Press enter... " and "Press Enter to Halt..."
// the end of the input counts as Enter.
#include <gtest/gtest.h>

#include <string>

#include "RunProgram.h"
#include "SettingsFiles.h"
#include "TextChecks.h"

namespace {

// A fatal stop ends with 999, of which the exit status keeps the low byte.
constexpr int FatalExit = 999 & 0xFF;

// What a folder holds before the run.
enum class Setup {
    Empty,              // nothing at all
    Sample,             // the sample rating file and games, settings of an earlier run
    SampleWithOutput,   // the same, and an output file of an earlier run
    ThirteenGames,      // thirteen games that need no menu: the pause comes after them
    GameWithoutMoveOne, // a game that the reader rejects, then a good one
    UnendedLastGame,    // a good game, then one without a result
    TooManyGames,       // more games than the game table holds
    DamagedSettings,    // a settings file of this version that does not decode
    BadSelection,       // settings whose Selection is neither 1 nor 2
    RefreshRun,         // settings for a run of the third kind and a learning file
    NoLearningName,     // settings whose learning file name is empty
};

// What "Cadmelon.INI" holds after the run.
enum class Settings {
    AsBefore, // the file of the earlier run, byte for byte (or still none)
    Saved,    // this run's settings, saved when the menu was left
};

struct Case {
    const char* prompt;
    Setup setup;
    const char* input; // the answers before the input ends
    std::string end;   // the transcript ends with this text
    Settings settings;
    int exitCode = 0;
};

const Case Cases[] = {
    // The settings menu and its help.
    {"menu", Setup::Empty, "", "\n       Change item number? > ", Settings::AsBefore},
    {"note before the help", Setup::Empty, "?\n",
     " note: the standard Q7 Help-entry is \"h\"\n\n Press Enter to continue... ",
     Settings::AsBefore},
    {"first pause of the help", Setup::Empty, "h\n",
     "   Auto select level - generally, 9, possibly, 10\n\n Press Enter to continue... ",
     Settings::AsBefore},
    {"second pause of the help", Setup::Empty, "h\n\n",
     " Auto select can be set below 9 but then no normalization will occur.\n\n"
     " Press Enter to continue... ",
     Settings::AsBefore},
    // The item editors.
    {"kind of run", Setup::Empty, "1\n",
     "   3 Update/Refresh rating values in Learning file (.LRN)\n > ", Settings::AsBefore},
    {"kind of run asked again", Setup::Empty, "1\nx\n",
     " choice not valid\n\n   1 Normalize & assign ratings only\n"
     "   2 Normalize, assign, & separate games by ranking\n"
     "   3 Update/Refresh rating values in Learning file (.LRN)\n > ",
     Settings::AsBefore},
    {"selection", Setup::Empty, "2\n", "   2 Select only if both players matched\n > ",
     Settings::AsBefore},
    {"consider level", Setup::Empty, "3\n", "\n Consider level (0 - 10) > ", Settings::AsBefore},
    {"auto-select level", Setup::Empty, "4\n", "\n Auto Select (1 - 10) > ", Settings::AsBefore},
    {"log", Setup::Empty, "5\n", "\n Write log file? y/n > ", Settings::AsBefore},
    {"learn", Setup::Empty, "6\n", "\n Update Learning file? y/n > ", Settings::AsBefore},
    // The file names.
    {"name editor", Setup::Sample, "7\n",
     "\n PGN Games input file > Trial.txt\n" + std::string(22, ' ') + "> ", Settings::AsBefore},
    {"name editor, second pass", Setup::Sample, "7\nX\n",
     "\n PGN Games input file > Xrial.txt (press Enter if ok)\n" + std::string(22, ' ') + "> ",
     Settings::AsBefore},
    {"input file not found", Setup::Empty, "7 missing.pgn\n\n",
     "\n File missing.pgn could not be found. Try again? y/n > ", Settings::AsBefore},
    {"default input file", Setup::Empty, "7 missing.pgn\n\nn\n", "\n Restore default file? y/n > ",
     Settings::AsBefore},
    {"learning file of a new rating file", Setup::Sample, "8\n\n",
     "\n Use Learning file RateAll.lrn? y/n > ", Settings::AsBefore},
    {"empty output file name", Setup::NoLearningName, "9\n\n",
     "\n Type an * to clear a file name. Try again ? y/n > ", Settings::AsBefore},
    {"output file with a bad path", Setup::Empty, "a gone/out.txt\n\n",
     "\n File gone/out.txt has bad path. Try again? y/n > ", Settings::AsBefore},
    // The checks before the run.
    {"same file twice", Setup::Sample, "9 RateAll.txt\n\n\n",
     "\n Output file same as input file. Continue? y/n > ", Settings::AsBefore},
    {"selection note", Setup::Sample, "1 2\n2 2\n1 1\n\n",
     " The value has been changed from 2 to 1.\n\n Press Enter to continue... ",
     Settings::AsBefore},
    {"damaged settings notice", Setup::DamagedSettings, "",
     "\n defaults will be set (new version)\n\n Press Enter to continue... ", Settings::AsBefore},
    // The run.
    {"go", Setup::Sample, "\n", "\n Enter G to Go (or GN), else press Enter > ", Settings::Saved},
    {"explanations", Setup::Sample, "\n\n",
     " corrected (normalized) line 2 (with Elo added).\n\n Press Enter to continue... ",
     Settings::Saved},
    {"rejected game", Setup::GameWithoutMoveOne, "\n",
     "\nMove 1 not found\n\n Press Enter to continue... ", Settings::Saved},
    {"text after the last game", Setup::UnendedLastGame, "\n",
     "\nNon-blank text follows last game\n\n Press Enter to continue... ", Settings::Saved},
    {"full game table", Setup::TooManyGames, "\n",
     "\nGames in file exceed 4000. Balance ignored.\n\n Press Enter to continue... ",
     Settings::Saved},
    {"try again after a name that cannot be a file name", Setup::Sample, "7 *x\n\n",
     " File *x could not be found. Try again? y/n > ", Settings::AsBefore},
    {"choice menu", Setup::Sample, "\ng\n", "   5 Lindqvist, Oskar 2288\n > ", Settings::Saved},
    {"help on option 9", Setup::Sample, "\ng\nh\n",
     " Do you want additional help on Option 9 entries? (y/n) > ", Settings::Saved},
    {"typed name", Setup::Sample, "\ng\n9\n",
     "\n change as required > Castelano, Rosa\n" + std::string(20, ' ') + "> ", Settings::Saved},
    {"pause", Setup::ThirteenGames, "\ng\n",
     "\n Press Enter to continue (or enter N for No prompt) > ", Settings::Saved},
    {"existing output file", Setup::SampleWithOutput, "\ng\n1\n0\n", "   c - cancel\n > ",
     Settings::Saved},
};

// The prompts where the end of the input counts as Enter.
const Case EnterCases[] = {
    // A fatal stop is never a success, however it is closed.
    {"halt after damaged settings", Setup::BadSelection, "",
     "\nTerminating Error: logic #6620\nPress Enter to Halt...", Settings::AsBefore, FatalExit},
    {"done", Setup::Sample, "\ng\n1\n0\n", "\n Done. Press enter... ", Settings::Saved},
    {"done after a refresh", Setup::RefreshRun, "\n", "\n Done. Press enter... ", Settings::Saved},
};

// One game of the sample whose players are found at once.
const char* const PlainGame = "[Event \"Sample Open\"]\r\n[Site \"Lisbon\"]\r\n"
                              "[Date \"2024.03.02\"]\r\n[White \"Aldana, Marco\"]\r\n"
                              "[Black \"Dvorak, Pavel\"]\r\n[Result \"1-0\"]\r\n\r\n"
                              "1. e4 e5 2. Nf3 Nc6 1-0\r\n\r\n";

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

void Prepare(const TempFolder& folder, Setup setup) {
    if (setup == Setup::Empty)
        return;
    RunRec rec = TestSettings();
    CopySample(folder);
    switch (setup) {
    case Setup::SampleWithOutput:
        folder.Write("TrialOut.txt", "\r\n[Event \"Earlier\"]\r\n");
        break;
    case Setup::ThirteenGames:
        folder.Write("Trial.txt", Repeated(PlainGame, 13));
        break;
    case Setup::GameWithoutMoveOne:
        folder.Write("Trial.txt", "[White \"A\"]\r\n[Black \"B\"]\r\n\r\n{no moves} *\r\n\r\n" +
                                      std::string(PlainGame));
        break;
    case Setup::UnendedLastGame:
        folder.Write("Trial.txt", std::string(PlainGame) + "[White \"C\"]\r\n1.e4\r\n");
        break;
    case Setup::TooManyGames:
        folder.Write("Trial.txt", Repeated("[White \"A\"]\r\n[Black \"B\"]\r\n1.e4 1-0\r\n", 4001));
        break;
    case Setup::DamagedSettings: {
        // One byte more inside the text: it no longer decodes to the record's size.
        std::string good = SettingsFileFor(rec);
        folder.Write("Cadmelon.INI", good.substr(0, 20) + "x" + good.substr(20));
        return;
    }
    case Setup::BadSelection:
        rec.Selection = 3;
        break;
    case Setup::NoLearningName:
        rec.LearningFile.clear();
        break;
    case Setup::RefreshRun:
        rec.Process = 2;
        folder.Write("RateAll.lrn", "4 9 [Castelano Rosa] [Castellano, Rosa 2500]\r\n");
        break;
    default:
        break;
    }
    folder.Write("Cadmelon.INI", SettingsFileFor(rec));
}

void ExpectSettings(const TempFolder& folder, const std::string& before, Settings settings) {
    if (settings == Settings::AsBefore) {
        EXPECT_EQ(folder.Exists("Cadmelon.INI") ? folder.Read("Cadmelon.INI") : "", before);
        return;
    }
    RunRec saved;
    ASSERT_TRUE(ReadSettingsFile(folder, saved));
    // An earlier run's settings were found, so this run counts one more.
    EXPECT_EQ(saved.RunCount, TestSettings().RunCount + 1);
}

void RunUntilTheInputEnds(const Case& c) {
    SCOPED_TRACE(c.prompt);
    TempFolder folder;
    Prepare(folder, c.setup);
    std::string before = folder.Exists("Cadmelon.INI") ? folder.Read("Cadmelon.INI") : "";
    RunOutcome run = RunCadmelon(folder, c.input, 10);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(EndsWith(run.transcript, c.end))
        << "expected the end\n"
        << c.end << "\ngot\n"
        << run.transcript.substr(run.transcript.size() > 400 ? run.transcript.size() - 400 : 0);
    ExpectSettings(folder, before, c.settings);
}

} // namespace

TEST(EndOfInputAtEveryPrompt, EndsLikeAQuitWithNothingMoreWritten) {
    for (const Case& c : Cases)
        RunUntilTheInputEnds(c);
}

TEST(EndOfInputAtEveryPrompt, CountsAsEnterWhereTheProgramWaitsToEnd) {
    for (const Case& c : EnterCases)
        RunUntilTheInputEnds(c);
}

TEST(EndOfInputAtEveryPrompt, LeavesTheLearningFileAsItWasBeforeTheEnd) {
    // Decisions made before the input ends are not saved by a quit.
    TempFolder folder;
    Prepare(folder, Setup::Sample);
    const std::string learned = "3 8 [Someone Earlier] [Earlier, Someone 2100]\r\n";
    folder.Write("RateAll.lrn", learned);
    RunOutcome run = RunCadmelon(folder, "\ng\n1\n", 10);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(EndsWith(run.transcript, " > "));
    EXPECT_EQ(folder.Read("RateAll.lrn"), learned);
    EXPECT_FALSE(folder.Exists("TrialOut.txt"));
}

TEST(EndOfInputAtEveryPrompt, AtTheDonePromptComesAfterEverythingIsWritten) {
    TempFolder folder;
    Prepare(folder, Setup::Sample);
    RunOutcome run = RunCadmelon(folder, "\ng\n1\n0\n", 10);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(folder.Exists("TrialOut.txt"));
    EXPECT_TRUE(folder.Exists("CDLog.txt"));
    EXPECT_NE(folder.Read("RateAll.lrn").find("[Castelano Rosa] [Castellano, Rosa 2601]"),
              std::string::npos);
}

TEST(EndOfInputAtTheErrorWindow, StillEndsWithTheErrorWindowsCode) {
    // An I/O error is no quit: the window's ending stays 999 (231 as an
    // exit status), whether it is closed with Enter or the input ends.
    TempFolder folder;
    Prepare(folder, Setup::Sample);
    RunRec rec = TestSettings();
    rec.NormalizedOutFile = "gone/TrialOut.txt";
    folder.Write("Cadmelon.INI", SettingsFileFor(rec));
    RunOutcome run = RunCadmelon(folder, "\ng\n1\n0\n", 10);
    EXPECT_EQ(run.exitCode, 999 & 0xFF);
    EXPECT_TRUE(EndsWith(run.transcript, " Press Enter to close > ")) << run.transcript;
}
