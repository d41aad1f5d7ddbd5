#include "settings/FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <glob.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "MiscUnit/Fatal.h"
#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "resolve/Underwrite.h"
#include "settings/RunRec.h"

namespace {

// An extension list is made of three-letter extensions written one after the other.
constexpr size_t ExtensionLength = 3;
// Error reference of closing the probe file.
constexpr int16_t ProbeCloseReference = 204;

const char* const DefaultMark = "*";

void WriteLine(Console& con, const std::string& text) {
    WriteText(con, text);
    WriteLineEnd(con);
}

bool IsOrdinaryFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An ordinary file that can be opened for reading. Devices and pipes are left
// alone: opening some of them would wait or have side effects.
bool CanOpenForReading(const std::string& path) {
    if (!IsOrdinaryFile(path))
        return false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// The pattern search: wildcards (*, ? and [...]) do not match a leading "." of
// a name, the way hidden files stay out of a listing; a backslash is an
// ordinary character of a name.
bool PatternMatchesOrdinaryFile(const std::string& pattern) {
    glob_t found{};
    bool matched = false;
    if (glob(pattern.c_str(), GLOB_NOSORT | GLOB_NOESCAPE, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc && !matched; ++i)
            matched = IsOrdinaryFile(found.gl_pathv[i]);
    }
    globfree(&found);
    return matched;
}

// Asks whether to give up on the name and take the default; no ends the program.
void OfferDefault(Console& con, std::string& name) {
    WriteLineEnd(con);
    WriteText(con, " Restore default file? y/n > ");
    if (!AskYesNo(con))
        QuitProgram(con);
    name = DefaultMark;
}

} // namespace

std::string CompleteExtension(Console& con, const std::string& name,
                              const std::string& extensions) {
    if (extensions.size() % ExtensionLength != 0)
        FatalError(con, "Logic MiscUnit 397");
    std::string typed = name;
    CutText(typed, MaxFileName);
    if (typed.find('.') != std::string::npos || extensions.empty())
        return typed;
    for (size_t at = 0; at < extensions.size(); at += ExtensionLength) {
        std::string candidate = typed + "." + extensions.substr(at, ExtensionLength);
        CutText(candidate, MaxFileName);
        if (CanOpenForReading(candidate))
            return candidate;
    }
    return typed;
}

bool FileExists(Console& con, const std::string& name) {
    if (name.empty() || name[0] == ' ' || name[0] == '*')
        FatalError(con, "***bad file name");
    // The name is a search pattern, but a name that is itself an ordinary file
    // counts even when it holds pattern characters such as [ and ].
    return IsOrdinaryFile(name) || PatternMatchesOrdinaryFile(name);
}

bool PathIsUsable(Console& con, const std::string& name, bool& exists) {
    exists = false;
    if (FileExists(con, name)) {
        exists = true;
        return true;
    }
    // Whatever else holds this name (a device, a directory, a link to nothing,
    // a file the search does not count) belongs to somebody: it is no usable
    // path, and the probe below must never open it.
    if (PathExists(name))
        return false;
    // The probe is created exclusively, so it fails rather than touch anything
    // that appeared meanwhile, and only the file made here is deleted.
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat made;
    bool known = fstat(fd, &made) == 0;
    int pendingError = close(fd) == 0 ? 0 : errno;
    struct stat now;
    bool same = known && lstat(name.c_str(), &now) == 0 && now.st_dev == made.st_dev &&
                now.st_ino == made.st_ino;
    bool deleted = same && unlink(name.c_str()) == 0;
    CheckIoResult(con, ProbeCloseReference, pendingError);
    return deleted;
}

void EnterInputFileName(Console& con, const std::string& label, std::string& name) {
    CutText(name, MaxFileName);
    for (;;) {
        if (name == DefaultMark)
            return;
        Underwrite(con, label, name);
        if (name == DefaultMark || FileExists(con, name))
            return;
        WriteLineEnd(con);
        WriteText(con, " File " + name + " could not be found. Try again? y/n > ");
        if (AskYesNo(con))
            continue;
        OfferDefault(con, name);
        return;
    }
}

void EnterOutputFileName(Console& con, const std::string& label, std::string& name) {
    CutText(name, MaxFileName);
    for (;;) {
        if (name == DefaultMark)
            return;
        Underwrite(con, label, name);
        if (name == DefaultMark)
            return;
        bool exists = false;
        if (!name.empty() && PathIsUsable(con, name, exists)) {
            if (exists) {
                // Only a warning: whether to append, overwrite or cancel is asked
                // when the run writes the file.
                Beep(con);
                WriteLineEnd(con);
                WriteLine(con, " Warning: file " + name + " already exists");
            }
            return;
        }
        WriteLineEnd(con);
        if (name.empty())
            WriteText(con, " Type an * to clear a file name. Try again ? y/n > ");
        else
            WriteText(con, " File " + name + " has bad path. Try again? y/n > ");
        if (AskYesNo(con))
            continue;
        OfferDefault(con, name);
        return;
    }
}
