// The signals that end the program from outside: Ctrl-C (SIGINT), a hang-up
// of the terminal (SIGHUP) and kill (SIGTERM). Each removes the temporary
// files kept in TempFiles and ends the process at once with exit code 128 +
// the signal's number. Every file the program replaces is written completely
// under a temporary name and renamed into place, and the handler never
// returns, so an interrupted run leaves each file as it was or complete.
//
// The handler runs on the thread that does all file work: threads started
// for the scoring of names are started with the ending signals blocked.
#pragma once

#include <csignal>

// The signal mask of a thread before BlockEndingSignals.
struct SignalMask {
    sigset_t saved;
};

// Installs the handlers of SIGINT, SIGTERM and SIGHUP (before anything is
// written); a signal that the program was started ignoring stays ignored.
void InstallEndingSignalHandlers();
// Blocks the ending signals on the calling thread, so that threads started
// now never take them; mask gets the mask to restore.
void BlockEndingSignals(SignalMask& mask);
// Restores the mask of BlockEndingSignals; a signal that came meanwhile is
// taken now.
void RestoreSignalMask(const SignalMask& mask);
