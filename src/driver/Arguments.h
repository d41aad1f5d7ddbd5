// The command line. The program is interactive and takes its settings from
// the settings menu, so it runs only when it is given no arguments; like any
// installed tool it answers --help and --version, and it refuses everything
// else. Both are answered, and a refusal is made, before anything in the
// current folder is read or written and before the console is set up.
#pragma once

#include <iosfwd>

// The result of AnswerArguments when the program is to start its run.
constexpr int StartTheRun = -1;

// Exit codes of an answered or refused command line.
constexpr int ExitAnswered = 0;    // --help or --version written
constexpr int ExitWriteFailed = 1; // the answer could not be written to out
constexpr int ExitBadArgument = 2; // an argument that the program does not take

// Looks at argv[1] .. argv[argc - 1]. With none, returns StartTheRun and
// writes nothing. When every argument is --help or --version, writes the
// answer to the first of them to out and returns ExitAnswered (ExitWriteFailed,
// with a one-line message on err, when out fails). Otherwise writes a
// one-line message naming the first other argument to err and returns
// ExitBadArgument.
int AnswerArguments(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
