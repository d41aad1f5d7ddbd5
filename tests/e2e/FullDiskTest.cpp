// A run whose append to an output meets a full disk: the output is cut back
// to its old games at once, the run says so, and the decisions of the run
// still reach the learning file. The disk is made full by the file size
// limit (RLIMIT_FSIZE, which fails a write as a full disk does) and, where
// the test may mount one (as the superuser), by a small tmpfs file system.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

#include "RunFolders.h"
#include "RunProgram.h"
#include "SettingsFiles.h"
#include "TextChecks.h"

namespace {

constexpr size_t Page = 4096;
// Enough copies of the sample's games that the append needs many pages.
constexpr int GameCopies = 60;
// An old output of whole pages: whatever is appended needs a new page.
const std::string OldOutput = std::string(2 * Page - 2, 'x') + "\r\n";
// Enter at the menu, GN at the go prompt (no pauses), append, Enter at the end.
const std::string Answers = "\ngn\na\n\n";

// The sample's ratings and its games many times, with settings that ask no
// question (certainty 9 and up taken, and learned), and no log.
void PrepareFolder(const TempFolder& folder) {
    CopySampleWith(folder, QuietSettings());
    const std::string games = folder.Read("Trial.txt");
    std::string many;
    for (int i = 0; i < GameCopies; ++i)
        many += games;
    folder.Write("Trial.txt", many);
}

// The learning file that the run writes where there is room.
std::string LearningFileWithRoom() {
    TempFolder folder;
    PrepareFolder(folder);
    RunOutcome run = RunCadmelon(folder, "\ngn\n\n");
    EXPECT_EQ(run.exitCode, 0) << run.transcript;
    EXPECT_TRUE(folder.Exists("RateAll.lrn")) << "the run learned no name";
    return folder.Exists("RateAll.lrn") ? folder.Read("RateAll.lrn") : "";
}

void ExpectCutBackAndLearned(const TempFolder& folder, const RunOutcome& run,
                             const std::string& reason, const std::string& learned) {
    EXPECT_EQ(run.exitCode, 0) << run.transcript;
    EXPECT_TRUE(Contains(run.transcript, "\n Could not append to TrialOut.txt - " + reason +
                                             "\n TrialOut.txt is left as it was\n"))
        << run.transcript;
    EXPECT_FALSE(Contains(run.transcript, "games appended"));
    EXPECT_FALSE(Contains(run.transcript, "I/O error"));
    EXPECT_TRUE(Contains(run.transcript, "\n updating Learning file...\n"));
    EXPECT_TRUE(Contains(run.transcript, " Done. Press enter... "));
    EXPECT_TRUE(folder.Read("TrialOut.txt") == OldOutput) << "the old games were not kept whole";
    EXPECT_EQ(folder.Exists("RateAll.lrn") ? folder.Read("RateAll.lrn") : "", learned);
    EXPECT_EQ(HiddenFilesIn(folder), "");
}

// A tmpfs file system mounted on a folder for as long as it lives.
struct SmallDisk {
    std::string path;
    bool mounted = false;
    SmallDisk(const std::string& at, size_t bytes) : path(at) {
        const std::string options = "size=" + std::to_string(bytes);
        mounted = mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted)
            umount(path.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
};

// Fills the file system of folder but for pages pages, with a file of its own.
void FillAllBut(const TempFolder& folder, size_t pages) {
    const int fd = open(folder.File("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(Page, 'f');
    size_t written = 0;
    while (write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size()))
        written += Page;
    ASSERT_GT(written, pages * Page);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(written - pages * Page)), 0);
    close(fd);
}

} // namespace

TEST(FullDisk, AnAppendPastTheFileSizeLimitIsCutBackAndTheDecisionsAreKept) {
    const std::string learned = LearningFileWithRoom();
    TempFolder folder;
    PrepareFolder(folder);
    folder.Write("TrialOut.txt", OldOutput);
    RunLimits limits;
    limits.maxFileBytes = static_cast<long long>(OldOutput.size() + Page);
    RunOutcome run = RunCadmelonWithLimits(folder, Answers, limits);
    ExpectCutBackAndLearned(folder, run, "File too large", learned);
}

TEST(FullDisk, AnAppendToAFullFileSystemIsCutBackAndTheDecisionsAreKept) {
    const std::string learned = LearningFileWithRoom();
    TempFolder folder;
    SmallDisk disk(folder.path, 512 * 1024);
    if (!disk.mounted)
        GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);
    PrepareFolder(folder);
    folder.Write("TrialOut.txt", OldOutput);
    // Room for the settings, the journal and the learning file, not for the
    // games.
    FillAllBut(folder, 4);
    RunOutcome run = RunCadmelon(folder, Answers);
    ExpectCutBackAndLearned(folder, run, "No space left on device", learned);
}
