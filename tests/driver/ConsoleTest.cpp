// The console's common dialogue steps: answers read, yes/no, Enter, the end.
#include <gtest/gtest.h>

#include "ScriptedConsole.h"
#include "driver/Console.h"

// Scripts the lines a user would type, calls one dialogue step at a time and checks what it
// returns, what it writes and with which code it ends the program. The script is used up in order,
// so a later call takes up where the one before left off, and the output adds up over a test. A
// step expected to end the program runs inside ExitCodeOf, which hands the exit code to the test.
TEST(ReadAnswer, CutsToItsLengthAndDropsCarriageReturn) {
    ScriptedConsole sc("abcdefgh\nxy\r\n\n");
    EXPECT_EQ(ReadAnswer(sc.con, 5), "abcde");
    EXPECT_EQ(ReadAnswer(sc.con, 5), "xy");
    EXPECT_EQ(ReadAnswer(sc.con, 5), "");
}

// The byte counts are passed because a string built from a bare literal would stop at its first
// zero byte: 11 for the name, 1 zero, 4 for .lrn and 1 line end make 17.
TEST(ReadAnswer, EndsTheKeptTextAtAZeroByte) {
    // The name used and the name shown are the same: nothing after the zero
    // byte counts, up to the line end.
    ScriptedConsole sc(std::string("RateAll.txt\0.lrn\n", 17) + std::string("\0\0\0\r\n", 5) +
                       "next\n");
    EXPECT_EQ(ReadAnswer(sc.con, 63), "RateAll.txt");
    EXPECT_EQ(ReadAnswer(sc.con, 63), "");
    EXPECT_EQ(ReadAnswer(sc.con, 63), "next");
}

TEST(ReadAnswer, DropsTheRestOfALongLineAndReadsTheNextWhole) {
    const std::string longLine = "abc" + std::string(1 << 20, 'x') + "\r\n";
    ScriptedConsole sc(longLine + "abcdef\r\n" + "abcde\r\n" + "ab\r\r\n");
    EXPECT_EQ(ReadAnswer(sc.con, 5), "abcxx");
    EXPECT_EQ(ReadAnswer(sc.con, 5), "abcde");
    // This answer fills the limit of 5 exactly, and its CR must go although it comes after the
    // last kept character.
    EXPECT_EQ(ReadAnswer(sc.con, 5), "abcde");
    // Only the CR at the line end goes.
    EXPECT_EQ(ReadAnswer(sc.con, 5), "ab\r");
}

TEST(ReadAnswer, TakesALastLineWithoutLineEnd) {
    ScriptedConsole sc("last");
    EXPECT_EQ(ReadAnswer(sc.con, 63), "last");
    EXPECT_EQ(ExitCodeOf([&] { ReadAnswer(sc.con, 63); }), 0);
}

TEST(ReadAnswer, AtEndOfInputEndsLikeQuit) {
    ScriptedConsole sc("");
    EXPECT_EQ(ExitCodeOf([&] { ReadAnswer(sc.con, 63); }), 0);
    EXPECT_EQ(sc.Output(), "");
}

TEST(ReadAnswerOrEnd, ReportsEndOfInput) {
    ScriptedConsole sc("x\n");
    std::string line;
    EXPECT_TRUE(ReadAnswerOrEnd(sc.con, 10, line));
    EXPECT_EQ(line, "x");
    EXPECT_FALSE(ReadAnswerOrEnd(sc.con, 10, line));
    // The string still held "x" from the first call, so this shows that it is emptied at the end
    // of input.
    EXPECT_EQ(line, "");
}

TEST(AskYesNo, TakesTheFirstCharacter) {
    struct Case {
        const char* answer;
        bool yes;
    } cases[] = {{"y", true}, {"yes", true}, {"Yx", true},  {"Y", true},   {"n", false},
                 {"", false}, {"x", false},  {" y", false}, {"no", false}, {"yyyy", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ScriptedConsole sc(std::string(c.answer) + "\n");
        EXPECT_EQ(AskYesNo(sc.con), c.yes);
    }
}

TEST(AskYesNo, QuitsOnQ) {
    for (const char* answer : {"q\n", "Q\n", "quit\n"}) {
        SCOPED_TRACE(answer);
        ScriptedConsole sc(answer);
        EXPECT_EQ(ExitCodeOf([&] { AskYesNo(sc.con); }), 0);
    }
}

// The "q" is an ordinary line to this step, while AskYesNo would quit on it.
TEST(PressEnter, ShowsItsPromptAndAcceptsAnyLine) {
    ScriptedConsole sc("q\n");
    PressEnter(sc.con);
    EXPECT_EQ(sc.Output(), "\n Press Enter to continue... ");
}

TEST(Beep, WritesTheBellCharacter) {
    ScriptedConsole sc;
    Beep(sc.con);
    EXPECT_EQ(sc.Output(), "\a");
}

TEST(Console, WritesNoEscapeSequencesWhenNotATerminal) {
    ScriptedConsole sc;
    SetConsoleGeometry(sc.con);
    ClearConsole(sc.con);
    EXPECT_EQ(sc.Output(), "");
}

TEST(Console, OnATerminalSetsTitleAndMarksItInactiveWhenLeftOpen) {
    ScriptedConsole sc;
    sc.con.isTerminal = true;
    sc.con.programPath = "/opt/cadmelon";
    SetConsoleGeometry(sc.con);
    EXPECT_EQ(sc.Output(), "\033]0;/opt/cadmelon\007");
    EXPECT_EQ(ExitCodeOf([&] { EndProgram(sc.con, 0, true); }), 0);
    EXPECT_EQ(sc.Output(), "\033]0;/opt/cadmelon\007\033]0;(Inactive /opt/cadmelon)\007");
}

TEST(WriteUserText, ShowsControlCharactersInCaretNotationOnATerminalOnly) {
    const std::string site = "\033]2;owned\a \x7f\t\r\x01Wijk \xe9\x9b";
    // The caret form is the code plus 64: escape is 27, and 27 + 64 = 91 is "[". Code 127 becomes
    // ^?, and bytes from 128 up stay as they are.
    EXPECT_EQ(VisibleText(site), "^[]2;owned^G ^?^I^M^AWijk \xe9\x9b");
    ScriptedConsole terminal;
    terminal.con.isTerminal = true;
    WriteUserText(terminal.con, site);
    EXPECT_EQ(terminal.Output(), VisibleText(site));
    ScriptedConsole plain;
    WriteUserText(plain.con, site);
    EXPECT_EQ(plain.Output(), site);
}
