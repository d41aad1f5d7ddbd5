// Helpers for the tests of cadmelon-list: lists read from fixtures or bytes,
// and runs of the program itself.
#pragma once

#include <string>
#include <vector>

#include "list/ListRead.h"

// The path of a fixture of tests/fixtures/list.
std::string ListFixture(const std::string& name);

// A list read through the program's readers.
struct ReadResult {
    bool good = false;
    std::string error; // the open error or read.fatal
    ListRead read;
    std::vector<std::string> lines;      // OrderedRatingLines
    std::vector<std::string> identities; // the identity comment of each line, "" for none
};
// The identity comments of read's lines, in the order of OrderedRatingLines.
std::vector<std::string> OrderedIdentities(const ListRead& read);
ReadResult ReadListFile(const std::string& path, const ListFilters& filters = {});
ReadResult ReadListBytes(const std::string& bytes, const ListFilters& filters = {});

// A run of build/cadmelon-list in folder with the given arguments.
struct ListRunOutcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};
ListRunOutcome RunListBinary(const std::string& folder, const std::vector<std::string>& args);
// What a run in a fresh folder writes to standard output ("-o -" before args);
// the run must succeed.
std::string ListRunOutput(const std::vector<std::string>& args);

// FIDE's combined text header (from the fixture) and a line of it with the
// given fields in their columns.
std::string CombinedHeader();
struct CombinedFields {
    std::string name;
    std::string fed = "NOR";
    std::string standard;
    std::string rapid;
    std::string blitz;
    std::string flag;
};
std::string CombinedLine(const CombinedFields& fields);
// A combined text list of the header and these players, CR LF.
std::string CombinedList(const std::vector<CombinedFields>& players);
