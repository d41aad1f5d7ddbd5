#include "MiscUnit/Fatal.h"

#include "MiscUnit/Text.h"
#include "driver/Console.h"

#include <algorithm>

namespace {

// The answer to "Press Enter to Halt..." keeps this many characters.
constexpr int HaltAnswerLength = 5;

} // namespace

void FatalError(Console& con, const std::string& message) {
    WriteLineEnd(con);
    WriteText(con, "Terminating Error: ");
    WriteLine(con, message);
    WriteText(con, "Press Enter to Halt...");
    std::string answer;
    // A fatal stop is never reported as success: a bare Enter (or the end
    // of input) skips the window but ends with the window's exit code.
    if (!ReadAnswerOrEnd(con, HaltAnswerLength, answer) || answer.empty())
        EndProgram(con, FatalExitCode, true);
    ShowFatalWindow(con, message);
}

void CheckIoResult(Console& con, int16_t reference, int& pendingError) {
    int code = pendingError;
    pendingError = 0;
    if (code == 0)
        return;
    ShowFatalWindow(con, "An I/O error has occurred at " + std::to_string(reference) +
                             ". The result code is " + std::to_string(code));
}

// This machine has no desktop to open a modal window on, so the window is
// drawn as a framed box in the console and closed with Enter.
void ShowFatalWindow(Console& con, const std::string& message) {
    std::string text = message;
    CutText(text, MaxShortText);
    const std::string title = " FATALD ";
    size_t inner = std::max(text.size(), title.size()) + 2;
    std::string rule(inner, '-');
    Beep(con);
    WriteLineEnd(con);
    WriteLine(con, "+" + title + std::string(inner - title.size(), '-') + "+");
    WriteLine(con, "| " + text + std::string(inner - 1 - text.size(), ' ') + "|");
    WriteLine(con, "+" + rule + "+");
    WriteText(con, " Press Enter to close > ");
    std::string ignored;
    ReadAnswerOrEnd(con, MaxShortText, ignored);
    EndProgram(con, FatalExitCode, true);
}
