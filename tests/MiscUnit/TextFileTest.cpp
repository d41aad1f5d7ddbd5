// Text files: every kind of line end, Ctrl-Z, long lines, atomic replacement.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "MiscUnit/TextFile.h"
#include "RunProgram.h"

namespace {

// Round trip through a real file: writes the bytes, then collects lines until the reader reports
// the end. The open check is an EXPECT because ASSERT macros work only in functions returning
// void.
std::vector<std::string> LinesOf(const std::string& bytes, size_t maxChars = 255) {
    TempFolder folder;
    folder.Write("f.txt", bytes);
    LineReader reader;
    EXPECT_TRUE(OpenLineReader(reader, folder.File("f.txt")));
    std::vector<std::string> lines;
    std::string line;
    // The end is tested before each read, so an empty file gives no lines, while a lone line feed
    // gives one empty line.
    while (!AtEndOfText(reader)) {
        ReadTextLine(reader, line, maxChars);
        lines.push_back(line);
    }
    CloseLineReader(reader);
    return lines;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(ReadTextLine, EndsLinesAtCrLfCrOrLf) {
    // CR LF counts as one line end, but LF CR as two, hence the empty line in the sixth case. The
    // Ctrl-Z literals are split because a hex escape would swallow the letters after it. The
    // explicit length 4 keeps the embedded NUL in the string.
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"", {}},
        {"\n", {""}},
        {"a\x1a"
         "b\nc",
         {"a"}},
        {"\x1a"
         "abc",
         {}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(LinesOf(c.bytes), c.lines);
    }
}

TEST(ReadTextLine, SkipsTheRestOfALongLine) {
    std::string longLine(100000, 'x');
    // The remaining 99745 characters must be dropped up to the line end, not handed out as further
    // lines.
    Lines lines = LinesOf(longLine + "\r\nnext\r\n", 255);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(255, 'x'));
    EXPECT_EQ(lines[1], "next");
}

TEST(OpenLineReader, FailsForMissingFilesAndFolders) {
    TempFolder folder;
    LineReader reader;
    EXPECT_FALSE(OpenLineReader(reader, folder.File("missing.txt")));
    EXPECT_EQ(reader.error, ENOENT);
    EXPECT_FALSE(OpenLineReader(reader, folder.path));
}

TEST(ReplaceFileAtomically, ReplacesWholeAndLeavesNoTemporaryFile) {
    TempFolder folder;
    folder.Write("state.lrn", "old\r\n");
    // Starts nonzero so that the later check proves success stores 0.
    int error = -1;
    EXPECT_TRUE(ReplaceFileAtomically(folder.File("state.lrn"), "new\r\n", error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(folder.Read("state.lrn"), "new\r\n");
    // Only the replaced file is left in the folder.
    int entries = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder.path)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(ReplaceFileAtomically, LeavesTheOldFileWhenTheFolderCannotBeWritten) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    TempFolder folder;
    folder.Write("state.lrn", "old\r\n");
    // Mode 0555 takes away write permission, so no entry can be created or renamed in the folder.
    chmod(folder.path.c_str(), 0555);
    int error = 0;
    EXPECT_FALSE(ReplaceFileAtomically(folder.File("state.lrn"), "new\r\n", error));
    EXPECT_NE(error, 0);
    // Permission comes back here because a file cannot be deleted from a read-only folder.
    chmod(folder.path.c_str(), 0755);
    EXPECT_EQ(folder.Read("state.lrn"), "old\r\n");
}

TEST(ReplaceFileAtomically, FailsInAMissingFolder) {
    TempFolder folder;
    int error = 0;
    EXPECT_FALSE(ReplaceFileAtomically(folder.File("gone/state.lrn"), "x", error));
    EXPECT_EQ(error, ENOENT);
}

TEST(TextWriter, ReportsAFullDevice) {
    TextWriter writer;
    ASSERT_TRUE(CreateTextFile(writer, "/dev/full"));
    // Every write to this device fails with ENOSPC. The test relies on the failure showing at the
    // latest when the writer is closed.
    WriteBytes(writer, std::string(1 << 17, 'x'));
    EXPECT_FALSE(CloseTextWriter(writer));
    EXPECT_EQ(writer.error, ENOSPC);
}
