// The file checks of both programs: a pipe or device is known on its opened
// descriptor without waiting, names of one file are one identity, and the
// folder of a path.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "RunProgram.h"
#include "filesafety/FileChecks.h"

// Nothing ever opens the pipe for writing, so a plain blocking open for reading would wait without
// end and hang the test. Getting EINVAL back is what shows that the call did not wait.
TEST(OpenOrdinaryFile, RefusesAPipeWithoutWriterAtOnceAndOpensAFile) {
    TempFolder folder;
    ASSERT_EQ(mkfifo(folder.File("pipe").c_str(), 0600), 0);
    folder.Write("file.txt", "text");
    ASSERT_EQ(mkdir(folder.File("sub").c_str(), 0700), 0);
    struct Case {
        const char* name;
        int access;
        int error; // 0: opened
    };
    // A plain open of a folder with O_RDONLY succeeds, so EISDIR on the "sub" read row can only
    // come from a look at what was opened.
    const Case cases[] = {
        {"pipe", O_RDONLY, EINVAL}, {"sub", O_RDONLY, EISDIR}, {"sub", O_WRONLY, EISDIR},
        {"file.txt", O_RDONLY, 0},  {"file.txt", O_WRONLY, 0}, {"missing", O_RDONLY, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.access == O_RDONLY ? " read" : " write"));
        // Neither value a row expects is -1, so a call that leaves error unset fails the rows that
        // open a file as well.
        int error = -1;
        const int fd = OpenOrdinaryFile(folder.File(c.name), c.access, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(fd >= 0, c.error == 0);
        if (fd >= 0) {
            // Blocking again, as any descriptor of a file.
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            close(fd);
        }
    }
}

TEST(IdentityOf, NamesOfOneFileAreOneIdentity) {
    TempFolder folder;
    folder.Write("real.txt", "text");
    ASSERT_EQ(symlink("real.txt", folder.File("link.txt").c_str()), 0);
    // new.txt is never made in this test, so the link has a target name but no target file.
    ASSERT_EQ(symlink("new.txt", folder.File("dangling.txt").c_str()), 0);
    EXPECT_TRUE(SameFile(IdentityOf(folder.File("real.txt")), IdentityOf(folder.File("link.txt"))));
    EXPECT_TRUE(
        SameFile(IdentityOf(folder.File("./real.txt")), IdentityOf(folder.File("real.txt"))));
    // stat fails for both of these names, so their identity cannot rest on device and inode and
    // has to come from the name the link leads to.
    EXPECT_TRUE(
        SameFile(IdentityOf(folder.File("dangling.txt")), IdentityOf(folder.File("new.txt"))));
    EXPECT_FALSE(SameFile(IdentityOf(folder.File("real.txt")), IdentityOf(folder.File("new.txt"))));
    // open follows the link, so the descriptor belongs to real.txt although the name given was
    // link.txt.
    const int fd = open(folder.File("link.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(SameFile(IdentityOfDescriptor(fd), IdentityOf(folder.File("real.txt"))));
    close(fd);
    // The link's text is the bare "new.txt", which counts from the folder the link stands in and
    // not from the current folder.
    EXPECT_EQ(ResolvedPath(folder.File("dangling.txt")), folder.File("new.txt"));
}

TEST(FolderOfPath, IsTheFolderTheFileStandsIn) {
    struct Case {
        const char* path;
        const char* folder;
        const char* own;
    };
    // The edges are a path without a slash, which gives "." and not an empty name, a file directly
    // under the root, which keeps its "/", and a dot inside a folder's name.
    const Case cases[] = {{"RateAll.lrn", ".", "RateAll.lrn"},
                          {"/RateAll.lrn", "/", "RateAll.lrn"},
                          {"d.v2/RateAll.lrn", "d.v2", "RateAll.lrn"},
                          {"/a/b/c.txt", "/a/b", "c.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderOfPath(c.path), c.folder);
        EXPECT_EQ(OwnNameOfPath(c.path), c.own);
    }
}

TEST(ProbeNewFile, MakesAndRemovesOnlyItsOwnFile) {
    TempFolder folder;
    folder.Write("there.txt", "keep");
    int closeError = -1;
    EXPECT_TRUE(ProbeNewFile(folder.File("new.txt"), closeError));
    EXPECT_EQ(closeError, 0);
    EXPECT_FALSE(folder.Exists("new.txt"));
    // A file that already exists makes the probe fail and must keep its bytes, so the probe may
    // neither truncate it nor remove it afterwards.
    EXPECT_FALSE(ProbeNewFile(folder.File("there.txt"), closeError));
    EXPECT_EQ(folder.Read("there.txt"), "keep");
    EXPECT_FALSE(ProbeNewFile(folder.File("no/such/new.txt"), closeError));
}
