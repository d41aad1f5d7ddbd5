// The command line of cadmelon-list.
#pragma once

#include <string>
#include <vector>

#include "list/ListRead.h"

inline const char* const ListProgramName = "cadmelon-list";
inline const char* const ListProgramVersion = "3.5";
inline const char* const DefaultListOutput = "RateAll.txt";

struct ListOptions {
    ListFilters filters;
    std::vector<std::string> gameFiles; // --games, in the order given
    std::string output = DefaultListOutput;
    std::string list; // the LIST that gives the lines: the newest of lists
    // Every LIST argument, and the monthly downloads of --history, in the
    // order given; several of them make a rating history.
    std::vector<std::string> lists;
    std::string historyFolder; // --history: every monthly download in it
    ListMonth month;           // --month: the month of the one LIST
    std::string learningFile;  // --learning: the lines of its FIDE IDs kept with --games
    bool identity = true; // each line's identity comment and the month line; off: the bare format
    bool help = false;
    bool version = false;
};

// Reads the arguments (argv[0] is the program). False with error set to the
// message for a bad command line.
bool ParseListOptions(int argc, char** argv, ListOptions& options, std::string& error);
// The --help text.
std::string ListUsageText();
// The filters as the comment line of the output names them.
std::string DescribeFilters(const ListOptions& options);
