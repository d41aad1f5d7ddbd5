// The refresh run: the backup copy and its name, the perfect matches that
// take the new rating, the list of unmatched entries and the rewrite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

#include "LearningLists.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "ratings/LearnFile.h"
#include "ratings/LearnRefresh.h"
#include "ratings/RatingFile.h"
#include "settings/RunRec.h"

namespace {

// Builds a table straight from rating lines, so a test states the order of the lines itself. That
// order matters, because a refresh takes the first line that fits.
RatingTable Ratings(std::vector<std::string> lines) {
    RatingTable table;
    table.lines = std::move(lines);
    return table;
}

} // namespace

// The dot is looked for after the last slash, so dots in folder names do not count: in
// "games.v2/RateAll.lrn" the cut falls behind "RateAll", while "d.v2/RateAll" has no dot of its
// own and gets an empty result, which means no backup name.
TEST(BackupFileName, CutsTheFilesOwnNameBeforeItsFirstDot) {
    const struct {
        const char* learningFile;
        const char* backup; // empty: no backup name
    } cases[] = {
        {"RateAll.lrn", "RateAll.bak"},
        {"RateAll.2024.lrn", "RateAll.bak"},
        {"games.v2/RateAll.lrn", "games.v2/RateAll.bak"},
        {"./RateAll.lrn", "./RateAll.bak"},
        {"../d.v2/x.y/RateAll.lrn", "../d.v2/x.y/RateAll.bak"},
        {"/tmp/a.b/RateAll.lrn", "/tmp/a.b/RateAll.bak"},
        {"RateAll.", "RateAll.bak"},
        {"RateAll", ""},
        {"/tmp/no_dot/RateAll", ""},
        {"d.v2/RateAll", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.learningFile);
        EXPECT_EQ(BackupFileName(c.learningFile), c.backup);
    }
    // With ".bak" in full the name would be 65 characters long. The expected result stops at 63,
    // so the extension loses its last two letters and the stem stays whole.
    const std::string longName = std::string(61, 'a') + ".lrn";
    EXPECT_EQ(BackupFileName(longName), std::string(61, 'a') + ".b");
}

// A learning file far too big for the copy is refused by its size: the run's
// memory does not grow by the file.
TEST(BackupLearnFile, RefusesAHugeFileWithoutReadingIt) {
    TempFolder folder;
    const std::string name = folder.File("Huge.lrn");
    { std::ofstream make(name, std::ios::binary); }
    // The cast comes before the shift because 2 << 30 is 2147483648, one more than a 32-bit int
    // can hold.
    constexpr off_t Huge = off_t{2} << 30;
    ASSERT_EQ(truncate(name.c_str(), Huge), 0); // sparse: takes no room on disk
    // ru_maxrss is the peak of the whole process and does not fall again when memory is freed. The
    // difference therefore also shows a buffer that was already released when the call returned.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::string backup;
    EXPECT_FALSE(BackupLearnFile(name, backup));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // On Linux the unit is the kilobyte, so the limit is 64 MB, far above the noise of a call and
    // far below the 2 GB that reading the file in would take.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024) << "kilobytes grown";
    EXPECT_FALSE(folder.Exists("Huge.bak"));
}

TEST(BackupLearnFile, PutsTheBackupBesideAFileInADottedFolder) {
    TempFolder folder;
    std::filesystem::create_directory(folder.File("d.v2"));
    folder.Write("d.v2/RateAll.lrn", "4 9 [Smith J] [Smith, John 2200]\r\n");
    // This is the name that a cut at the first dot of the whole path would give. The file is put
    // there beforehand so that a backup written to the wrong place shows as changed text.
    folder.Write("d.bak", "not a backup of this file\r\n");
    std::string backup;
    ASSERT_TRUE(BackupLearnFile(folder.File("d.v2/RateAll.lrn"), backup));
    EXPECT_EQ(backup, folder.File("d.v2/RateAll.bak"));
    EXPECT_EQ(folder.Read("d.v2/RateAll.bak"), "4 9 [Smith J] [Smith, John 2200]\r\n");
    EXPECT_EQ(folder.Read("d.bak"), "not a backup of this file\r\n");
}

// Just the end of the file is put in order: a final CR LF stays, a lone LF or CR becomes CR LF,
// and a missing line end is added. Line ends further up are copied as they are, so the "lf" case
// keeps its first bare line feed.
TEST(BackupLearnFile, CopiesTheFileWithItsFinalLineEndAsCrLf) {
    const struct {
        const char* name;
        // A std::string with a given length is needed for the zero byte case: built from a plain
        // literal the text would end after "[A", six characters instead of fifteen.
        std::string bytes;
        std::string copy;
    } cases[] = {
        {"crlf", ReadFixture("learn/written_by_program.lrn"),
         ReadFixture("learn/written_by_program.lrn")},
        {"lf", "1 5 [A B] [x]\n2 5 [C D] []\n", "1 5 [A B] [x]\n2 5 [C D] []\r\n"},
        {"cr", "1 5 [A B] [x]\r2 5 [C D] []\r", "1 5 [A B] [x]\r2 5 [C D] []\r\n"},
        {"no line end", ReadFixture("learn/no_final_line_end.lrn"),
         ReadFixture("learn/no_final_line_end.lrn") + "\r\n"},
        {"zero byte", std::string("1 5 [A\0B] [x]\r\n", 15), std::string("1 5 [A\0B] [x]\r\n", 15)},
        {"empty", "", "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.Write("RateAll.lrn", c.bytes);
        // The old backup has 25 characters and the copy of the empty file has two, so any part of
        // the old text left standing would show in the comparison.
        folder.Write("RateAll.bak", "an older backup that goes");
        std::string backup;
        ASSERT_TRUE(BackupLearnFile(folder.File("RateAll.lrn"), backup));
        EXPECT_EQ(backup, folder.File("RateAll.bak"));
        EXPECT_EQ(folder.Read("RateAll.bak"), c.copy);
        // The line end is put right in the copy alone; the learning file keeps its bytes.
        EXPECT_EQ(folder.Read("RateAll.lrn"), c.bytes);
    }
}

TEST(BackupLearnFile, FailsForFilesItCannotCopy) {
    TempFolder folder;
    std::string backup = "untouched";
    EXPECT_FALSE(BackupLearnFile(folder.File("Missing.lrn"), backup));
    EXPECT_FALSE(folder.Exists("Missing.bak"));

    folder.Write("NoDot", "1 5 [A B] [x]\r\n");
    // Without a dot there is no backup name, so the call fails although the file itself can be
    // read.
    EXPECT_FALSE(BackupLearnFile(folder.File("NoDot"), backup));

    // A learning file past the 64 KB that one copy block once held is
    // backed up whole.
    folder.Write("Fits.lrn", std::string(200000, 'x') + "\r\n");
    EXPECT_TRUE(BackupLearnFile(folder.File("Fits.lrn"), backup));
    EXPECT_EQ(folder.Read("Fits.bak").size(), 200002u);

    // A learning file named like its own backup is not copied over itself.
    folder.Write("Self.bak", "1 5 [A B] [x]\n");
    // The backup name of "Self.bak" is "Self.bak" again. Opening it for writing would empty the
    // file before it had been read.
    EXPECT_FALSE(BackupLearnFile(folder.File("Self.bak"), backup));
    // The text ends in a bare line feed on purpose: had a copy been made, it would read back with
    // CR LF.
    EXPECT_EQ(folder.Read("Self.bak"), "1 5 [A B] [x]\n");

    folder.Write("Blocked.lrn", "1 5 [A B] [x]\r\n");
    // A folder under the backup's name cannot be opened for writing, whatever rights the user
    // running the tests has.
    std::filesystem::create_directory(folder.File("Blocked.bak"));
    EXPECT_FALSE(BackupLearnFile(folder.File("Blocked.lrn"), backup));
    // Two calls have failed since "Fits.lrn" was backed up, and the name is still the one from
    // that success: a failed call leaves the caller's string alone.
    EXPECT_EQ(backup, folder.File("Fits.bak"));
}

// A match is perfect when the text before the rating is the same, character for character. For
// "Smith, John 2200" the lines with "(ENG)" and "Johnny" are passed over, 2245 is taken as the
// first that fits, and the later 2150 is not looked at.
TEST(RefreshLearnedRatings, GivesPerfectMatchesTheNewRating) {
    RatingTable table = Ratings({"Smith, John (ENG) 2190", "Smith, Johnny 2300", "Smith, John 2245",
                                 "Smith, John 2150", "X 2150", "Doe, Jim 1800"});
    // From the third entry on, the targets have no name followed by a blank and a number. "Doe,
    // Jim 1800" stands in the table to tempt them: a looser comparison would turn "Doe, Jim" or
    // "Doe, Jim-1800" into that line.
    LearnLists lists = LoadedLists(
        {
            LearnEntry{"Smith J", "Smith, John 2200", 4, 9, 1},
            LearnEntry{"X", "X 2100", 1, 5, 2},
            LearnEntry{"Doe J", "", 2, 5, 3},
            LearnEntry{"Doe Jim", "Doe, Jim", 1, 5, 4},
            LearnEntry{"Doe Jm", "Doe, Jim 18x0", 1, 5, 5},
            LearnEntry{"Doe Ji", "Doe, Jim-1800", 1, 5, 6},
            LearnEntry{"Doe J2", "1800", 1, 5, 7},
        },
        8);
    ScriptedConsole sc;
    RefreshLearnedRatings(sc.con, table, lists);
    // Targets that are empty or carry no proper rating are passed over in silence; they do not
    // count as unmatched.
    EXPECT_EQ(sc.Output(), "");
    const char* expected[] = {"Smith, John 2245", "X 2150",        "",    "Doe, Jim",
                              "Doe, Jim 18x0",    "Doe, Jim-1800", "1800"};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(lists.loaded.slots[i].Target, expected[i]) << i;
    // The refresh exchanges the target and leaves the two numbers of the entry as they were.
    EXPECT_EQ(FormatLearnLine(lists.loaded.slots[0]), "4 9 [Smith J] [Smith, John 2245]");
}

// An entry is listed when its target has a rating but no line has the same text before it. The
// remark counts as part of that text, so "Smith, John (ENG)" fits neither "Smith, John" nor
// "Smith, John (ENG) xx".
TEST(RefreshLearnedRatings, ListsTheUnmatchedEntries) {
    RatingTable table = Ratings({"Smith, John 2245", "Smith, John (ENG) xx 2190"});
    LearnLists lists = LoadedLists(
        {
            LearnEntry{"Smith J", "Smith, John (ENG) 2200", 4, 9, 1},
            LearnEntry{"Smith John", "Smith, John 2200", 4, 9, 2},
            LearnEntry{"A Variant Longer Than Thirty Chars", "Gone, Player 2000", 1, 2, 3},
        },
        8);
    ScriptedConsole sc;
    RefreshLearnedRatings(sc.con, table, lists);
    // The variant is set right-aligned in thirty columns after one blank. The last one has 34
    // characters and is printed whole, pushing its target to the right. The second entry found its
    // line and is missing from the list.
    EXPECT_EQ(sc.Output(), "\n unmatched .LRN items\n\n"
                           "                        Smith J  Smith, John (ENG) 2200\n"
                           " A Variant Longer Than Thirty Chars  Gone, Player 2000\n");
    EXPECT_EQ(lists.loaded.slots[0].Target, "Smith, John (ENG) 2200");
    EXPECT_EQ(lists.loaded.slots[1].Target, "Smith, John 2245");
}

TEST(RefreshLearnedRatings, EmptiesTheSlotsAfterTheLoadedCount) {
    LearnLists lists = LoadedLists({LearnEntry{"Smith J", "", 4, 9, 1}}, 8);
    // These two slots are filled without raising the loaded count, which stays at 1. They are the
    // first slot after the count and the very last, so clearing that starts too late or stops too
    // early is noticed.
    lists.loaded.slots[1] = LearnEntry{"Stale Entry", "", 1, 1, 2};
    lists.loaded.slots.back() = LearnEntry{"Last Slot", "", 1, 1, 3};
    ScriptedConsole sc;
    RefreshLearnedRatings(sc.con, Ratings({}), lists);
    EXPECT_EQ(lists.loaded.slots[0].Variant, "Smith J");
    EXPECT_TRUE(lists.loaded.slots[1].Variant.empty());
    EXPECT_TRUE(lists.loaded.slots.back().Variant.empty());
}

TEST(RunLearnRefresh, BacksUpRefreshesAndRewritesTheLearningFile) {
    TempFolder folder;
    const std::string learningFile = folder.File("RateAll.lrn");
    // Loading this file halves the first number of each entry: 301 becomes 150, 4 becomes 2 and 2
    // becomes 1, with the fraction dropped. The second number stays.
    const std::string old = "4 9 [Smith J] [Smith, John 2200]\r\n"
                            "301 5 [Doe J] []\r\n"
                            "2 7 [Lee K] [Lee, Kim (KOR) 2105]\r\n";
    folder.Write("RateAll.lrn", old);
    RunRec rec = LearnRec(learningFile);
    ScriptedConsole sc;
    LearnLists lists;
    // The lists have to be loaded before the refresh, since the rewrite takes its records from
    // them and not from the file.
    LoadLearnList(sc.con, rec, lists);
    ASSERT_EQ(lists.loadedCount, 3);

    RunLearnRefresh(sc.con, rec, Ratings({"Lee, Kim 2110", "Smith, John 2245"}), lists);
    // The messages follow the order of the work: backup, unmatched entries, rewrite. The count of
    // 3 covers all records written, although just the Smith entry got a new rating.
    EXPECT_EQ(sc.Output(), "\n " + learningFile + " backed up to " + folder.File("RateAll.bak") +
                               "\n"
                               "\n unmatched .LRN items\n\n"
                               "                          Lee K  Lee, Kim (KOR) 2105\n"
                               "\n 3 updated records written to " +
                               learningFile + "\n");
    // The backup still has 301, 4 and 2, because it is copied from the file on disk and not
    // written from the halved lists.
    EXPECT_EQ(folder.Read("RateAll.bak"), old);
    // The halving made on loading stays in the rewritten file.
    EXPECT_EQ(folder.Read("RateAll.lrn"), "150 5 [Doe J] []\r\n"
                                          "1 7 [Lee K] [Lee, Kim (KOR) 2105]\r\n"
                                          "2 9 [Smith J] [Smith, John 2245]\r\n");
}

// A missing backup is reported with a bell but does not stop the run: the ratings are refreshed
// and the file is rewritten all the same.
TEST(RunLearnRefresh, RefreshesAFileWithoutDotThatGetsNoBackup) {
    TempFolder folder;
    const std::string learningFile = folder.File("Learned");
    folder.Write("Learned", "4 9 [Smith J] [Smith, John 2200]\r\n");
    RunRec rec = LearnRec(learningFile);
    ScriptedConsole sc;
    LearnLists lists;
    LoadLearnList(sc.con, rec, lists);
    RunLearnRefresh(sc.con, rec, Ratings({"Smith, John 2245"}), lists);
    // With no entry unmatched, the heading of that list is left out too.
    EXPECT_EQ(sc.Output(), "\a could not create " + learningFile + " backup\n" +
                               "\n 1 updated records written to " + learningFile + "\n");
    EXPECT_EQ(folder.Read("Learned"), "4 9 [Smith J] [Smith, John 2245]\r\n");
}

TEST(RunLearnRefresh, KeepsTheOldFileWhenTheRewriteFails) {
    TempFolder folder;
    const std::string old = "4 9 [Smith J] [Smith, John 2200]\r\n";
    folder.Write("RateAll.lrn", old);
    RunRec rec = LearnRec(folder.File("RateAll.lrn"));
    ScriptedConsole sc;
    LearnLists lists;
    LoadLearnList(sc.con, rec, lists);
    // Takes the place of the step that puts the new file over the old one. It reports failure by
    // returning false and hands the reason back through error.
    FileReplacer failing = [](const std::string&, const std::string&, int& error) {
        error = 5;
        return false;
    };
    // This error ends the program with exit code 999 instead of returning, so the call runs inside
    // ExitCodeOf. The code set by the replacer comes back in the message.
    EXPECT_EQ(ExitCodeOf([&] {
                  RunLearnRefresh(sc.con, rec, Ratings({"Smith, John 2245"}), lists, failing);
              }),
              999);
    EXPECT_NE(sc.Output().find("An I/O error has occurred at 549. The result code is 5"),
              std::string::npos);
    EXPECT_EQ(sc.Output().find("updated records written"), std::string::npos);
    // The new text reaches the learning file through the replacer alone, so a failed replacement
    // leaves the old records whole.
    EXPECT_EQ(folder.Read("RateAll.lrn"), old);
}

TEST(RunLearnRefresh, SaysWhyWhenTheFolderRefusesTheRewrite) {
    TempFolder folder;
    const std::string old = "4 9 [Smith J] [Smith, John 2200]\r\n";
    folder.Write("Learned", old);
    RunRec rec = LearnRec(folder.File("Learned"));
    ScriptedConsole sc;
    LearnLists lists;
    LoadLearnList(sc.con, rec, lists);
    // EACCES is treated more mildly than the error in the test before: the run prints the system's
    // text for it and returns to the caller, hence no ExitCodeOf here.
    FileReplacer refused = [](const std::string&, const std::string&, int& error) {
        error = EACCES;
        return false;
    };
    RunLearnRefresh(sc.con, rec, Ratings({"Smith, John 2245"}), lists, refused);
    EXPECT_EQ(sc.Output(), "\a could not create " + rec.LearningFile + " backup\n" +
                               "\n\a could not write " + rec.LearningFile +
                               " - Permission denied\n");
    EXPECT_EQ(folder.Read("Learned"), old);
}

TEST(RunLearnRefresh, SaysSoWhenTheLearningFileCannotBeWritten) {
    TempFolder folder;
    folder.Write("RateAll.lrn", "4 9 [Smith J] [Smith, John 2200]\r\n");
    RunRec rec = LearnRec(folder.File("RateAll.lrn"));
    ScriptedConsole sc;
    LearnLists lists;
    LoadLearnList(sc.con, rec, lists);
    // The file turns into a folder between reading and rewriting.
    std::filesystem::remove(folder.File("RateAll.lrn"));
    // A folder can be neither copied nor rewritten, so both steps report failure and the run still
    // returns.
    std::filesystem::create_directory(folder.File("RateAll.lrn"));
    RunLearnRefresh(sc.con, rec, Ratings({"Smith, John 2245"}), lists);
    // Here the message ends after the file name; no system reason follows it as it does for a
    // refused replacement.
    EXPECT_EQ(sc.Output(), "\a could not create " + rec.LearningFile + " backup\n" +
                               "\n\a could not write " + rec.LearningFile + "\n");
}
