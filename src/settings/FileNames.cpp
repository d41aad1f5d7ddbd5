#include "settings/FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "MiscUnit/Fatal.h"
#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "filesafety/FileChecks.h"
#include "resolve/Underwrite.h"
#include "settings/RunRec.h"

namespace {

// An extension list is made of three-letter extensions written one after the other.
constexpr size_t ExtensionLength = 3;
// Error reference of closing the probe file.
constexpr int16_t ProbeCloseReference = 204;

const char* const DefaultMark = "*";

// An ordinary file that can be opened for reading. Devices and pipes are left
// alone: opening some of them would wait or have side effects.
bool CanOpenForReading(const std::string& path) {
    if (!IsOrdinaryFile(path))
        return false;
    int error = 0;
    const int fd = OpenOrdinaryFile(path, O_RDONLY, error);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// Empty, or beginning with a blank or "*": no name a user means.
bool IsUsableFileName(const std::string& name) {
    return !name.empty() && name[0] != ' ' && name[0] != '*';
}

// Asks whether to give up on the name and take the default; no ends the program.
void OfferDefault(Console& con, std::string& name) {
    WriteLineEnd(con);
    WriteText(con, " Restore default file? y/n > ");
    if (!AskYesNo(con))
        QuitProgram(con);
    // Built apart and moved in: GCC 12 warns (-Wrestrict) about a copy in place.
    name = std::string(DefaultMark);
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

bool FileExists(Console& /*con*/, const std::string& name) {
    // A name that cannot be a typed file name is answered as one that is not
    // found, and the dialogues ask again. A name is only ever the file of that
    // very name: the run opens the name as written, so a pattern that matches
    // other files must not be taken for them.
    if (!IsUsableFileName(name))
        return false;
    return IsOrdinaryFile(name);
}

bool PathIsUsable(Console& con, const std::string& name, bool& exists) {
    exists = false;
    if (!IsUsableFileName(name))
        return false;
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
    int pendingError = 0;
    const bool deleted = ProbeNewFile(name, pendingError);
    CheckIoResult(con, ProbeCloseReference, pendingError);
    return deleted;
}

namespace {

// The question after a name that is not found.
void AskAgainNotFound(Console& con, const std::string& name) {
    WriteText(con, " File ");
    WriteUserText(con, name);
    WriteText(con, " could not be found. Try again? y/n > ");
}

// A name to write will do when the file exists or can be made; an existing
// one draws only a warning: whether to append, overwrite or cancel is asked
// when the run writes the file.
bool IsWritableName(Console& con, const std::string& name) {
    bool exists = false;
    if (name.empty() || !PathIsUsable(con, name, exists))
        return false;
    if (exists) {
        Beep(con);
        WriteLineEnd(con);
        WriteText(con, " Warning: file ");
        WriteUserText(con, name);
        WriteLine(con, " already exists");
    }
    return true;
}

// The question after a name to write that will not do.
void AskAgainBadPath(Console& con, const std::string& name) {
    if (name.empty()) {
        WriteText(con, " Type an * to clear a file name. Try again ? y/n > ");
        return;
    }
    WriteText(con, " File ");
    WriteUserText(con, name);
    WriteText(con, " has bad path. Try again? y/n > ");
}

// The dialogue of both name editors: the name is edited until usable says it
// will do or "*" is typed; after a name that will not do, askAgain puts the
// question whether to try again, and a no offers the default.
void EnterFileName(Console& con, const std::string& label, std::string& name,
                   bool (*usable)(Console&, const std::string&),
                   void (*askAgain)(Console&, const std::string&)) {
    CutText(name, MaxFileName);
    if (name == DefaultMark)
        return;
    for (;;) {
        Underwrite(con, label, name);
        if (name == DefaultMark || usable(con, name))
            return;
        WriteLineEnd(con);
        askAgain(con, name);
        if (!AskYesNo(con)) {
            OfferDefault(con, name);
            return;
        }
    }
}

} // namespace

void EnterInputFileName(Console& con, const std::string& label, std::string& name) {
    EnterFileName(con, label, name, FileExists, AskAgainNotFound);
}

void EnterOutputFileName(Console& con, const std::string& label, std::string& name) {
    EnterFileName(con, label, name, IsWritableName, AskAgainBadPath);
}
