// The file layer reads ordinary files only: a device never ends, a pipe
// without a writer never opens, and either would stop the program for good
// (a learning file or settings file linked to /dev/full did).
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "MiscUnit/TextFile.h"
#include "RunProgram.h"

namespace {

// One path that must be refused, with the errno value expected for it: EISDIR for a folder, EINVAL
// for the rest.
struct NotAFile {
    const char* what;
    std::string path;
    int error;
};

// A case that the system cannot set up is left out instead of failing the test. The pipe and the
// link are made inside folder, so call this once per folder: a second call would find both names
// taken and drop those cases.
std::vector<NotAFile> NotFiles(const TempFolder& folder) {
    std::vector<NotAFile> cases = {{"a folder", folder.path, EISDIR}};
    for (const char* device : {"/dev/zero", "/dev/full", "/dev/null"})
        if (access(device, R_OK) == 0)
            cases.push_back({device, device, EINVAL});
    std::string pipe = folder.File("pipe");
    // Nothing opens this pipe for writing, so a plain blocking open for reading would wait
    // forever.
    if (mkfifo(pipe.c_str(), 0600) == 0)
        cases.push_back({"a pipe without writer", pipe, EINVAL});
    std::string link = folder.File("link");
    // The link itself lies in an ordinary folder; what counts is the kind of file it leads to.
    if (access("/dev/zero", R_OK) == 0 && symlink("/dev/zero", link.c_str()) == 0)
        cases.push_back({"a link to a device", link, EINVAL});
    return cases;
}

} // namespace

TEST(OpenLineReader, RefusesWhatIsNotAnOrdinaryFile) {
    TempFolder folder;
    for (const NotAFile& c : NotFiles(folder)) {
        SCOPED_TRACE(c.what);
        LineReader reader;
        EXPECT_FALSE(OpenLineReader(reader, c.path));
        EXPECT_EQ(reader.error, c.error);
        EXPECT_EQ(reader.file, nullptr);
        std::string line;
        // Reading after a refused open must fail cleanly, although the reader holds no file.
        EXPECT_FALSE(ReadTextLine(reader, line, 255));
    }
}

TEST(ReadWholeFile, RefusesWhatIsNotAnOrdinaryFile) {
    TempFolder folder;
    for (const NotAFile& c : NotFiles(folder)) {
        SCOPED_TRACE(c.what);
        // Starts filled, so that the check below proves a refused read empties it.
        std::string bytes = "old";
        int error = 0;
        EXPECT_FALSE(ReadWholeFile(c.path, bytes, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(bytes, "");
    }
}

TEST(OpenLineReader, StillReadsAnOrdinaryFileThroughALink) {
    TempFolder folder;
    folder.Write("real.txt", "one\r\ntwo");
    ASSERT_EQ(symlink(folder.File("real.txt").c_str(), folder.File("link.txt").c_str()), 0);
    LineReader reader;
    ASSERT_TRUE(OpenLineReader(reader, folder.File("link.txt")));
    std::string line;
    EXPECT_TRUE(ReadTextLine(reader, line, 255));
    EXPECT_EQ(line, "one");
    CloseLineReader(reader);
    std::string bytes;
    int error = 0;
    EXPECT_TRUE(ReadWholeFile(folder.File("link.txt"), bytes, error));
    // The whole file keeps its CR LF, which the line reader above took off.
    EXPECT_EQ(bytes, "one\r\ntwo");
}
