// The table of temporary files: the names it makes, the removal of what it
// keeps, and the removal of leftovers that no running program holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "RunProgram.h"
#include "filesafety/TempFiles.h"

namespace {

// The name of path without its folder.
std::string OwnName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

TEST(IsTempFileName, KnowsOnlyTheProgramsOwnForm) {
    struct Case {
        const char* name;
        bool temp;
    };
    const Case cases[] = {
        {".TrialOut.txt.cadmelon-a1B2c3", true},
        {".x.cadmelon-000000", true},
        {"TrialOut.txt.cadmelon-a1B2c3", false}, // no leading dot
        {".TrialOut.txt.cadmelon-a1B2", false},  // random part too short
        {".TrialOut.txt.cadmelon-a1B2c3d", false},
        {".cadmelon-a1B2c3", false}, // no file name before the mark
        {".hidden", false},
        {"Cadmelon.INI", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsTempFileName(c.name), c.temp);
    }
}

TEST(CreateTempFileFor, MakesANameOfItsFormBesideTheFile) {
    TempFolder folder;
    std::string temp;
    int fd = CreateTempFileFor(folder.File("Out.txt"), temp);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(std::filesystem::path(temp).parent_path().string(), folder.path);
    EXPECT_TRUE(IsTempFileName(OwnName(temp))) << temp;
    EXPECT_EQ(OwnName(temp).rfind(".Out.txt.cadmelon-", 0), 0u) << temp;
    DiscardTempFile(temp);
    EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST(RemoveTempFilesNow, RemovesWhatIsKeptAndForgetsIt) {
    TempFolder folder;
    std::string first, second;
    close(CreateTempFileFor(folder.File("a.txt"), first));
    close(CreateTempFileFor(folder.File("b.txt"), second));
    ForgetTempFile(second); // as after its rename
    RemoveTempFilesNow();
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
    // A file made again under the forgotten name is not the program's any more.
    folder.Write(OwnName(first), "someone else's");
    RemoveTempFilesNow();
    EXPECT_TRUE(std::filesystem::exists(first));
}

TEST(RemoveStaleTempFiles, RemovesLeftoversButNotWhatARunHolds) {
    TempFolder folder;
    folder.Write(".Out.txt.cadmelon-abc123", "cut sh");
    folder.Write(".RateAll.lrn.cadmelon-Q1w2E3", "");
    const char* const others[] = {".hidden", "Out.txt", "x.cadmelon-abc123",
                                  ".Out.txt.cadmelon-ab"};
    for (const char* name : others)
        folder.Write(name, "keep");
    // A link of the form stays, and so does its target; a folder stays.
    folder.Write("target.txt", "target");
    ASSERT_EQ(symlink("target.txt", folder.File(".L.txt.cadmelon-linked").c_str()), 0);
    std::filesystem::create_directory(folder.File(".D.txt.cadmelon-folder"));
    // Kept by this program now, and held by another one.
    std::string mine;
    int fd = CreateTempFileFor(folder.File("Mine.txt"), mine);
    ASSERT_GE(fd, 0);
    close(fd); // the table's own lock outlives the writer's descriptor
    folder.Write(".Theirs.txt.cadmelon-Busy01", "being written");
    int theirs = open(folder.File(".Theirs.txt.cadmelon-Busy01").c_str(), O_RDONLY);
    ASSERT_EQ(flock(theirs, LOCK_EX), 0);

    RemoveStaleTempFiles(folder.path);

    EXPECT_FALSE(folder.Exists(".Out.txt.cadmelon-abc123"));
    EXPECT_FALSE(folder.Exists(".RateAll.lrn.cadmelon-Q1w2E3"));
    for (const char* name : others)
        EXPECT_EQ(folder.Read(name), "keep") << name;
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File(".L.txt.cadmelon-linked")));
    EXPECT_EQ(folder.Read("target.txt"), "target");
    EXPECT_TRUE(std::filesystem::is_directory(folder.File(".D.txt.cadmelon-folder")));
    EXPECT_TRUE(std::filesystem::exists(mine));
    EXPECT_TRUE(folder.Exists(".Theirs.txt.cadmelon-Busy01"));

    // Once no one holds them, they are leftovers too.
    close(theirs);
    ForgetTempFile(mine);
    RemoveStaleTempFiles(folder.path);
    EXPECT_FALSE(std::filesystem::exists(mine));
    EXPECT_FALSE(folder.Exists(".Theirs.txt.cadmelon-Busy01"));
}
