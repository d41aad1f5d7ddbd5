// A console for tests: answers from a script, output captured, a tick counter
// the test sets, and an exit hook that unwinds with the exit code.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "driver/Console.h"

// Thrown by the exit hook where the program would end.
struct ProgramEnded {
    int exitCode;
};

struct ScriptedConsole {
    std::istringstream in;
    std::ostringstream out;
    uint32_t ticks = 0;
    Console con;

    // script: the answer lines, each ended by "\n".
    explicit ScriptedConsole(const std::string& script = "");
    // Everything written so far.
    std::string Output() const { return out.str(); }
    // Replaces the remaining script.
    void SetScript(const std::string& script);
};

// Runs body and returns the exit code it ended with, or -1 when it returned.
template <class Body> int ExitCodeOf(Body&& body) {
    try {
        body();
    } catch (const ProgramEnded& ended) {
        return ended.exitCode;
    }
    return -1;
}
