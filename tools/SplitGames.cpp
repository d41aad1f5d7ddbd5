// cadmelon-split: cuts a collection of games larger than one run reads into
// files of at most 4000 games, 1.pgn, 2.pgn and so on in the current folder.
// The bytes are copied as they are, so the files joined in order are the
// collection again, and each cut stands where the program's reader ends a
// game: after a line whose last word is a result token, outside comments.
//
//     cadmelon-split big.pgn
//
// Exit status: 0 done, 1 a file could not be read or written, 2 a bad
// command line.
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "MiscUnit/ByteScan.h"
#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "pgn/GameReader.h"

namespace {

constexpr char CtrlZ = '\x1a';
constexpr int FailedExit = 1;
constexpr int UsageExit = 2;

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
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: cadmelon-split FILE.pgn\n"
                             "Cuts FILE.pgn into 1.pgn, 2.pgn, ... of at most 4000 games each.\n");
        return UsageExit;
    }
    const std::string input = argv[1];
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
    return 0;
}
