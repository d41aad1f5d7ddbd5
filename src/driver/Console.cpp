#include "driver/Console.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

#include "MiscUnit/TempFiles.h"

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

void WriteChar(Console& con, char ch) {
    con.out->put(ch);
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

void ClearConsole(Console& con) {
    if (!con.isTerminal)
        return;
    *con.out << "\033[H\033[2J\033[3J";
}

bool ReadAnswerOrEnd(Console& con, int maxChars, std::string& line) {
    con.out->flush();
    line.clear();
    if (!std::getline(*con.in, line) && line.empty())
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (maxChars >= 0 && line.size() > static_cast<size_t>(maxChars))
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
    // However the run ends, no temporary file of a replacement stays behind.
    RemoveTempFilesNow();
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
    std::string answer = ReadAnswer(con, 3);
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
    ReadAnswer(con, 255);
}

void QuitProgram(Console& con) {
    EndProgram(con, 0, false);
}
