/*
 * Passes file reads and replacements on to the whole-file helpers, adding only a three-way result
 * for reads.
 */
#include "ratings/LearnFileIo.h"

#include <cerrno>

#include "MiscUnit/TextFile.h"

void SetReadCallForTests(ReadCall call) {
    SetWholeFileReadForTests(call);
}

FileReadResult ReadFileBytes(const std::string& path, std::string& bytes, int& error,
                             size_t maxBytes) {
    if (ReadWholeFile(path, bytes, error, maxBytes))
        return FileReadResult::Read;
    // ENOENT alone is Missing, which LoadLearnList takes as an absent list; EFBIG, for one, stays
    // Failed.
    return error == ENOENT ? FileReadResult::Missing : FileReadResult::Failed;
}

bool ReplaceFileWithModeOf(const std::string& path, const std::string& content,
                           const std::string& modeSource, int& error) {
    return ReplaceFileTakingModeOf(path, content, modeSource, error);
}
