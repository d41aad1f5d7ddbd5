// The benchmark inputs: what the program's own readers make of them, and the
// properties the whole-run benchmark relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>

#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "pgn/GameReader.h"
#include "pgn/TagValues.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"
#include "settings/RunRec.h"

namespace {

// Runs the input generator as a child process, writing into a temporary folder, and judges it by
// its exit code and by the files it leaves. The rating list, games and settings are loaded through
// the program's own reading functions, so a format those functions reject fails here before a
// benchmark depends on it. The FullInputs tests share one full-size folder and must leave it
// unchanged; the other tests make smaller or special folders of their own. The last test runs the
// whole program on generated files and searches its transcript.
constexpr int FullRatings = 16000;
constexpr int FullGames = 4000;
constexpr int PlayerTagLength = 46;
// Upper limit for both names of a game in the full collection, well below the 46 passed to
// TagWindow as PlayerTagLength.
constexpr size_t RewritableName = 34;

// Runs the generator with the given arguments; its exit code, or -1.
int MakeInputs(const std::string& arguments) {
    std::string command = std::string("'") + MAKE_INPUTS + "' " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code: an exit with 2 arrives as 512 on
    // Linux, and WEXITSTATUS turns it back into 2. A call that fails or a shell that is killed
    // gives -1, which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lets a path with spaces reach the generator as one shell argument. The path itself must hold no
// single quote, since that would end the quoting early.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// Returns void because ASSERT_TRUE needs that, so results go out through the references. A failed
// assertion leaves this helper but not the calling test, which carries on with an empty table
// unless it checks the size itself.
void ReadRatings(const std::string& path, RatingTable& table, std::string& console) {
    ScriptedConsole sc;
    LineReader file;
    ASSERT_TRUE(OpenLineReader(file, path));
    RatingReaderState state;
    ReadRatingFile(sc.con, file, state, table);
    CloseLineReader(file);
    console = sc.Output();
}

// Enter is ready for a notice that waits for it (the reader may announce a full table).
void ReadGames(const std::string& path, GameTable& games, std::string& console) {
    ScriptedConsole sc("\n");
    std::string message;
    ASSERT_TRUE(ReadGameFile(sc.con, path, games, message)) << message;
    console = sc.Output();
}

// The White and Black values of a game, as the run takes them.
bool PlayerNames(const std::string& text, std::string& white, std::string& black) {
    // The && chain stops at the first failure, so white and black may be unfilled or unchecked
    // when this returns false. Callers assert the result before using either name.
    return TagWindow(text, "[White", PlayerTagLength, white) &&
           TagWindow(text, "[Black", PlayerTagLength, black) && CheckTagValue(white, true) &&
           CheckTagValue(black, true);
}

// Takes its argument by value because NameKey and UpperAscii edit in place; the caller's name
// keeps its spelling. Names that differ just in letter case get the same key.
std::string ComparisonKey(std::string name) {
    NameKey(name);
    UpperAscii(name);
    return name;
}

// The full-size inputs are made once for all tests that only read them.
class FullInputs : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = new TempFolder;
        ASSERT_EQ(MakeInputs(Quoted(folder->path)), 0);
    }
    // Clearing the pointer keeps it from dangling if gtest sets the suite up again, as with
    // repeated runs.
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    // Static because gtest builds a new fixture object for each test, and a pointer so that the
    // folder is made when the suite starts, not at program start.
    static TempFolder* folder;
};
TempFolder* FullInputs::folder = nullptr;

TEST_F(FullInputs, RatingFileIsAcceptedWholeWithDistinctKeys) {
    RatingTable table;
    std::string console;
    ReadRatings(folder->File("RateAll.txt"), table, console);
    EXPECT_EQ(console, ""); // no bad line, no break in the falling order
    // Must stop the test on a mismatch: front() on an empty table below would be undefined.
    ASSERT_EQ(table.lines.size(), static_cast<size_t>(FullRatings));
    EXPECT_EQ(table.lines.front().substr(table.lines.front().size() - 4), "2850");

    ScriptedConsole sc;
    RatingKeys keys;
    BuildRatingKeys(sc.con, table, keys);
    // The set drops duplicates, so it reaches 16000 only if no two rating lines share a key.
    std::set<std::string> distinct(keys.keys.begin(), keys.keys.end());
    EXPECT_EQ(distinct.size(), static_cast<size_t>(FullRatings));
}

TEST_F(FullInputs, EveryGameIsStoredAndParsed) {
    GameTable games;
    std::string console;
    ReadGames(folder->File("Trial.txt"), games, console);
    // The console need not be empty here, since a notice about a full table is allowed; just these
    // reports of bad game text are ruled out.
    for (const char* report : {"Error in game text", "Non-blank text", "Move 1", "Too much"})
        EXPECT_EQ(console.find(report), std::string::npos) << report;
    ASSERT_EQ(games.games.size(), static_cast<size_t>(FullGames));
    size_t longest = 0;
    for (size_t g = 0; g < games.games.size(); ++g) {
        SCOPED_TRACE("game " + std::to_string(g + 1));
        const std::string& text = games.games[g].text;
        longest = std::max(longest, text.size());
        std::string white, black;
        ASSERT_TRUE(PlayerNames(text, white, black));
        EXPECT_LE(white.size(), RewritableName);
        EXPECT_LE(black.size(), RewritableName);
    }
    EXPECT_LT(longest, static_cast<size_t>(MaxGameText) / 3);
}

// Every player name of the big collection is distinct, hardly any matches a
// rating line exactly, and most cannot be settled by their first word, which
// sends them to the similarity stage of the matcher.
TEST_F(FullInputs, PlayerNamesAreDistinctAndMostlyInexact) {
    RatingTable table;
    std::string console;
    ReadRatings(folder->File("RateAll.txt"), table, console);
    ScriptedConsole sc;
    RatingKeys keys;
    BuildRatingKeys(sc.con, table, keys);
    std::set<std::string> firstWords;
    for (const std::string& key : keys.keys)
        firstWords.insert(NthWord(key, 1));

    GameTable games;
    ReadGames(folder->File("Trial.txt"), games, console);
    std::set<std::string> seen;
    int names = 0, exact = 0, firstWordKnown = 0;
    for (const GameEntry& game : games.games) {
        std::string white, black;
        ASSERT_TRUE(PlayerNames(game.text, white, black));
        // The loop variable is a const reference into a temporary list, so NameKey below has to
        // work on a copy.
        for (const std::string& name : {white, black}) {
            std::string key = name;
            NameKey(key);
            ++names;
            // insert gives false for a key already present. One set serves both colours, so a
            // player may not return in another game even on the other side.
            EXPECT_TRUE(seen.insert(ComparisonKey(name)).second) << name;
            if (FindExactRating(key, keys) != 0)
                ++exact;
            if (firstWords.count(NthWord(ComparisonKey(name), 1)) != 0)
                ++firstWordKnown;
        }
    }
    // Pins the base of the two ratios below: 8000 names allow at most 799 exact matches and 1599
    // known first words.
    EXPECT_EQ(names, 2 * FullGames);
    EXPECT_LT(exact, names / 10);
    EXPECT_LT(firstWordKnown, names / 5);
}

TEST(MakeInputs, SameArgumentsGiveTheSameFiles) {
    TempFolder first, second;
    ASSERT_EQ(MakeInputs(Quoted(first.path) + " --ratings 2000 --games 300"), 0);
    ASSERT_EQ(MakeInputs(Quoted(second.path) + " --ratings 2000 --games 300"), 0);
    for (const char* name : {"RateAll.txt", "Trial.txt", "Cadmelon.INI"}) {
        SCOPED_TRACE(name);
        // Two empty results would also compare equal, so emptiness is ruled out first.
        EXPECT_FALSE(first.Read(name).empty());
        EXPECT_EQ(first.Read(name), second.Read(name));
    }
}

TEST(MakeInputs, LineEndsFollowTheOption) {
    struct Case {
        const char* option;
        bool crlf;
    };
    const Case cases[] = {{"", false}, {" --crlf", true}, {" --mix --crlf", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        TempFolder folder;
        ASSERT_EQ(MakeInputs(Quoted(folder.path) + " --ratings 300 --games 20" + c.option), 0);
        for (const char* name : {"RateAll.txt", "Trial.txt"}) {
            std::string bytes = folder.Read(name);
            size_t lineFeeds = std::count(bytes.begin(), bytes.end(), '\n');
            size_t crLfs = 0;
            // Starts at 1 because it looks back one byte. For "a\r\nb\n" it finds one pair against
            // two line feeds, which fails with either setting of the option.
            for (size_t i = 1; i < bytes.size(); ++i)
                crLfs += bytes[i] == '\n' && bytes[i - 1] == '\r';
            EXPECT_GT(lineFeeds, 0u);
            EXPECT_EQ(crLfs, c.crlf ? lineFeeds : 0u) << name;
            // Any carriage return beyond the counted pairs stands alone, so equal totals rule out
            // stray ones.
            EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), static_cast<long>(crLfs));
        }
    }
}

TEST(MakeInputs, SettingsFileAsksForNoMenu) {
    TempFolder folder;
    ASSERT_EQ(MakeInputs(Quoted(folder.path) + " --ratings 10 --games 1"), 0);
    std::string bytes = folder.Read("Cadmelon.INI");
    // Without two bytes the subtractions below would wrap around. DecodeSettings gets the record
    // without its line end, which is why that is checked and cut off first.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    RunRecImage image{};
    ASSERT_TRUE(DecodeSettings(bytes.substr(0, bytes.size() - 2), image));
    RunRec rec;
    UnpackRunRec(image, rec);
    EXPECT_EQ(rec.VersionStamp, VersionText);
    EXPECT_EQ(rec.AutoSelect, 10);
    EXPECT_EQ(rec.ConsiderLevel, 10);
    EXPECT_EQ(rec.Process, 0);
    EXPECT_EQ(rec.Log, 1);
    EXPECT_EQ(rec.Learn, 1);
    EXPECT_EQ(rec.Selection, 1);
    EXPECT_EQ(rec.RatingFile, "RateAll.txt");
    EXPECT_EQ(rec.PgnInputFile, "Trial.txt");
    EXPECT_EQ(rec.NormalizedOutFile, "TrialOut.txt");
}

TEST(MakeInputs, MixedCollectionRepeatsAFewHundredPlayers) {
    TempFolder folder;
    ASSERT_EQ(MakeInputs(Quoted(folder.path) + " --mix"), 0);
    GameTable games;
    std::string console;
    ReadGames(folder.File("Trial.txt"), games, console);
    EXPECT_EQ(console, "");
    ASSERT_EQ(games.games.size(), 1000u);
    // Counts names exactly as spelled, without ComparisonKey, so two spellings of one player are
    // two entries.
    std::map<std::string, int> appearances;
    for (const GameEntry& game : games.games) {
        std::string white, black;
        ASSERT_TRUE(PlayerNames(game.text, white, black));
        EXPECT_NE(white, black);
        ++appearances[white];
        ++appearances[black];
    }
    int most = 0;
    for (const auto& [name, count] : appearances)
        most = std::max(most, count);
    // 1000 games have 2000 name places, so fewer than 700 names means nearly three appearances on
    // average; the next check wants one name to reach ten.
    EXPECT_LT(appearances.size(), 700u);
    EXPECT_GE(most, 10);
}

TEST(MakeInputs, RefusesBadArguments) {
    TempFolder folder;
    const std::string cases[] = {"",
                                 Quoted(folder.path) + " --ratings",
                                 Quoted(folder.path) + " --ratings 0",
                                 Quoted(folder.path) + " --games many",
                                 Quoted(folder.path) + " --quick",
                                 Quoted(folder.path) + " " + Quoted(folder.path)};
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(MakeInputs(arguments), 2);
    }
    // All cases but the first name this folder, so one look after the loop shows whether any
    // refused call had already written a rating list.
    EXPECT_FALSE(folder.Exists("RateAll.txt"));
}

// The benchmark feeds Enter, GN and Enter: the run must pass the settings
// menu, the go prompt and the final prompt without any other question.
TEST(MakeInputs, RunGoesThroughWithoutQuestions) {
    TempFolder folder;
    ASSERT_EQ(MakeInputs(Quoted(folder.path) + " --ratings 400 --games 40"), 0);
    RunOutcome outcome = RunCadmelon(folder, "\nGN\n\n", 60);
    EXPECT_EQ(outcome.exitCode, 0);
    const std::string& out = outcome.transcript;
    // Each text is searched for from the start of the transcript, so this proves presence, not
    // order. The counts 400 and 40 must agree with the generator arguments above.
    for (const char* text :
         {" Reading ratings...", " 400 rated players read", " Reading games...", " 40 games read",
          " Enter G to Go (or GN), else press Enter > ", " 40 games written to TrialOut.txt",
          " Log file: CDLog.txt created", " Done. Press enter... "}) {
        EXPECT_NE(out.find(text), std::string::npos) << text;
    }
    for (const char* text : {"Press Enter to continue", "Bad rating", "Rating seq. break",
                             "Could not parse", "already exists"}) {
        EXPECT_EQ(out.find(text), std::string::npos) << text;
    }
    EXPECT_TRUE(folder.Exists("TrialOut.txt"));
}

} // namespace
