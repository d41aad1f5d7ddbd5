// The run sequence: one start of the program is one run, a fixed sequence of
// phases from loading the settings to the closing message.
#pragma once

struct Console;

// Runs the program from start-up to its end; never returns (every ending goes
// through EndProgram).
[[noreturn]] void RunProgram(Console& con);
