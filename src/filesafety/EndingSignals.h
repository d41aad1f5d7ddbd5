// The signals that end either program from outside: Ctrl-C (SIGINT),
// Ctrl-backslash (SIGQUIT), a hang-up of the terminal (SIGHUP) and kill (SIGTERM). Each
// removes the temporary files kept in TempFiles and ends the process at once
// with exit code 128 + the signal's number. Every file the programs replace
// is written completely under a temporary name and renamed into place, an
// append is made under a journal while these signals wait, and the handler
// never returns, so an interrupted run leaves each file as it was or
// complete. What SIGKILL leaves (a temporary file, a journal) the next start
// of either program in the folder puts right (see FolderLock).
//
// The handler runs on the thread that does all file work: the worker threads
// (MiscUnit/WorkerPool) are started with the ending signals blocked.
#pragma once

#include <csignal>

// The signal mask of a thread before BlockEndingSignals.
struct SignalMask {
    sigset_t saved;
};

// Installs the one handler for every ending signal (before anything is
// written); a signal that the program was started ignoring (nohup, a
// background job) stays ignored.
void InstallEndingSignalHandlers();
// Blocks the ending signals on the calling thread, so that threads started
// now never take them and a file written meanwhile is not left half done;
// mask gets the mask to restore. True when they are blocked.
bool BlockEndingSignals(SignalMask& mask);
// Restores the mask of BlockEndingSignals; a signal that came meanwhile is
// taken now.
void RestoreSignalMask(const SignalMask& mask);
