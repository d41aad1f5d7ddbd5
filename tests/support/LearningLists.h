// Learning lists and files for tests: a record naming the learning file,
// lists loaded with given entries, the decisions a run learned, the bytes of
// an earlier runs' learning file, and a disk whose second read fails.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ratings/LearnFile.h"
#include "settings/RunRec.h"

// A fresh record whose learning file is path.
RunRec LearnRec(const std::string& path);
// Lists whose loaded list holds entries in that order, in at least minSlots
// slots (the slots past the entries empty).
LearnLists LoadedLists(const std::vector<LearnEntry>& entries, size_t minSlots = 0);
// The decisions of the run's learned list: its slots up to the first empty one.
int DecisionsLearned(const LearnLists& lists);
// A learning file of earlier runs with count entries, none for a player of
// the sample games, about 46 bytes a line.
std::string OldLearningFile(int count);

// The learning file's read seam set, for the life of the record, to fail the
// second read as a failing disk does (a file of more than one block).
struct FailingSecondRead {
    FailingSecondRead();
    ~FailingSecondRead();
    FailingSecondRead(const FailingSecondRead&) = delete;
    FailingSecondRead& operator=(const FailingSecondRead&) = delete;
};
