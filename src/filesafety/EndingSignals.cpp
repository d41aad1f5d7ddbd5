#include "filesafety/EndingSignals.h"

#include <pthread.h>
#include <unistd.h>

#include "filesafety/TempFiles.h"

namespace {

constexpr int EndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
// A process ended by a signal tells it by its exit code, as shells do.
constexpr int SignalExitBase = 128;

void EndingSignalSet(sigset_t& set) {
    sigemptyset(&set);
    for (int sig : EndingSignals)
        sigaddset(&set, sig);
}

// Only async-signal-safe calls: unlink (inside RemoveTempFilesNow) and _exit.
// Nothing after the interrupted instruction runs again, so a temporary file
// cut short here is never renamed into place.
extern "C" void OnEndingSignal(int sig) {
    RemoveTempFilesNow();
    _exit(SignalExitBase + sig);
}

} // namespace

void InstallEndingSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    // A second ending signal waits while the first is handled.
    EndingSignalSet(action.sa_mask);
    for (int sig : EndingSignals) {
        struct sigaction previous = {};
        if (sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &action, nullptr);
    }
}

bool BlockEndingSignals(SignalMask& mask) {
    sigset_t ending;
    EndingSignalSet(ending);
    return pthread_sigmask(SIG_BLOCK, &ending, &mask.saved) == 0;
}

void RestoreSignalMask(const SignalMask& mask) {
    pthread_sigmask(SIG_SETMASK, &mask.saved, nullptr);
}
