// The log of every resolved game, LogFileName ("CDLog.txt") in the working
// directory.
#pragma once

#include <string>

struct Console;
struct RunRec;
struct TextWriter;

// Creates the log anew (an old file or link of that name goes first) and
// writes its five header lines; "Cannot allocate Log File" when it cannot be
// created, also when the name is a folder, pipe or device.
void CreateLog(Console& con, const RunRec& rec, TextWriter& log);
// Writes one line and its CR LF.
void WriteLogLine(TextWriter& log, const std::string& line);
// Closes the log (CheckIoResult 753) and reports " Log file: CDLog.txt created".
void CloseLog(Console& con, TextWriter& log);
