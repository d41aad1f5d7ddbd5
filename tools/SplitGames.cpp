// cadmelon-split: cuts a collection of games larger than one run reads into
// files of at most 4000 games, 1.pgn, 2.pgn and so on in the current folder.
// The bytes are copied as they are, so the files joined in order are the
// collection again, and each cut stands where the program's reader ends a
// game: after a line whose last word is a result token, outside comments.
// The collection is read twice, a block at a time, so that neither it nor a
// game nor a line is ever held whole: once to find the cuts, once to copy.
//
//     cadmelon-split big.pgn
//     cadmelon-split -h | --help | --version
//
// The options are in the GNU style (getopt_long: --he for --help, -- ends
// the options). Exit status: 0 done (or the answer to --help or --version
// written), 1 a file could not be read or written, or standard output could
// not be, 2 a bad command line.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <getopt.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "MiscUnit/TextFile.h"
#include "filesafety/EndingSignals.h"
#include "filesafety/FileChecks.h"
#include "filesafety/TempFiles.h"
#include "pgn/GameEnds.h"
#include "pgn/GameReader.h"

namespace {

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
    "these names are replaced, those left from an earlier, larger split removed;\n"
    "a name that is a symbolic link stops it), and names each file it writes. The\n"
    "bytes are copied as they are, so the files joined in order are the collection\n"
    "again, and each cut stands right after the line that ends a game for cadmelon.\n"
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

constexpr size_t BlockSize = 1 << 20;

// Reads the next block of the collection, of at most most bytes, into
// buffer; false with error set when reading failed. An empty block is the
// end of the file.
bool ReadBlock(int fd, std::vector<char>& buffer, uint64_t most, std::string_view& block,
               int& error) {
    const size_t size = static_cast<size_t>(std::min<uint64_t>(most, buffer.size()));
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), size);
        if (got >= 0) {
            block = std::string_view(buffer.data(), static_cast<size_t>(got));
            return true;
        }
        if (errno != EINTR) {
            error = errno;
            return false;
        }
    }
}

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// The places where the files end: just after the line end of every
// MaxGames-th game, and the end of the collection. The bytes after a Ctrl-Z,
// which ends the text the reader reads, go with the last file, and so do
// blank lines after the last game, rather than into a file of their own.
// False with error set when the collection could not be read.
bool FindCuts(int fd, std::vector<char>& buffer, std::vector<uint64_t>& cuts, int& error) {
    GameEndScan scan;
    long long games = 0;
    uint64_t start = 0;      // the place of the block in the collection
    uint64_t contentEnd = 0; // just after the last byte that is not blank
    for (;;) {
        std::string_view block;
        if (!ReadBlock(fd, buffer, BlockSize, block, error))
            return false;
        if (block.empty())
            break;
        for (size_t at = 0; FindGameEnd(scan, block, at);)
            if (++games % MaxGames == 0)
                cuts.push_back(start + at);
        const auto last = std::find_if_not(block.rbegin(), block.rend(), IsBlank);
        if (last != block.rend())
            contentEnd = start + static_cast<uint64_t>(block.rend() - last);
        start += block.size();
    }
    if (GameEndsWithStream(scan) && ++games % MaxGames == 0)
        cuts.push_back(start);
    if (!cuts.empty() && contentEnd <= cuts.back())
        cuts.pop_back();
    cuts.push_back(start);
    return true;
}

std::string PartName(size_t n) {
    return std::to_string(n) + ".pgn";
}

bool IsFileOf(const struct stat& info, const struct stat& input) {
    return info.st_dev == input.st_dev && info.st_ino == input.st_ino;
}

// The files are written in the current folder only, and never over the
// games read: a name of theirs that is a symbolic link, wherever it leads
// (even to nothing), or another name of the file read stops the run before
// anything is written. False with the message written.
bool OutputsAreSafe(size_t count, const struct stat& input) {
    for (size_t n = 1; n <= count; ++n) {
        const std::string name = PartName(n);
        struct stat info;
        if (stat(name.c_str(), &info) == 0 && IsFileOf(info, input)) {
            std::fprintf(stderr, "%s: %s would be written over the games it reads\n", ProgramName,
                         name.c_str());
            return false;
        }
        if (lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            std::fprintf(stderr, "%s: %s is a symbolic link; nothing is written\n", ProgramName,
                         name.c_str());
            return false;
        }
    }
    return true;
}

// True when the replacement of name is made in the current folder under
// that very name: no link has taken the name since it was looked at.
bool WritesHere(const TextWriter& writer, const std::string& name) {
    struct stat here, folder;
    return OwnNameOfPath(writer.finalPath) == name && stat(".", &here) == 0 &&
           stat(FolderOfPath(writer.finalPath).c_str(), &folder) == 0 && IsFileOf(here, folder);
}

// Writes the next size bytes of the collection to name, through a temporary
// file in the current folder that takes the name once complete. False with
// the message written; the file of that name stays as it was then.
bool WritePart(int fd, std::vector<char>& buffer, const std::string& input, const std::string& name,
               uint64_t size) {
    TextWriter writer;
    if (!StartReplacement(writer, name)) {
        std::fprintf(stderr, "%s: %s: %s\n", ProgramName, name.c_str(),
                     ErrorText(writer.error).c_str());
        return false;
    }
    if (!WritesHere(writer, name)) {
        AbandonReplacement(writer);
        std::fprintf(stderr, "%s: %s became a symbolic link; not written\n", ProgramName,
                     name.c_str());
        return false;
    }
    int readError = 0;
    uint64_t left = size;
    while (left > 0 && writer.error == 0) {
        std::string_view block;
        if (!ReadBlock(fd, buffer, left, block, readError) || block.empty())
            break;
        WriteBytes(writer, block);
        left -= block.size();
    }
    if (left > 0 || writer.error != 0) {
        AbandonReplacement(writer);
        if (writer.error != 0)
            std::fprintf(stderr, "%s: %s: %s\n", ProgramName, name.c_str(),
                         ErrorText(writer.error).c_str());
        else if (readError != 0)
            std::fprintf(stderr, "%s: %s: %s\n", ProgramName, Printable(input).c_str(),
                         ErrorText(readError).c_str());
        else
            std::fprintf(stderr, "%s: %s grew shorter while it was read\n", ProgramName,
                         Printable(input).c_str());
        return false;
    }
    if (!FinishReplacement(writer)) {
        std::fprintf(stderr, "%s: %s: %s\n", ProgramName, name.c_str(),
                     ErrorText(writer.error).c_str());
        return false;
    }
    return true;
}

// After a split of count files the folder holds that split alone: the
// ordinary files that follow the last one written, (count + 1).pgn and on
// to the first name that is missing or is anything else, are what an
// earlier, larger split left, and would be taken for parts of this one.
// The file read is never removed. False with a message when one could not go.
bool RemoveEarlierParts(size_t count, const struct stat& input) {
    for (size_t n = count + 1;; ++n) {
        const std::string name = PartName(n);
        struct stat info;
        if (lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || IsFileOf(info, input))
            return true;
        if (unlink(name.c_str()) != 0) {
            std::fprintf(stderr, "%s: %s: %s\n", ProgramName, name.c_str(),
                         ErrorText(errno).c_str());
            return false;
        }
        std::fprintf(stderr, "%s: removed %s, left from an earlier split\n", ProgramName,
                     name.c_str());
    }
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
    int error = 0;
    const int fd = OpenOrdinaryFile(input, O_RDONLY, error);
    struct stat inputInfo;
    std::vector<char> buffer(BlockSize);
    std::vector<uint64_t> cuts;
    if (fd < 0 || fstat(fd, &inputInfo) != 0 || !FindCuts(fd, buffer, cuts, error) ||
        lseek(fd, 0, SEEK_SET) != 0) {
        if (error == 0)
            error = errno;
        std::fprintf(stderr, "%s: %s: %s\n", ProgramName, Printable(input).c_str(),
                     ErrorText(error).c_str());
        return FailedExit;
    }
    if (!OutputsAreSafe(cuts.size(), inputInfo))
        return FailedExit;
    // Ctrl-C, a hang-up or kill leave no temporary file; what a kill -9 of
    // any of the programs left here goes first.
    InstallEndingSignalHandlers();
    RemoveStaleTempFiles(".");
    uint64_t from = 0;
    for (size_t n = 0; n < cuts.size(); ++n) {
        const std::string name = PartName(n + 1);
        if (!WritePart(fd, buffer, input, name, cuts[n] - from))
            return FailedExit;
        from = cuts[n];
        std::printf("%s\n", name.c_str());
    }
    close(fd);
    if (!RemoveEarlierParts(cuts.size(), inputInfo))
        return FailedExit;
    return FlushedOut() ? 0 : FailedExit;
}
