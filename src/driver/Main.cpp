#include <climits>
#include <csignal>
#include <iostream>
#include <string>
#include <unistd.h>

#include "driver/Arguments.h"
#include "driver/Console.h"
#include "driver/Run.h"

// The program's file path, shown as the console's title.
static std::string ProgramPath(const char* argv0) {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0)
        return std::string(path, static_cast<size_t>(length));
    return argv0 != nullptr ? argv0 : "cadmelon";
}

int main(int argc, char** argv) {
    if (int answered = AnswerArguments(argc, argv, std::cout, std::cerr); answered != StartTheRun)
        return answered;
    std::ios::sync_with_stdio(false);
    // A file that would grow past the file size limit is to fail the write,
    // as a full disk does, so that the run reports it as an I/O error
    // instead of being stopped halfway through a file.
    std::signal(SIGXFSZ, SIG_IGN);
    Console con = MakeStandardConsole(ProgramPath(argv[0]));
    RunProgram(con);
}
