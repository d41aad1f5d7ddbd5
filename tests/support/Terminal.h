// The program in a real pseudo-terminal: wait for a text, then type an answer.
#pragma once

#include <string>
#include <sys/types.h>

struct TerminalRun {
    pid_t pid = -1;
    int master = -1;
    std::string seen; // everything the program wrote so far
    size_t mark = 0;  // where the next wait starts looking
};

// Starts build/cadmelon in folder on a new pseudo-terminal.
bool StartInTerminal(TerminalRun& run, const std::string& folder);
// Waits until text appears after the last mark; moves the mark past it.
bool WaitFor(TerminalRun& run, const std::string& text, int timeoutMs = 10000);
// True when nothing more arrives within quietMs (the program is waiting).
bool StaysQuiet(TerminalRun& run, int quietMs);
// Types a line and Enter.
void TypeLine(TerminalRun& run, const std::string& line);
// Waits for the program to end; its exit code, or -1.
int WaitForExit(TerminalRun& run, int timeoutMs = 10000);
