// cadmelon-split: cuts a collection of games larger than one run reads into
// files of at most 4000 games, 1.pgn, 2.pgn and so on in the current folder.
// The bytes are copied as they are, so the files joined in order are the
// collection again, and each cut stands where the program's reader ends a
// game: after a line whose last word is a result token, outside comments.
//
//     cadmelon-split big.pgn
//     cadmelon-split -h | --help | --version
//
// The options are in the GNU style (getopt_long: --he for --help, -- ends
// the options). Exit status: 0 done (or the answer to --help or --version
// written), 1 a file could not be read or written, or standard output could
// not be, 2 a bad command line.
#include <cstdio>
#include <getopt.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "MiscUnit/ByteScan.h"
#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "filesafety/EndingSignals.h"
#include "filesafety/TempFiles.h"
#include "pgn/GameReader.h"

namespace {

constexpr char CtrlZ = '\x1a';
constexpr int FailedExit = 1;
constexpr int UsageExit = 2;

// The version comes from the build (the project's version number), as the
// program's own.
#ifndef CADMELON_VERSION
#error "CADMELON_VERSION is set by the build"
#endif

const char* const ProgramName = "cadmelon-split";

const char* const UsageText =
    "Usage: cadmelon-split FILE.pgn\n"
    "       cadmelon-split -h | --help | --version\n"
    "\n"
    "Cuts a collection of games larger than one run of cadmelon reads into files of\n"
    "at most 4000 games, 1.pgn, 2.pgn and so on in the current folder (files of\n"
    "these names are replaced), and names each file it writes. The bytes are copied\n"
    "as they are, so the files joined in order are the collection again, and each\n"
    "cut stands right after the line that ends a game for cadmelon.\n"
    "\n"
    "  -h, --help  show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 a bad command\n"
    "line. The whole story: man cadmelon-split\n";

const struct option LongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// An argument as a message shows it: control characters would break the
// message's one line, so they are shown as '?'.
std::string Printable(std::string_view argument) {
    std::string shown(argument);
    for (char& ch : shown)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f)
            ch = '?';
    return shown;
}

int Refuse(const std::string& problem) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", ProgramName, problem.c_str(), ProgramName);
    return UsageExit;
}

// Standard output flushed; false (with a message) when it could not be
// written whole.
bool FlushedOut() {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
        return true;
    std::fprintf(stderr, "%s: cannot write to standard output\n", ProgramName);
    return false;
}

// The places just after the line end of every MaxGames-th game: where the
// files are cut. Lines end as the reader ends them, and the reader's text
// ends at a Ctrl-Z; the bytes after it go with the last file.
std::vector<size_t> CutPlaces(const std::string& bytes) {
    std::vector<size_t> cuts;
    bool inComment = false;
    long long games = 0;
    std::string squeezed;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    for (const char* p = begin; p < end;) {
        const char* lineEnd = FindFirstOf(p, end, '\r', '\n', CtrlZ);
        const std::string_view line(p, static_cast<size_t>(lineEnd - p));
        const bool outside = EndsOutsideComments(line, inComment);
        squeezed.assign(line.substr(0, MaxGameLine));
        SqueezeLongText(squeezed);
        int16_t code = 0;
        const bool terminated = outside && IsTerminatorLine(squeezed, code);
        if (lineEnd == end || *lineEnd == CtrlZ)
            break;
        p = lineEnd + 1;
        if (*lineEnd == '\r' && p < end && *p == '\n')
            ++p;
        if (terminated && ++games % MaxGames == 0)
            cuts.push_back(static_cast<size_t>(p - begin));
    }
    return cuts;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

int main(int argc, char** argv) {
    opterr = 0;
    for (;;) {
        const int code = getopt_long(argc, argv, "h", LongOptions, nullptr);
        if (code == -1)
            break;
        if (code == 'h' || code == 'V') {
            if (code == 'h')
                std::fputs(UsageText, stdout);
            else
                std::printf("%s %s\n", ProgramName, CADMELON_VERSION);
            return FlushedOut() ? 0 : FailedExit;
        }
        // A long option is its argument (--help=x: a value given to an
        // option that takes none); a short one is its letter, which may
        // stand in a group (-xh).
        const std::string_view given = argv[optind - 1];
        if (!given.starts_with("--"))
            return Refuse("unknown option '-" + Printable(std::string(1, char(optopt))) + "'");
        if (given.find('=') != std::string_view::npos)
            return Refuse("option '" + Printable(given.substr(0, given.find('='))) +
                          "' takes no value");
        return Refuse("unknown option '" + Printable(given) + "'");
    }
    if (argc - optind != 1)
        return Refuse(argc - optind == 0 ? "no games file given"
                                         : "one games file only: '" + Printable(argv[optind + 1]) +
                                               "' is one too many");
    const std::string input = argv[optind];
    std::string bytes;
    int error = 0;
    if (!ReadWholeFile(input, bytes, error)) {
        std::fprintf(stderr, "cadmelon-split: %s: %s\n", input.c_str(), ErrorText(error).c_str());
        return FailedExit;
    }
    std::vector<size_t> cuts = CutPlaces(bytes);
    // Blank lines after the last game go with it rather than into a file of
    // their own.
    if (!cuts.empty() && bytes.find_first_not_of(" \t\r\n", cuts.back()) == std::string::npos)
        cuts.pop_back();
    cuts.push_back(bytes.size());
    for (size_t n = 0; n < cuts.size(); ++n) {
        const std::string name = std::to_string(n + 1) + ".pgn";
        if (SameFile(name, input)) {
            std::fprintf(stderr, "cadmelon-split: %s would be written over the games it reads\n",
                         name.c_str());
            return FailedExit;
        }
    }
    // Ctrl-C, a hang-up or kill leave no temporary file; what a kill -9 of
    // any of the programs left here goes first.
    InstallEndingSignalHandlers();
    RemoveStaleTempFiles(".");
    size_t from = 0;
    for (size_t n = 0; n < cuts.size(); ++n) {
        const std::string name = std::to_string(n + 1) + ".pgn";
        if (!ReplaceFileAtomically(name, bytes.substr(from, cuts[n] - from), error)) {
            std::fprintf(stderr, "cadmelon-split: %s: %s\n", name.c_str(),
                         ErrorText(error).c_str());
            return FailedExit;
        }
        from = cuts[n];
        std::printf("%s\n", name.c_str());
    }
    return FlushedOut() ? 0 : FailedExit;
}
