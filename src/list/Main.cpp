// cadmelon-list: turns a FIDE rating-list download into the program's rating file.
#include <csignal>
#include <unistd.h>

#include "filesafety/EndingSignals.h"
#include "list/ListRun.h"

int main(int argc, char** argv) {
    // A write past the file size limit fails as a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    // An interrupted run leaves no half-written temporary file behind.
    InstallEndingSignalHandlers();
    ListStreams streams;
    streams.errIsTerminal = isatty(STDERR_FILENO) == 1;
    return RunListProgram(argc, argv, streams);
}
