#include "log/Log.h"

#include "MiscUnit/Fatal.h"
#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "settings/RunRec.h"

namespace {

// Checked when the log is closed: writes in between fail silently and the
// first failure stays pending until then.
constexpr int16_t LogCloseReference = 753;

// Closes the log; a log written under a temporary name takes its place.
void PutLogInPlace(TextWriter& log) {
    if (log.tempName.empty())
        CloseTextWriter(log);
    else
        FinishReplacement(log);
}

} // namespace

void CreateLog(Console& con, const RunRec& rec, TextWriter& log) {
    // Made anew, never written through a link left in its place; a folder,
    // pipe or device of that name is a log that cannot be made.
    if (!StartFreshReplacement(log, LogFileName) &&
        (!IsRefusedByFolder(log.error) || !CreateFreshTextFile(log, LogFileName)))
        FatalError(con, "Cannot allocate Log File");
    WriteLogLine(log, "");
    WriteLogLine(log, " Note: existing ratings have not been replaced. Display");
    WriteLogLine(log, "       is for comparision purposes only.");
    WriteLogLine(log, "");
    WriteLogLine(log, " Options: " + std::to_string(rec.Selection) + "," +
                          std::to_string(rec.ConsiderLevel) + "," + std::to_string(rec.AutoSelect) +
                          ",L");
}

void WriteLogLine(TextWriter& log, const std::string& line) {
    // Keep the first failure: it is the one reported when the log is closed.
    const int pending = log.error;
    WriteBytes(log, line);
    WriteBytes(log, "\r\n");
    if (pending != 0)
        log.error = pending;
}

void CloseLog(Console& con, TextWriter& log) {
    PutLogInPlace(log);
    CheckIoResult(con, LogCloseReference, log.error);
    WriteLineEnd(con);
    WriteText(con, " Log file: ");
    WriteText(con, LogFileName);
    WriteLine(con, " created");
}

void EndLog(TextWriter& log) {
    if (log.file != nullptr)
        PutLogInPlace(log);
}
