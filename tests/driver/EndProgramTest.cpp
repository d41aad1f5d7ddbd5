// Every ending of the program goes through EndProgram, which removes the
// temporary files still kept, so that no ending leaves one behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "driver/Console.h"
#include "filesafety/TempFiles.h"

TEST(EndProgram, RemovesTheTemporaryFilesStillKept) {
    for (bool leaveOpen : {false, true}) {
        SCOPED_TRACE(leaveOpen);
        TempFolder folder;
        std::string temp;
        int fd = CreateTempFileFor(folder.File("TrialOut.txt"), temp);
        ASSERT_GE(fd, 0);
        close(fd);
        ScriptedConsole sc;
        EXPECT_EQ(ExitCodeOf([&] { EndProgram(sc.con, 999, leaveOpen); }), 999);
        EXPECT_FALSE(std::filesystem::exists(temp));
    }
}

TEST(EndProgram, LetsTheRunCleanUpOnceBeforeItEnds) {
    ScriptedConsole sc;
    int cleanUps = 0;
    sc.con.onEnd = [&] { ++cleanUps; };
    EXPECT_EQ(ExitCodeOf([&] { EndProgram(sc.con, 3, false); }), 3);
    EXPECT_EQ(cleanUps, 1);
    // Once only: a later end (of a console that outlives its run) calls nothing.
    EXPECT_EQ(ExitCodeOf([&] { EndProgram(sc.con, 0, false); }), 0);
    EXPECT_EQ(cleanUps, 1);
}
