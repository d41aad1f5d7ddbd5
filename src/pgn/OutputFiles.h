// The output files: all games to one file, or split into Rated and Unranked.
#pragma once

#include <string>

struct Console;
struct RunRec;
struct GameTable;
struct TextWriter;
struct DroppedJournal;

// Writes the games to the files that rec.Process names; false only when the
// user cancelled at an existing file.
bool WriteOutputFiles(Console& con, const RunRec& rec, const GameTable& table);

// Writes one game (a line end, the text with CR as CR LF and an empty line
// after the tags when the moves begin with move 1, a line end); file errors
// end through CheckIoResult 614.
void WriteGame(Console& con, TextWriter& file, const std::string& text);

// Tells the user of an append journal that a killed run left and that was
// removed without its output being cut back (nothing when there is nothing
// to tell): the output named, why it was kept as it is, and the journal.
void ReportDroppedJournal(Console& con, const DroppedJournal& dropped);
