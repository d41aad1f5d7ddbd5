// Fatal stops: internal consistency failures and checked file errors.
#pragma once

#include <cstdint>
#include <string>

struct Console;

// The exit codes of the program. A finished run and a quit the user asks for
// (also by the end of input) end with 0; every end on a failure with another:
constexpr int FinishedExitCode = 0;
// another run uses the folder or the learning file, the folder cannot be
// locked, or something that is no journal of the program stands at the
// learning file's journal: the start touched no file;
constexpr int InUseExitCode = 1;
// a file that the run must read (the rating file, the learning file, the
// games file) exists or is named but could not be read whole, and the run
// stopped before the games were resolved or written;
constexpr int InputUnreadableExitCode = 3;
// the run went to its end, but the learning file could not be written;
constexpr int LearnNotWrittenExitCode = 4;
// every fatal stop (a POSIX shell sees 999 as 231). A signal ends with 128 +
// its number.
constexpr int FatalExitCode = 999;

// "Terminating Error: " message, then "Press Enter to Halt...": an empty
// answer (or end of input) ends at once, anything else shows the fatal window
// first; both end with FatalExitCode. The console stays open.
[[noreturn]] void FatalError(Console& con, const std::string& message);

// When pendingError is not 0 (an errno value of the last file operation):
// clears it and shows the fatal window with "An I/O error has occurred at "
// reference ". The result code is " code. Nothing is written otherwise.
void CheckIoResult(Console& con, int16_t reference, int& pendingError);

// The fatal-error window "FATALD" drawn on the console: a framed box with the
// message, a wait for Enter, then the end with exit code 999.
[[noreturn]] void ShowFatalWindow(Console& con, const std::string& message);
