// The command lines of the main program and of cadmelon-split: --help and
// --version are answered, anything else is refused, and neither touches the
// folder it is run in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "RunProgram.h"

namespace {

// A row of the tables for both programs. In exactOut an empty text and nullptr differ: "" demands
// that nothing at all is printed, as in the refused rows, while nullptr selects the checks of the
// help text.
struct ArgumentCase {
    std::vector<std::string> arguments;
    int exitCode;
    const char* exactOut;   // the whole of standard output, or nullptr for the help text
    const char* errMention; // a text the one-line message names, or nullptr for no message
};

// The first of two answerable options wins, but a stray word after --help is still refused. An
// empty argument is quoted as '' and not passed over, and a line feed inside an argument is shown
// as '?', which keeps the message on one line.
const ArgumentCase ArgumentCases[] = {
    {{"--version"}, 0, "cadmelon 3.5\n", nullptr},
    {{"--help"}, 0, nullptr, nullptr},
    {{"--version", "--help"}, 0, "cadmelon 3.5\n", nullptr},
    {{"--bogus"}, 2, "", "'--bogus'"},
    {{"-h"}, 2, "", "'-h'"},
    {{"Trial.txt"}, 2, "", "'Trial.txt'"},
    {{""}, 2, "", "''"},
    {{"--help", "extra"}, 2, "", "'extra'"},
    {{"two\nlines"}, 2, "", "'two?lines'"},
};

// The brackets make empty arguments visible in a failure's trace: {""} becomes "[]", while no
// arguments at all become an empty text.
std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += "[" + word + "]";
    return text;
}

} // namespace

TEST(CommandLine, AnswersOrRefusesWithoutTouchingTheFolder) {
    for (const ArgumentCase& c : ArgumentCases) {
        SCOPED_TRACE(Joined(c.arguments));
        // Each case gets a folder of its own, so a file that turns up in it was left by that one
        // command line.
        TempFolder folder;
        std::vector<std::string> argv{CADMELON_BINARY};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        CommandOutcome outcome = RunCommand(argv, folder.path);

        EXPECT_EQ(outcome.exitCode, c.exitCode);
        // FilesUnder leaves out folders, so this proves that no file was made; an empty subfolder
        // would not show here.
        EXPECT_EQ(FilesUnder(folder.path), std::vector<std::string>{});
        // An escape character would mean that colours, cursor moves or a window title had gone
        // into plain output.
        EXPECT_EQ(outcome.out.find('\033'), std::string::npos);
        if (c.exactOut != nullptr) {
            EXPECT_EQ(outcome.out, c.exactOut);
        } else {
            // rfind with start 0 can match only at the very beginning, so a result of 0 means
            // "begins with", and text further on is not searched.
            EXPECT_EQ(outcome.out.rfind("Usage: cadmelon\n", 0), 0u) << outcome.out;
            EXPECT_NE(outcome.out.find("interactive"), std::string::npos);
            EXPECT_NE(outcome.out.find("current folder"), std::string::npos);
            EXPECT_NE(outcome.out.find("man cadmelon"), std::string::npos);
        }
        if (c.errMention == nullptr) {
            EXPECT_EQ(outcome.err, "");
        } else {
            EXPECT_EQ(outcome.err.rfind("cadmelon: ", 0), 0u) << outcome.err;
            EXPECT_NE(outcome.err.find(c.errMention), std::string::npos) << outcome.err;
            // One line feed in all, standing last, makes the message exactly one line. This is
            // what the "two\nlines" row puts to the test.
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
            EXPECT_EQ(outcome.err.back(), '\n');
        }
    }
}

// On a terminal the interactive run begins by setting the window title; an
// answered command line is not a run and sets nothing.
TEST(CommandLine, VersionOnATerminalIsTheVersionLineAlone) {
    TempFolder folder;
    CommandOutcome outcome =
        RunCommand({CADMELON_BINARY, "--version"}, folder.path, CommandOutput::Terminal);
    EXPECT_EQ(outcome.exitCode, 0);
    // The terminal's own output processing turns the program's "\n" into "\r\n". As the whole text
    // is compared, a title sequence before or after the line would fail here.
    EXPECT_EQ(outcome.out, "cadmelon 3.5\r\n");
    EXPECT_EQ(FilesUnder(folder.path), std::vector<std::string>{});
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenIsAFailure) {
    // Every write to /dev/full fails with ENOSPC. A short buffered answer meets that error only
    // when it is flushed, so the program has to look at the result of the flush before it settles
    // its exit status.
    for (const char* argument : {"--version", "--help"}) {
        SCOPED_TRACE(argument);
        TempFolder folder;
        CommandOutcome outcome =
            RunCommand({CADMELON_BINARY, argument}, folder.path, CommandOutput::Full);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, "cadmelon: cannot write to standard output\n");
        EXPECT_EQ(FilesUnder(folder.path), std::vector<std::string>{});
    }
}

namespace {

// cadmelon-split takes one games file; its options are in the GNU style.
const ArgumentCase SplitArgumentCases[] = {
    {{"--version"}, 0, "cadmelon-split 3.5\n", nullptr},
    {{"--help"}, 0, nullptr, nullptr},
    {{"-h"}, 0, nullptr, nullptr},
    {{"--he"}, 0, nullptr, nullptr},
    {{"big.pgn", "--version"}, 0, "cadmelon-split 3.5\n", nullptr},
    {{"--version", "--bogus"}, 0, "cadmelon-split 3.5\n", nullptr},
    {{}, 2, "", "no games file given"},
    {{"--bogus"}, 2, "", "unknown option '--bogus'"},
    {{"-x"}, 2, "", "unknown option '-x'"},
    {{"--help=now"}, 2, "", "option '--help' takes no value"},
    {{"a.pgn", "b.pgn"}, 2, "", "'b.pgn' is one too many"},
    {{"a.pgn", "two\nlines"}, 2, "", "'two?lines'"},
    {{"--", "--help"}, 1, "", "--help: "},
};

} // namespace

TEST(CommandLine, SplitToolAnswersOrRefusesWithoutTouchingTheFolder) {
    // Here "--he" passes as a short form of --help, and --version is answered before a later
    // unknown option is looked at. After "--" the word "--help" is a file name; no such file
    // exists in the new folder, so that row ends with 1, a failed run, and not with 2, a bad
    // command line.
    for (const ArgumentCase& c : SplitArgumentCases) {
        SCOPED_TRACE(Joined(c.arguments));
        TempFolder folder;
        std::vector<std::string> argv{CADMELON_SPLIT_BINARY};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        CommandOutcome outcome = RunCommand(argv, folder.path);

        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(FilesUnder(folder.path), std::vector<std::string>{});
        if (c.exactOut != nullptr) {
            EXPECT_EQ(outcome.out, c.exactOut);
        } else {
            EXPECT_EQ(outcome.out.rfind("Usage: cadmelon-split FILE.pgn\n", 0), 0u) << outcome.out;
            EXPECT_NE(outcome.out.find("4000 games"), std::string::npos);
            EXPECT_NE(outcome.out.find("man cadmelon-split"), std::string::npos);
        }
        if (c.errMention == nullptr) {
            EXPECT_EQ(outcome.err, "");
        } else {
            EXPECT_EQ(outcome.err.rfind("cadmelon-split: ", 0), 0u) << outcome.err;
            EXPECT_NE(outcome.err.find(c.errMention), std::string::npos) << outcome.err;
            // A bad command line is one line and where to look.
            if (c.exitCode == 2) {
                // The line feed in front makes the hint start a line of its own below the message.
                // The row with exit code 1 is left out, because its command line was well formed.
                EXPECT_NE(outcome.err.find("\nTry 'cadmelon-split --help'.\n"), std::string::npos)
                    << outcome.err;
            }
        }
    }
}

// The counterpart of the main program's test: the exit code is the same, but the message begins
// with this tool's own name.
TEST(CommandLine, ASplitToolAnswerThatCannotBeWrittenIsAFailure) {
    for (const char* argument : {"--version", "--help"}) {
        SCOPED_TRACE(argument);
        TempFolder folder;
        CommandOutcome outcome =
            RunCommand({CADMELON_SPLIT_BINARY, argument}, folder.path, CommandOutput::Full);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, "cadmelon-split: cannot write to standard output\n");
        EXPECT_EQ(FilesUnder(folder.path), std::vector<std::string>{});
    }
}
