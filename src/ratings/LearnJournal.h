// The journal and lock of a learning file, so that no decision is lost: not
// to a run that ends before it rewrites the file (Ctrl-C, a closed terminal,
// a crash, a power cut), nor to a second run that uses the same learning file
// from another folder.
//
// The journal stands beside the learning file, named after it with
// "-journal" added ('RateAll.lrn-journal'). Each decision made at a choice
// menu is appended to it in the learning file's own form (its FIDE ID
// included, when it has one), one line, and
// flushed to disk before the run goes on. The next run that rewrites the
// learning file (at its end, or a refresh) puts those decisions on top of it
// and removes the journal; until then every run that reads the learning file
// finds them there, as decisions of this run.
//
// The journal is also the lock. A run that will write the learning file (Learn
// on, or a refresh) holds a lock (flock) on the journal from before it reads
// the learning file to its end, so no other run reads the file while it may
// still change, and a second run that finds the lock taken ends at once. The
// journal is only ever removed by the run that holds its lock, and a run that
// takes the lock makes sure the name still leads to the file it locked.
//
// One journal is held at a time in a process; its state is kept here, so that
// the program's end releases it however the program ends.
#pragma once

#include <string>

struct LearnEntry;
struct LearnLists;

enum class LearnLockResult {
    Held,      // the lock is held and the journal open
    InUse,     // another run holds the lock
    Unguarded, // the journal could not be made (a folder that refuses new files):
               // the learning file cannot be replaced there either
};

// The journal's name for the learning file learningFile: beside the file that
// the name leads to (links followed), so that every name of one learning file
// gives one journal.
std::string LearnJournalName(const std::string& learningFile);

// Opens (creating it when missing, with the learning file's permissions) and
// locks the journal of learningFile, without waiting.
LearnLockResult LockLearnFile(const std::string& learningFile);

// Reads the journal of learningFile (held or not) into the learned list of
// lists, before any decision of the run: for each name the latest line,
// unless the loaded list already holds that very decision. A line cut short
// by a run that was killed while writing it is dropped (from the file too,
// when the journal is held).
void LoadLearnJournal(const std::string& learningFile, LearnLists& lists);

// Appends entry to the held journal and flushes it to disk. Without a held
// journal, or when the disk refuses, the decision stays only in the run's
// learned list, as it always did.
void JournalDecision(const LearnEntry& entry);

// The run was cancelled at its output question: the decisions it journaled
// are dropped, those of earlier runs stay.
void DropRunDecisions();

// The learning file holds every decision of the journal: the journal goes,
// and the lock with it.
void ClearLearnJournal();

// Ends the hold: a journal that holds nothing is removed, the lock is
// released. Called at every end of the program (also through atexit).
void ReleaseLearnLock();

// Releases the lock when it goes out of scope: a run's state holds one, so
// that a run that ends by unwinding (as in tests) lets the lock go too.
struct LearnLockHold {
    LearnLockHold() = default;
    ~LearnLockHold() { ReleaseLearnLock(); }
    LearnLockHold(const LearnLockHold&) = delete;
    LearnLockHold& operator=(const LearnLockHold&) = delete;
};
