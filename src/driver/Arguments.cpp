/*
 * Answers the command line in two passes: every argument is checked first, and only then is the
 * first one answered. Text goes to the caller's streams and the outcome comes back as a code, so
 * nothing here ends the process.
 */
#include "driver/Arguments.h"

#include <ostream>
#include <string>
#include <string_view>

// The version comes from the build (the project's version number).
#ifndef CADMELON_VERSION
#error "CADMELON_VERSION is set by the build"
#endif

namespace {

const char* const ProgramName = "cadmelon";

const char* const UsageText =
    "Usage: cadmelon\n"
    "       cadmelon --help | --version\n"
    "\n"
    "Cadmelon matches the White and Black players of a file of chess games (PGN)\n"
    "against a rating list, corrects their names, adds WhiteElo and BlackElo tags\n"
    "and remembers its decisions in a learning file.\n"
    "\n"
    "It is interactive and takes no other arguments: started without any, it works\n"
    "in the current folder, takes its settings from Cadmelon.INI there and opens\n"
    "its settings menu, where the files it reads and writes are named.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The whole story: man cadmelon\n";

// An argument as a message shows it: control characters would break the
// message's one line, so they are shown as '?'.
std::string Printable(std::string_view argument) {
    std::string shown(argument);
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, count as
    // below 0x20 and turn into '?'.
    for (char& ch : shown)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f)
            ch = '?';
    return shown;
}

} // namespace

int AnswerArguments(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // Also covers an argc of 0, where argv[1] must not be read.
    if (argc <= 1)
        return StartTheRun;
    // The whole list is checked before out is touched, so "--help x" gives only the refusal of x.
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument != "--help" && argument != "--version") {
            err << ProgramName << ": unknown argument '" << Printable(argument)
                << "' (the program is interactive; see cadmelon --help)\n";
            err.flush();
            return ExitBadArgument;
        }
    }
    if (std::string_view(argv[1]) == "--help")
        out << UsageText;
    else
        out << ProgramName << ' ' << CADMELON_VERSION << '\n';
    // A full disk may show only when buffered text is really written, so the flush must come
    // before the test of out.
    out.flush();
    if (!out) {
        err << ProgramName << ": cannot write to standard output\n";
        err.flush();
        return ExitWriteFailed;
    }
    return ExitAnswered;
}
