// The console's common dialogue steps: answers read, yes/no, Enter, the end.
#include <gtest/gtest.h>

#include "ScriptedConsole.h"
#include "driver/Console.h"

TEST(ReadAnswer, CutsToItsLengthAndDropsCarriageReturn) {
    ScriptedConsole sc("abcdefgh\nxy\r\n\n");
    EXPECT_EQ(ReadAnswer(sc.con, 5), "abcde");
    EXPECT_EQ(ReadAnswer(sc.con, 5), "xy");
    EXPECT_EQ(ReadAnswer(sc.con, 5), "");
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
