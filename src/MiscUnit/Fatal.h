// Fatal stops: internal consistency failures and checked file errors.
#pragma once

#include <cstdint>
#include <string>

struct Console;

// The exit code of every fatal stop.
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
