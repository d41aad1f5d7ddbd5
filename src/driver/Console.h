// The console: the one seam through which the program talks to its user.
//
// Everything the program shows goes through WriteText and friends, every
// answer comes from ReadAnswer, and every ending of the program goes through
// EndProgram. Tests build a Console over string streams with a tick source of
// their own and an exit hook that unwinds instead of ending the process.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "MiscUnit/Text.h"

struct Console {
    std::istream* in = nullptr;
    std::ostream* out = nullptr;
    bool isTerminal = false;             // escape sequences (title, clear) only on a terminal
    std::string programPath;             // the window title
    std::function<uint32_t()> tickCount; // 32-bit millisecond tick counter
    std::function<void(int exitCode)> exitHook; // when set, called instead of ending the process
    // When set, called once as the program ends through EndProgram, before
    // the temporary files go: what a run leaves behind however it ends.
    std::function<void()> beforeEnd;
    // The run's own clean-up (its locks let go), when set: EndProgram calls it
    // once, before the exit hook and the end of the process.
    std::function<void()> onEnd;
};

// A Console over the process's standard input and output.
Console MakeStandardConsole(const std::string& programPath);

// Sets the title (on a terminal only). The window geometry of a desktop
// console has no meaning on a terminal.
void SetConsoleGeometry(Console& con);

void WriteText(Console& con, std::string_view text);
// WriteText, then a line end.
void WriteLine(Console& con, std::string_view text);
// Writes text that comes from the user's files (names, sites, file names,
// rating lines). On a terminal its control characters are shown in caret
// notation (ESC as ^[, DEL as ^?), so that a file cannot retitle, clear or
// move the terminal; elsewhere the bytes go out unchanged.
void WriteUserText(Console& con, std::string_view text);
// The text as WriteUserText shows it on a terminal: VisibleText
// (MiscUnit/Text.h).
// WriteUserText, then a line end.
void WriteUserLine(Console& con, std::string_view text);
void WriteNumber(Console& con, long long value);
void WriteLineEnd(Console& con);
// Clears the window (an escape sequence on a terminal, nothing otherwise).
void ClearConsole(Console& con);

// The longest answers the dialogues keep: a pause's line (read and dropped)
// and a yes/no answer.
constexpr int PauseAnswerLength = 255;
constexpr int YesNoAnswerLength = 3;

// Flushes what was written, then reads one line and returns its first
// maxChars characters (maxChars is never negative; a trailing CR is dropped).
// At end of input the program ends as QuitProgram does.
std::string ReadAnswer(Console& con, int maxChars);
// The same, for the two prompts where end of input counts as Enter:
// returns false at end of input, leaving line empty.
bool ReadAnswerOrEnd(Console& con, int maxChars, std::string& line);

// The one exit funnel. leaveOpen marks the console "(Inactive ...)" instead of
// closing it (fatal stops and the missing rating file).
[[noreturn]] void EndProgram(Console& con, int exitCode, bool leaveOpen);

// The current value of the 32-bit millisecond tick counter.
uint32_t CurrentTicks(Console& con);

// Writes the BEL character and flushes.
void Beep(Console& con);
// Reads an answer of at most 3 characters: true for Y/y first, Q/q quits, else false.
bool AskYesNo(Console& con);
// Line end, " Press Enter to continue... ", then reads and discards a line.
void PressEnter(Console& con);
// Closes the console and ends with exit code 0; nothing is saved.
[[noreturn]] void QuitProgram(Console& con);
