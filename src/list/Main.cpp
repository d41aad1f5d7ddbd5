// cadmelon-list: turns a FIDE rating-list download into the program's rating file.
#include <csignal>
#include <unistd.h>

#include "filesafety/TempFiles.h"
#include "list/ListRun.h"

// An interrupted run leaves no half-written temporary file behind.
static void OnSignal(int signal) {
    RemoveTempFilesNow();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

int main(int argc, char** argv) {
    // A write past the file size limit fails as a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, OnSignal);
    ListStreams streams;
    streams.errIsTerminal = isatty(STDERR_FILENO) == 1;
    return RunListProgram(argc, argv, streams);
}
