// The log of every resolved game, LogFileName ("CDLog.txt") in the working
// directory.
#pragma once

#include <string>

struct Console;
struct RunRec;
struct TextWriter;

// Begins the log anew and writes its five header lines. The log is written
// under a temporary name beside it, and an earlier log (or a link of that
// name) stays until the new one takes its place, when the log is closed or
// the run ends: a run that is interrupted or killed leaves the earlier log
// as it was. Where the folder takes no new file, the old log is emptied and
// written where it stands. "Cannot allocate Log File" when it cannot be
// begun, also when the name is a folder, pipe or device.
void CreateLog(Console& con, const RunRec& rec, TextWriter& log);
// Writes one line and its CR LF.
void WriteLogLine(TextWriter& log, const std::string& line);
// Closes the log and puts it in place (CheckIoResult 753), and reports
// " Log file: CDLog.txt created".
void CloseLog(Console& con, TextWriter& log);
// Puts the log, as far as it is written, in place without a word, for a run
// that ends before the log is closed (a quit, a fatal stop); nothing when the
// log is closed already.
void EndLog(TextWriter& log);
