// The journal and lock of a learning file, so that no decision is lost: not
// to a run that ends before it rewrites the file (Ctrl-C, a closed terminal,
// a crash, a power cut), nor to a second run that uses the same learning file
// from another folder or through another name.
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
// A run that will write the learning file (Learn on, or a refresh) holds two
// locks (flock) from before it reads the learning file to its end: one on the
// learning file itself, which every name of the file (a hard link, a link)
// meets, and one on the journal, which outlasts a rewrite that puts a new
// file in place of the old. No other run reads the file while it may still
// change, and a second run that finds a lock taken ends at once. The journal
// is only ever removed by the run that holds its lock, and a run that takes
// a lock makes sure the name still leads to the file it locked.
//
// Only the program's own journal is used: an ordinary file with one name,
// that the run may read and write. Anything else at the journal's name (a
// folder, a FIFO, a link, a file the run may not open) is never read
// through, never written and never removed; the caller is told what stands
// there.
//
// The journal is the run's: the run driver owns one LearnJournal and lends
// it to the routine that records an answer.
#pragma once

#include <string>
#include <sys/types.h>

struct LearnEntry;
struct LearnLists;

// The journal of one run and its locks.
struct LearnJournal {
    int fd = -1;               // the journal, open and locked; -1 when not held
    int fileFd = -1;           // the learning file itself, locked; -1 when none is
    std::string path;          // the journal's name (LearnJournalName)
    off_t startSize = 0;       // its size when the run took it: earlier runs' decisions
    bool folderSynced = false; // the journal's name is on disk
    int answers = 0;           // decisions the run was given at menus, kept or not
    LearnJournal() = default;
    ~LearnJournal(); // ReleaseLearnLock
    LearnJournal(const LearnJournal&) = delete;
    LearnJournal& operator=(const LearnJournal&) = delete;
};

enum class LearnLockResult {
    Held,    // the locks are held and the journal open
    InUse,   // another run holds a lock
    Unkept,  // the journal cannot be made (the error tells why); the learning
             // file itself is locked where it exists
    InTheWay // something that is no journal of the program stands at its name
};

// What stands at the journal's name, when it is no journal of the program.
enum class JournalObstacle { None, Folder, Link, Special, ManyNames, Unopenable };

// Why the journal could not be had: for Unkept the errno of its creation, for
// InTheWay what stands there (and for Unopenable the errno of the open).
struct JournalTrouble {
    JournalObstacle obstacle = JournalObstacle::None;
    int error = 0;
};

// The journal's name for the learning file learningFile: beside the file that
// the name leads to (links followed), so that every name of one learning file
// gives one journal.
std::string LearnJournalName(const std::string& learningFile);

// The journal's name as the user knows the learning file: the learning file's
// name with "-journal" added, or, when that name is a link, the journal's
// full name beside the file the link leads to.
std::string LearnJournalShownName(const std::string& learningFile);

// What the user is told of trouble: "it is a folder", "it is a symbolic
// link", the system's text of an error and the like.
std::string JournalTroubleText(const JournalTrouble& trouble);

// Locks the learning file and opens (creating it when missing, with the
// learning file's permissions and always writable by its owner) and locks
// its journal, without waiting; trouble tells why when the result is Unkept
// or InTheWay. Held at once when journal already holds the locks.
LearnLockResult LockLearnFile(LearnJournal& journal, const std::string& learningFile,
                              JournalTrouble& trouble);

// For a run that will not write the learning file: true when nothing stands
// at the journal's name or the program's own journal does; false with
// trouble set when something else stands there.
bool CheckLearnJournal(const std::string& learningFile, JournalTrouble& trouble);

// Reads the journal of learningFile (held in journal or not) into the
// learned list of lists, before any decision of the run: for each name the
// latest line, unless the loaded list already holds that very decision. A
// line cut short by a run that was killed while writing it is dropped (from
// the file too, when the journal is held). Nothing is read from anything but
// the program's own journal.
void LoadLearnJournal(LearnJournal& journal, const std::string& learningFile, LearnLists& lists);

// Counts an answer given at a menu and appends entry to the held journal,
// flushed to disk. Without a held journal, or when the disk refuses, the
// decision stays only in the run's learned list.
void JournalDecision(LearnJournal& journal, const LearnEntry& entry);

// True when the journal holds decisions and still stands at its name: they
// are there for the next run.
bool JournalKeepsDecisions(const LearnJournal& journal);

// The run was cancelled at its output question: the decisions it journaled
// are dropped, those of earlier runs stay.
void DropRunDecisions(LearnJournal& journal);

// The learning file holds every decision of the journal: the journal goes,
// and the locks with it.
void ClearLearnJournal(LearnJournal& journal);

// Ends the hold: a journal that holds nothing is removed, the locks are
// released. The run calls it at every end of the program.
void ReleaseLearnLock(LearnJournal& journal);
