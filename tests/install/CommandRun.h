// Commands run as a user types them: the programs with arguments, the
// installer, the packager, man and pgn-extract.
#pragma once

#include <string>
#include <vector>

// Where a command's standard output and standard error go.
enum class CommandOutput {
    Captured, // two pipes, read into out and err
    Full,     // standard output is /dev/full (every write fails); err captured
    Terminal, // both on one new pseudo-terminal, read into out
};

struct CommandOutcome {
    int exitCode = -1; // the exit status, or -1 when it was killed or could not start
    std::string out;
    std::string err;
};

// Runs argv[0] (a path, or a name looked up in PATH) with its arguments in
// folder, with standard input from /dev/null, and kills it after
// timeoutSeconds.
CommandOutcome RunCommand(const std::vector<std::string>& argv, const std::string& folder,
                          CommandOutput output = CommandOutput::Captured, int timeoutSeconds = 120);

// The path of a program found in PATH or in /usr/games (where Debian puts
// pgn-extract), or empty.
std::string FindProgram(const std::string& name);

// The paths of the regular files under root, relative to it, sorted.
std::vector<std::string> FilesUnder(const std::string& root);
