/*
 * Points a console's streams, ticks and exit at the test's own members.
 */
#include "ScriptedConsole.h"

ScriptedConsole::ScriptedConsole(const std::string& script) : in(script) {
    con.in = &in;
    con.out = &out;
    con.isTerminal = false;
    con.programPath = "cadmelon";
    con.tickCount = [this] { return ticks; };
    con.exitHook = [](int code) { throw ProgramEnded{code}; };
}

void ScriptedConsole::SetScript(const std::string& script) {
    // Reading past the script's end sets flags that str() keeps.
    in.clear();
    in.str(script);
}
