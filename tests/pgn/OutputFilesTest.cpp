// The output files: the game format byte for byte, the files of each kind of
// run, the existing-file question and the fatal file errors.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FileBytes.h"
#include "MiscUnit/TextFile.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "pgn/GameReader.h"
#include "pgn/OutputFiles.h"
#include "settings/RunRec.h"

namespace {

// Checks WriteGame on its own and then WriteOutputFiles as a whole, comparing exact bytes on disk
// and exact console text. The tests share three fixed games and the bytes expected for them.
// Settings points the outputs into a temporary folder, and a scripted console supplies the answer
// to the existing-file question. Return value, console output and file contents are then judged
// together. Cases that end the run go through ExitCodeOf, because WriteOutputFiles does not return
// from them. The expected bytes are spelled out by hand, so a change to a game text needs the same
// change in its File string.
const std::string GameA = "[White \"A\"]\r[Black \"B\"]\r[Result \"1-0\"]\r1.e4 e5 1-0";
const std::string GameB = "[White \"C\"]\r[Black \"D\"]\r{Opening}\r1.d4 0-1";
const std::string GameC = "[White \"E\"]\r[Black \"F\"]\r1.c4 *";
// A line end comes first, then the text with CR turned into CR LF, then a closing line end. The
// "]\r1" before 1.e4 gets an extra empty line, which brings this game to 59 bytes.
const std::string FileA =
    "\r\n[White \"A\"]\r\n[Black \"B\"]\r\n[Result \"1-0\"]\r\n\r\n1.e4 e5 1-0\r\n";
// No empty line here: move 1 follows "}" and not "]", so the text holds no "]\r1".
const std::string FileB = "\r\n[White \"C\"]\r\n[Black \"D\"]\r\n{Opening}\r\n1.d4 0-1\r\n";
const std::string FileC = "\r\n[White \"E\"]\r\n[Black \"F\"]\r\n\r\n1.c4 *\r\n";
const std::string OldContent = "old games\r\n";

// Game A selected, B never resolved, C not selected.
GameTable ThreeGames() {
    // The order matters, because the tests expect games in table order within a file, such as B
    // before C in toss.txt.
    GameTable table;
    table.games.push_back(GameEntry{GameA, 1, true});
    table.games.push_back(GameEntry{GameB, 3, false});
    table.games.push_back(GameEntry{GameC, 0, false});
    return table;
}

// Process picks the kind of run: 0 sends the whole table to NormalizedOutFile, while 1 and 2 split
// it between RatedOutFile and UnrankedOutFile. All three names are set in either case, so a test
// can also check that the files of the other kind were not made.
RunRec Settings(const TempFolder& folder, uint8_t process) {
    RunRec rec;
    rec.Process = process;
    rec.NormalizedOutFile = folder.File("TrialOut.txt");
    rec.RatedOutFile = folder.File("Rated.txt");
    rec.UnrankedOutFile = folder.File("toss.txt");
    return rec;
}

// The prompt ends without a line break and the scripted answer is not part of the captured output,
// so a Summary can be joined directly after it.
std::string Question(const std::string& name) {
    return "\n File " + name +
           " already exists...\n\n Options\n   a - append (default)\n   o - overwrite\n"
           "   c - cancel\n > ";
}

// The plural is fixed: one game gives "1 games written to ...".
std::string Summary(int count, const std::string& verb, const std::string& name) {
    return "\n " + std::to_string(count) + " games " + verb + " to " + name + "\n";
}

// Writes one game through a real file and returns its bytes, read back after the writer is closed.
// The checks use EXPECT because the ASSERT macros need a function that returns void.
std::string WrittenGame(const std::string& text) {
    TempFolder folder;
    TextWriter file;
    EXPECT_TRUE(CreateTextFile(file, folder.File("out.txt")));
    ScriptedConsole sc;
    WriteGame(sc.con, file, text);
    EXPECT_TRUE(CloseTextWriter(file));
    // A successful write must leave the console silent.
    EXPECT_EQ(sc.Output(), "");
    return folder.Read("out.txt");
}

} // namespace

TEST(WriteGame, WritesCrLfAndOneGapBeforeMoveOne) {
    struct Case {
        const char* name;
        std::string text;
        std::string bytes;
    };
    // The empty line belongs to the first "]\r1" alone: in "1.e4 [x]\r1-0" a second one gets a
    // plain CR LF. The last case needs explicit lengths, since its text contains a zero byte that
    // would otherwise end the string. Its lone LF stays as it is, so 5 bytes become 9 with the two
    // outer line ends.
    const Case cases[] = {
        {"tags then move 1", GameA, FileA},
        {"move text begins with a comment", GameB, FileB},
        {"only the first gap", "[White \"A\"]\r1.e4 [x]\r1-0",
         "\r\n[White \"A\"]\r\n\r\n1.e4 [x]\r\n1-0\r\n"},
        {"gap after a later tag line", "{c}\r[White \"A\"]\r1.e4 1-0",
         "\r\n{c}\r\n[White \"A\"]\r\n\r\n1.e4 1-0\r\n"},
        {"one line", "1.e4 1-0", "\r\n1.e4 1-0\r\n"},
        {"leading line break", "\rx", "\r\n\r\nx\r\n"},
        {"bytes kept", std::string("\xBD-\xBD\0\n", 5), std::string("\r\n\xBD-\xBD\0\n\r\n", 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WrittenGame(c.text), c.bytes);
    }
}

// With no file of that name there is no question, and the output starts directly with the summary.
// Selection plays no part in this kind of run, so all three games are counted.
TEST(WriteOutputFiles, KindOneWritesEveryGameToOneNewFile) {
    TempFolder folder;
    RunRec rec = Settings(folder, 0);
    ScriptedConsole sc;
    EXPECT_TRUE(WriteOutputFiles(sc.con, rec, ThreeGames()));
    EXPECT_EQ(sc.Output(), Summary(3, "written", rec.NormalizedOutFile));
    EXPECT_EQ(folder.Read("TrialOut.txt"), FileA + FileB + FileC);
    EXPECT_FALSE(folder.Exists("Rated.txt"));
    EXPECT_FALSE(folder.Exists("toss.txt"));
}

// Blanks and tabs before the answer are skipped, case does not matter, and an empty line takes the
// default, append. An answer that is neither append nor overwrite cancels, so a mistyped "yes"
// leaves the old games untouched.
TEST(WriteOutputFiles, AsksAboutAnExistingFile) {
    struct Case {
        std::string answer;
        bool result;
        const char* verb; // nullptr: cancelled
        std::string content;
    };
    const std::string all = FileA + FileB + FileC;
    const Case cases[] = {
        {"a", true, "appended", OldContent + all},
        {"", true, "appended", OldContent + all},
        {"  append ", true, "appended", OldContent + all},
        {"o", true, "written", all},
        {" o", true, "written", all},
        {"OVERWRITE", true, "written", all},
        {"\to", true, "written", all},
        {"c", false, nullptr, OldContent},
        {"x", false, nullptr, OldContent},
        {"yes", false, nullptr, OldContent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("answer '" + c.answer + "'");
        // A fresh folder for each answer, since the previous round may have changed the file.
        TempFolder folder;
        folder.Write("TrialOut.txt", OldContent);
        RunRec rec = Settings(folder, 0);
        ScriptedConsole sc(c.answer + "\n");
        EXPECT_EQ(WriteOutputFiles(sc.con, rec, ThreeGames()), c.result);
        std::string expected = Question(rec.NormalizedOutFile);
        // A cancelled run prints nothing after the question.
        if (c.verb != nullptr)
            expected += Summary(3, c.verb, rec.NormalizedOutFile);
        EXPECT_EQ(sc.Output(), expected);
        EXPECT_EQ(folder.Read("TrialOut.txt"), c.content);
    }
}

// An empty table is no shortcut: the question still comes, the summary reports 0 games and the
// result is true. The empty answer means append, so the old content stays; overwriting would
// replace it.
TEST(WriteOutputFiles, NoGamesStillAskAndCount) {
    TempFolder folder;
    folder.Write("TrialOut.txt", OldContent);
    RunRec rec = Settings(folder, 0);
    ScriptedConsole sc("\n");
    EXPECT_TRUE(WriteOutputFiles(sc.con, rec, GameTable{}));
    EXPECT_EQ(sc.Output(),
              Question(rec.NormalizedOutFile) + Summary(0, "appended", rec.NormalizedOutFile));
    EXPECT_EQ(folder.Read("TrialOut.txt"), OldContent);
}

// Rated.txt exists and toss.txt does not, so a single answer is enough and the verb differs per
// file. Games B and C both land in toss.txt, whatever the reason they are not selected.
TEST(WriteOutputFiles, KindTwoSplitsSelectedFromTheRest) {
    for (uint8_t process : {1, 2}) {
        SCOPED_TRACE(static_cast<int>(process));
        TempFolder folder;
        folder.Write("Rated.txt", OldContent);
        RunRec rec = Settings(folder, process);
        ScriptedConsole sc("a\n");
        EXPECT_TRUE(WriteOutputFiles(sc.con, rec, ThreeGames()));
        EXPECT_EQ(sc.Output(), Question(rec.RatedOutFile) +
                                   Summary(1, "appended", rec.RatedOutFile) +
                                   Summary(2, "written", rec.UnrankedOutFile));
        EXPECT_EQ(folder.Read("Rated.txt"), OldContent + FileA);
        EXPECT_EQ(folder.Read("toss.txt"), FileB + FileC);
        EXPECT_FALSE(folder.Exists("TrialOut.txt"));
    }
}

// The first file is finished before the question about the second is asked. A false result
// therefore does not mean that nothing was written: Rated.txt already holds game A.
TEST(WriteOutputFiles, CancelAtTheSecondFileKeepsTheFirst) {
    TempFolder folder;
    folder.Write("toss.txt", OldContent);
    RunRec rec = Settings(folder, 1);
    ScriptedConsole sc("c\n");
    EXPECT_FALSE(WriteOutputFiles(sc.con, rec, ThreeGames()));
    EXPECT_EQ(sc.Output(), Summary(1, "written", rec.RatedOutFile) + Question(rec.UnrankedOutFile));
    EXPECT_EQ(folder.Read("Rated.txt"), FileA);
    EXPECT_EQ(folder.Read("toss.txt"), OldContent);
}

// Cancelling stops the whole run, so the second file is not even created.
TEST(WriteOutputFiles, CancelAtTheFirstFileWritesNothing) {
    TempFolder folder;
    folder.Write("Rated.txt", OldContent);
    RunRec rec = Settings(folder, 1);
    ScriptedConsole sc("x\n");
    EXPECT_FALSE(WriteOutputFiles(sc.con, rec, ThreeGames()));
    EXPECT_EQ(sc.Output(), Question(rec.RatedOutFile));
    EXPECT_FALSE(folder.Exists("toss.txt"));
}

// Input that has ended differs from an empty line: the empty line means append, while the end of
// input leaves the program with exit code 0 and the file unchanged.
TEST(WriteOutputFiles, EndOfInputAtTheQuestionQuits) {
    TempFolder folder;
    folder.Write("TrialOut.txt", OldContent);
    RunRec rec = Settings(folder, 0);
    ScriptedConsole sc("");
    EXPECT_EQ(ExitCodeOf([&] { WriteOutputFiles(sc.con, rec, ThreeGames()); }), 0);
    EXPECT_EQ(folder.Read("TrialOut.txt"), OldContent);
}

TEST(WriteOutputFiles, FileErrorsAreFatal) {
    TempFolder folder;
    RunRec rec = Settings(folder, 0);
    // The parent folder does not exist, so creating the file fails.
    rec.NormalizedOutFile = folder.File("no such folder/TrialOut.txt");
    ScriptedConsole sc("\n");
    EXPECT_EQ(ExitCodeOf([&] { WriteOutputFiles(sc.con, rec, ThreeGames()); }), 999);
    EXPECT_NE(sc.Output().find("An I/O error has occurred at 640. The result code is 2"),
              std::string::npos);
}

// An overwrite that meets a full disk ends the run with the old file kept.
// An append is cut back to the old games at once and the run goes on (see
// AppendThatMeetsAFullDiskIsCutBackAndTheRunGoesOn).
TEST(WriteOutputFiles, GamesLostOnAFullDiskAreFatalAndKeepTheOldFile) {
    // Room for a part of the games only.
    const std::string big = std::string(60, 'x') + "\r\n";
    // The three games take 59 + 49 + 38 = 146 bytes, so a complete new file cannot fit under the
    // limit of 100 set below.
    ASSERT_GT((FileA + FileB + FileC).size(), 100u);
    for (const char* answer : {"o\n\n"}) {
        SCOPED_TRACE(answer);
        TempFolder folder;
        folder.Write("TrialOut.txt", big);
        RunRec rec = Settings(folder, 0);
        ScriptedConsole sc(answer);
        int exitCode = 0;
        {
            // The inner block keeps the limit to the call itself, so the checks that follow run
            // without it.
            FileSizeLimit limit(100);
            exitCode = ExitCodeOf([&] { WriteOutputFiles(sc.con, rec, ThreeGames()); });
        }
        EXPECT_EQ(exitCode, 999);
        EXPECT_NE(sc.Output().find("An I/O error has occurred at 614. The result code is 27"),
                  std::string::npos)
            << sc.Output();
        // No summary may claim games that were lost.
        EXPECT_EQ(sc.Output().find("games "), std::string::npos);
        EXPECT_EQ(folder.Read("TrialOut.txt"), big);
        // A part-written replacement must not stay behind as a hidden file.
        EXPECT_EQ(HiddenFilesIn(folder), "");
    }
}

// A full disk (here the file size limit, which fails a write as a full disk
// does) stops an append part-way: the output is cut back to its old bytes at
// once, the run says so and goes on, so that the learning file is still
// written.
TEST(WriteOutputFiles, AppendThatMeetsAFullDiskIsCutBackAndTheRunGoesOn) {
    // The old content is 62 bytes, which leaves 38 below the limit of 100. Game A needs 59, so the
    // append stops inside the first game and has to be cut back to 62.
    const std::string big = std::string(60, 'x') + "\r\n";
    ASSERT_GT((FileA + FileB + FileC).size(), 100u);
    TempFolder folder;
    folder.Write("TrialOut.txt", big);
    RunRec rec = Settings(folder, 0);
    ScriptedConsole sc("a\n");
    bool written = false;
    int exitCode = 0;
    {
        FileSizeLimit limit(100);
        exitCode = ExitCodeOf([&] { written = WriteOutputFiles(sc.con, rec, ThreeGames()); });
    }
    // ExitCodeOf gives -1 when the call returns normally; written, set after that return, confirms
    // it.
    EXPECT_EQ(exitCode, -1) << sc.Output();
    EXPECT_TRUE(written);
    const std::string name = rec.NormalizedOutFile;
    EXPECT_NE(sc.Output().find("\n Could not append to " + name + " - File too large\n " + name +
                               " is left as it was\n"),
              std::string::npos)
        << sc.Output();
    EXPECT_EQ(sc.Output().find("games appended"), std::string::npos);
    EXPECT_EQ(folder.Read("TrialOut.txt"), big);
    EXPECT_EQ(HiddenFilesIn(folder), "");
}

// Both names exist, yet neither leads to the question: the run fails at 640 before any game is
// written, so the "o" in the input cannot turn into an overwrite.
TEST(WriteOutputFiles, NeverOpensAFolderOrADevice) {
    struct Case {
        const char* what;
        std::string name;
        int code;
    };
    TempFolder folder;
    std::filesystem::create_directory(folder.File("TrialOut.txt"));
    std::vector<Case> cases = {{"folder", folder.File("TrialOut.txt"), 21}};
    // The device case is added only where /dev/full can be written, so the folder case still runs
    // on systems without it.
    if (access("/dev/full", W_OK) == 0)
        cases.push_back({"device", "/dev/full", 22});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunRec rec = Settings(folder, 0);
        rec.NormalizedOutFile = c.name;
        ScriptedConsole sc("o\n\n");
        EXPECT_EQ(ExitCodeOf([&] { WriteOutputFiles(sc.con, rec, ThreeGames()); }), 999);
        EXPECT_NE(sc.Output().find("An I/O error has occurred at 640. The result code is " +
                                   std::to_string(c.code)),
                  std::string::npos)
            << sc.Output();
        EXPECT_EQ(sc.Output().find("already exists"), std::string::npos);
        EXPECT_EQ(sc.Output().find("games written"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("TrialOut.txt")));
    EXPECT_EQ(HiddenFilesIn(folder), "");
}

TEST(WriteOutputFiles, AppendsInPlaceOrReplacesWholeKeepingThePermissions) {
    const std::string all = FileA + FileB + FileC;
    for (const char* answer : {"a", "o"}) {
        SCOPED_TRACE(answer);
        TempFolder folder;
        folder.Write("TrialOut.txt", OldContent);
        // Under the common umask of 022 a newly created file would get 0644, so 0640 shows whether
        // a replacement took over the old file's mode.
        ASSERT_EQ(chmod(folder.File("TrialOut.txt").c_str(), 0640), 0);
        // What a reader that has the old file open sees: an overwrite never
        // changes the old file, a complete new one takes its place; an
        // append adds the games to the old file itself.
        int old = open(folder.File("TrialOut.txt").c_str(), O_RDONLY);
        ASSERT_GE(old, 0);
        RunRec rec = Settings(folder, 0);
        ScriptedConsole sc(std::string(answer) + "\n");
        EXPECT_TRUE(WriteOutputFiles(sc.con, rec, ThreeGames()));
        EXPECT_EQ(folder.Read("TrialOut.txt"), answer[0] == 'a' ? OldContent + all : all);
        EXPECT_EQ(ModeOf(folder.File("TrialOut.txt")), 0640u);
        // One byte longer than the longest content expected, so that surplus bytes would show up
        // in the comparison.
        std::string seen(OldContent.size() + all.size() + 1, '\0');
        // Reads through the descriptor opened before the run, which stays with the old file even
        // after another one has taken over its name.
        const ssize_t got = pread(old, seen.data(), seen.size(), 0);
        ASSERT_GE(got, 0);
        seen.resize(static_cast<size_t>(got));
        EXPECT_EQ(seen, answer[0] == 'a' ? OldContent + all : OldContent);
        close(old);
        EXPECT_EQ(HiddenFilesIn(folder), "");
    }
}

// The games must reach the target while the link stays a link. Replacing the file by name would
// put a plain file where the link was and leave the target with its old games.
TEST(WriteOutputFiles, WritesTheFileBehindASymbolicLink) {
    TempFolder folder;
    TempFolder elsewhere;
    elsewhere.Write("games.pgn", OldContent);
    ASSERT_EQ(symlink(elsewhere.File("games.pgn").c_str(), folder.File("TrialOut.txt").c_str()), 0);
    RunRec rec = Settings(folder, 0);
    ScriptedConsole sc("a\n");
    EXPECT_TRUE(WriteOutputFiles(sc.con, rec, ThreeGames()));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("TrialOut.txt")));
    EXPECT_EQ(elsewhere.Read("games.pgn"), OldContent + FileA + FileB + FileC);
    // Checked in the target's folder, not in the one that holds the link.
    EXPECT_EQ(HiddenFilesIn(elsewhere), "");
}

// The user may write the file but not read it (the superuser reads it all
// the same). It is there: the question is asked, and an append keeps the old
// bytes, which cannot be copied, by adding the games to the file itself.
TEST(WriteOutputFiles, AsksAboutAFileThatCanBeWrittenButNotRead) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop the superuser from reading";
    const std::string all = FileA + FileB + FileC;
    for (const char* answer : {"a", "o", "c"}) {
        SCOPED_TRACE(answer);
        TempFolder folder;
        folder.Write("TrialOut.txt", OldContent);
        ASSERT_EQ(chmod(folder.File("TrialOut.txt").c_str(), 0200), 0);
        RunRec rec = Settings(folder, 0);
        ScriptedConsole sc(std::string(answer) + "\n");
        EXPECT_EQ(WriteOutputFiles(sc.con, rec, ThreeGames()), answer[0] != 'c');
        // Only the start of the output is compared, because what follows depends on the answer.
        EXPECT_EQ(sc.Output().substr(0, Question(rec.NormalizedOutFile).size()),
                  Question(rec.NormalizedOutFile));
        // The mode is checked before the next line changes it; that change is needed for the test
        // itself to read the file.
        EXPECT_EQ(ModeOf(folder.File("TrialOut.txt")), 0200u);
        ASSERT_EQ(chmod(folder.File("TrialOut.txt").c_str(), 0600), 0);
        const std::string expected = answer[0] == 'a'   ? OldContent + all
                                     : answer[0] == 'o' ? all
                                                        : OldContent;
        EXPECT_EQ(folder.Read("TrialOut.txt"), expected);
        EXPECT_EQ(HiddenFilesIn(folder), "");
    }
}

// A folder that takes no new file: the existing output is written where it
// stands, as the user asked, rather than not at all.
TEST(WriteOutputFiles, WritesAnExistingFileInAReadOnlyFolderWhereItStands) {
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop the superuser";
    const std::string all = FileA + FileB + FileC;
    for (const char* answer : {"a", "o"}) {
        SCOPED_TRACE(answer);
        TempFolder folder;
        folder.Write("TrialOut.txt", OldContent);
        // Without write permission on the folder no file can be created, renamed or removed in it,
        // but the existing file can still be opened for writing. Even an overwrite must then work
        // in place.
        ASSERT_EQ(chmod(folder.path.c_str(), 0555), 0);
        RunRec rec = Settings(folder, 0);
        ScriptedConsole sc(std::string(answer) + "\n");
        EXPECT_TRUE(WriteOutputFiles(sc.con, rec, ThreeGames()));
        // Gives write permission back, without which the folder's contents could not be deleted.
        chmod(folder.path.c_str(), 0755);
        EXPECT_EQ(folder.Read("TrialOut.txt"), answer[0] == 'a' ? OldContent + all : all);
    }
}
