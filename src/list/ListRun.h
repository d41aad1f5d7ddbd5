// The run of cadmelon-list: the command line read, the list read and
// filtered, narrowed to the games when asked, and the rating file written.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "list/ListOptions.h"
#include "list/ListRead.h"

// Where the run writes: the usage and version texts go to out, messages and
// progress to err; progress only when err is a terminal.
struct ListStreams {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool errIsTerminal = false;
};

// The whole run; returns the exit status: 0 done, 1 a file could not be
// read or written, 2 a bad command line.
int RunListProgram(int argc, char** argv, const ListStreams& streams);

// The month of the list read: a rating file's month line; the month a text
// list of one kind heads its rating column with; else the month FIDE writes
// in the names of its monthly files ("standard_feb25frl.zip"), the file's
// inside an archive or the archive's; else the date of the archive's file in
// the archive. Unknown (year 0) when none says it, or when it names a month
// after today's. source tells, in the summary's words, what told it ("the
// file name"); empty when unknown.
ListMonth MonthOfList(const ListRead& read, std::string& source);
ListMonth MonthOfList(const ListRead& read);

// The first line of the written file: a comment naming the list, its kind
// and month, the filters and the counts (continued on further comment lines,
// CR LF between them, where one line of 255 bytes cannot hold it all). namesCut and names count
// only with
// --games.
std::string ListCommentLine(const ListOptions& options, const ListRead& read, size_t written,
                            size_t games, size_t names, size_t namesCut);
// The file's bytes: the comment line, then the given lines, each ended by CR LF.
std::string RatingFileBytes(const std::string& comment, const std::vector<std::string>& lines);
