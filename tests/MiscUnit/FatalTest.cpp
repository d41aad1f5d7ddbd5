// Fatal stops: the halt prompt, the fatal window and pending file errors.
#include <gtest/gtest.h>

#include "MiscUnit/Fatal.h"
#include "ScriptedConsole.h"

// The lone newline answers the prompt with an empty line. The output is compared whole, so any
// text written after the prompt would fail here.
TEST(FatalError, EmptyAnswerEndsWithoutTheWindowButNeverWithZero) {
    ScriptedConsole sc("\n");
    EXPECT_EQ(ExitCodeOf([&] { FatalError(sc.con, "Logic 5398"); }), 999);
    EXPECT_EQ(sc.Output(), "\nTerminating Error: Logic 5398\nPress Enter to Halt...");
}

TEST(FatalError, EndOfInputCountsAsEnter) {
    ScriptedConsole sc("");
    EXPECT_EQ(ExitCodeOf([&] { FatalError(sc.con, "Logic 5398"); }), 999);
    EXPECT_EQ(sc.Output().find("FATALD"), std::string::npos);
}

TEST(FatalError, AnyTypedTextOpensTheFatalWindow) {
    for (const char* answer : {" \n", "x\n", "halt now\n"}) {
        SCOPED_TRACE(answer);
        // Each answer already ends its own line, so the newline added here leaves one more empty
        // line of input after the prompt is answered. The answer of one space shows that a blank
        // counts as typed text.
        ScriptedConsole sc(std::string(answer) + "\n");
        EXPECT_EQ(ExitCodeOf([&] { FatalError(sc.con, "INI logic #1849"); }), 999);
        EXPECT_NE(sc.Output().find("FATALD"), std::string::npos);
        EXPECT_NE(sc.Output().find("| INI logic #1849 "), std::string::npos);
    }
}

TEST(CheckIoResult, DoesNothingWithoutPendingError) {
    ScriptedConsole sc;
    int pending = 0;
    CheckIoResult(sc.con, 614, pending);
    EXPECT_EQ(sc.Output(), "");
    EXPECT_EQ(pending, 0);
}

TEST(CheckIoResult, ReportsReferenceAndCodeInTheFatalWindowOnly) {
    ScriptedConsole sc("\n");
    int pending = 28;
    EXPECT_EQ(ExitCodeOf([&] { CheckIoResult(sc.con, 640, pending); }), 999);
    // The error is cleared through the reference before the stop, so the same code is not still
    // pending afterwards.
    EXPECT_EQ(pending, 0);
    const std::string out = sc.Output();
    EXPECT_NE(out.find("An I/O error has occurred at 640. The result code is 28"),
              std::string::npos);
    // The same empty line would make FatalError skip the window, so a file error must reach it
    // without the halt prompt.
    EXPECT_EQ(out.find("Terminating Error"), std::string::npos);
}
