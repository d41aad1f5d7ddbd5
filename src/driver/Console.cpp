#include "driver/Console.h"

#include <cassert>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <unistd.h>
#include <utility>

#include "filesafety/TempFiles.h"

Console MakeStandardConsole(const std::string& programPath) {
    Console con;
    con.in = &std::cin;
    con.out = &std::cout;
    con.isTerminal = isatty(STDOUT_FILENO) == 1;
    con.programPath = programPath;
    con.tickCount = [] {
        using namespace std::chrono;
        auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        return static_cast<uint32_t>(ms);
    };
    return con;
}

static void WriteTitle(Console& con, const std::string& title) {
    if (!con.isTerminal)
        return;
    *con.out << "\033]0;" << title << '\007';
    con.out->flush();
}

void SetConsoleGeometry(Console& con) {
    WriteTitle(con, con.programPath);
}

void WriteText(Console& con, std::string_view text) {
    con.out->write(text.data(), text.size());
}

void WriteUserText(Console& con, std::string_view text) {
    if (!con.isTerminal) {
        WriteText(con, text);
        return;
    }
    const std::string shown = VisibleText(text);
    WriteText(con, shown);
}

void WriteUserLine(Console& con, std::string_view text) {
    WriteUserText(con, text);
    WriteLineEnd(con);
}

void WriteNumber(Console& con, long long value) {
    *con.out << value;
}

// On a terminal every finished line is shown at once, so that a long phase
// (the matching of many names) shows its progress; elsewhere output is
// flushed before each read only.
void WriteLineEnd(Console& con) {
    con.out->put('\n');
    if (con.isTerminal)
        con.out->flush();
}

void WriteLine(Console& con, std::string_view text) {
    WriteText(con, text);
    WriteLineEnd(con);
}

void ClearConsole(Console& con) {
    if (!con.isTerminal)
        return;
    *con.out << "\033[H\033[2J\033[3J";
}

// The line is read in pieces straight from the stream's buffer and only what
// the prompt keeps is stored, so an endless line (a file of zero bytes given
// as input) costs no memory. The kept part ends at a zero byte: the rest of
// such a line is dropped, so that a name shown is always the name used.
bool ReadAnswerOrEnd(Console& con, int maxChars, std::string& line) {
    con.out->flush();
    line.clear();
    std::istream& in = *con.in;
    std::streambuf* source = in.good() ? in.rdbuf() : nullptr;
    if (source == nullptr)
        return false;
    // One byte beyond the prompt's length is kept for a CR that may end it.
    assert(maxChars >= 0);
    const size_t keep = static_cast<size_t>(maxChars) + 1;
    bool any = false;
    bool cut = false;       // a zero byte or the length ended the kept part
    bool lastWasCr = false; // the line's last byte so far
    for (;;) {
        const int next = source->sbumpc();
        if (next == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            break;
        }
        const char ch = static_cast<char>(next);
        any = true;
        if (ch == '\n')
            break;
        lastWasCr = ch == '\r';
        if (cut)
            continue;
        if (ch == '\0' || line.size() >= keep) {
            cut = true;
            continue;
        }
        line.push_back(ch);
    }
    if (!any)
        return false;
    if (!cut && lastWasCr && !line.empty())
        line.pop_back();
    if (line.size() > static_cast<size_t>(maxChars))
        line.resize(static_cast<size_t>(maxChars));
    return true;
}

std::string ReadAnswer(Console& con, int maxChars) {
    std::string line;
    if (!ReadAnswerOrEnd(con, maxChars, line))
        QuitProgram(con);
    return line;
}

void EndProgram(Console& con, int exitCode, bool leaveOpen) {
    // Taken first: an end on the way through it does not call it again.
    if (con.beforeEnd) {
        const std::function<void()> finish = std::move(con.beforeEnd);
        con.beforeEnd = nullptr;
        finish();
    }
    // However the run ends, no temporary file of a replacement stays behind.
    RemoveTempFilesNow();
    if (con.onEnd) {
        const std::function<void()> cleanUp = std::move(con.onEnd);
        con.onEnd = nullptr;
        cleanUp();
    }
    if (leaveOpen)
        WriteTitle(con, "(Inactive " + con.programPath + ")");
    con.out->flush();
    if (con.exitHook)
        con.exitHook(exitCode);
    std::exit(exitCode);
}

uint32_t CurrentTicks(Console& con) {
    return con.tickCount ? con.tickCount() : 0;
}

void Beep(Console& con) {
    con.out->put('\007');
    con.out->flush();
}

bool AskYesNo(Console& con) {
    std::string answer = ReadAnswer(con, YesNoAnswerLength);
    if (answer.empty())
        return false;
    char first = answer[0];
    if (first == 'Q' || first == 'q')
        QuitProgram(con);
    return first == 'Y' || first == 'y';
}

void PressEnter(Console& con) {
    WriteLineEnd(con);
    WriteText(con, " Press Enter to continue... ");
    ReadAnswer(con, PauseAnswerLength);
}

void QuitProgram(Console& con) {
    EndProgram(con, 0, false);
}
