#include "ratings/LearnRefresh.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "ratings/LearnFileIo.h"
#include "ratings/RatingFile.h"
#include "settings/RunRec.h"

namespace {

// A refreshable Target ends in a blank and a four-digit rating after at
// least one character of name.
constexpr size_t RatingDigits = 4;
constexpr size_t MinRatedTarget = RatingDigits + 2;

bool HasRatingAtEnd(const std::string& target) {
    if (target.size() < MinRatedTarget)
        return false;
    for (size_t i = target.size() - RatingDigits; i < target.size(); ++i)
        if (!IsDigitChar(target[i]))
            return false;
    return target[target.size() - RatingDigits - 1] == ' ';
}

// The copy drops the file's final line end and ends with one CR LF. A file
// written by the program ends in CR LF, and then exactly its last two bytes
// go; a final lone LF or CR goes alone, and a last line without line end
// keeps all of its characters.
void DropFinalLineEnd(std::string& bytes) {
    if (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0)
        bytes.resize(bytes.size() - 2);
    else if (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.pop_back();
}

void WriteUnmatched(Console& con, const LearnEntry& entry, bool& headerShown) {
    if (!headerShown) {
        WriteLineEnd(con);
        WriteText(con, " unmatched .LRN items");
        WriteLineEnd(con);
        WriteLineEnd(con);
        headerShown = true;
    }
    std::string line = " ";
    if (entry.Variant.size() < UnmatchedVariantWidth)
        line.append(UnmatchedVariantWidth - entry.Variant.size(), ' ');
    line += entry.Variant;
    line += "  ";
    line += entry.Target;
    WriteUserText(con, line);
    WriteLineEnd(con);
}

} // namespace

bool BackupLearnFile(const std::string& learningFile, std::string& backupName) {
    std::string bytes;
    int error = 0;
    // The copy block holds the file and 2 bytes more, below MaxBackupBlock.
    if (!ReadWholeFile(learningFile, bytes, error, MaxBackupBlock - 3))
        return false;
    const std::string name = BackupFileName(learningFile);
    if (name.empty())
        return false;
    // A learning file whose own name ends in ".bak" would be written over
    // by its copy; that is no backup.
    if (name == learningFile)
        return false;
    DropFinalLineEnd(bytes);
    bytes += "\r\n";
    // The copy takes the place of an older backup only once it is complete:
    // a backup that cannot be written must not cost the one made before.
    // The copy keeps the file's permissions: decisions kept private stay so.
    int writeError = 0;
    if (!ReplaceFileWithModeOf(name, bytes, learningFile, writeError))
        return false;
    backupName = name;
    return true;
}

// Whether line is the entry's own line again: for a Target that ends in a
// rating, a line of the same name and blank and of the same length (the
// rating may have changed); otherwise the same text.
bool IsPerfectMatch(const std::string& line, const std::string& target) {
    if (!HasRatingAtEnd(target))
        return line == target;
    const size_t nameLength = target.size() - RatingDigits;
    return line.size() == target.size() && line.compare(0, nameLength, target, 0, nameLength) == 0;
}

// The first perfect match for target among the lines whose identity passes
// take (1-based), or 0.
template <class Take>
int FirstPerfectMatch(const RatingTable& table, const std::string& target, Take take) {
    for (size_t i = 0; i < table.lines.size(); ++i)
        if (IsPerfectMatch(table.lines[i], target) &&
            take(IdentityOfLine(table, static_cast<int>(i + 1))))
            return static_cast<int>(i + 1);
    return 0;
}

// The line of an entry that knows its player's FIDE ID, in a table with
// identities, or 0. The player is where his line still stands: a line of
// the entry's name that carries his ID, else one of that name without any
// ID (the list does not say it is someone else). Only when his line is gone
// does the entry follow the ID to its one line under a new name; an ID the
// list gives to several other names tells no one, and a line of another ID
// is another player.
int LineOfIdentifiedPlayer(const RatingTable& table, const LearnEntry& entry) {
    const uint64_t id = entry.FideId;
    const int own = FirstPerfectMatch(table, entry.Target, [id](const PlayerIdentity* identity) {
        return identity != nullptr && identity->fideId == id;
    });
    if (own > 0)
        return own;
    const int unnamed = FirstPerfectMatch(
        table, entry.Target, [](const PlayerIdentity* identity) { return identity == nullptr; });
    if (unnamed > 0)
        return unnamed;
    const auto lines = std::equal_range(
        table.idOrder.begin(), table.idOrder.end(), std::pair<uint64_t, int32_t>(id, 0),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    return lines.second - lines.first == 1 ? lines.first->second : 0;
}

// Gives entry the rating of its perfect match in table, or lists it. An
// entry that knows its player's FIDE ID, against a table that carries
// identities, takes its player's line whole (LineOfIdentifiedPlayer): under
// whatever name the list now gives him, that line is the entry's new Target.
void RefreshEntry(Console& con, const RatingTable& table, LearnEntry& entry, bool& headerShown) {
    if (entry.Target.empty())
        return;
    int line = 0;
    if (entry.FideId != 0 && HasIdentities(table)) {
        line = LineOfIdentifiedPlayer(table, entry);
    } else if (HasRatingAtEnd(entry.Target)) {
        // The first perfect match of the file gives the rating.
        line = FirstPerfectMatch(table, entry.Target, [](const PlayerIdentity*) { return true; });
    } else {
        return;
    }
    if (line > 0)
        entry.Target = table.lines[static_cast<size_t>(line) - 1];
    else if (HasRatingAtEnd(entry.Target))
        WriteUnmatched(con, entry, headerShown);
}

// The entries of the learned list: those a journal gave the run.
size_t LearnedCount(const LearnLists& lists) {
    if (!lists.learnedPresent)
        return 0;
    size_t count = 0;
    while (count < lists.learned.slots.size() && !lists.learned.slots[count].Variant.empty())
        ++count;
    return count;
}

void RefreshLearnedRatings(Console& con, const RatingTable& table, LearnLists& lists) {
    if (!lists.loadedPresent)
        return;
    std::vector<LearnEntry>& slots = lists.loaded.slots;
    assert(lists.loadedCount >= 0 && static_cast<size_t>(lists.loadedCount) <= slots.size());
    const size_t count = static_cast<size_t>(lists.loadedCount);
    bool headerShown = false;
    for (size_t i = 0; i < count; ++i)
        RefreshEntry(con, table, slots[i], headerShown);
    // Decisions of the journal not yet in the file are refreshed with it.
    const size_t learned = LearnedCount(lists);
    for (size_t i = 0; i < learned; ++i)
        RefreshEntry(con, table, lists.learned.slots[i], headerShown);
    // The rewrite stops at the first empty slot, so nothing after the loaded
    // entries is written.
    for (size_t i = count; i < slots.size(); ++i)
        slots[i] = LearnEntry{};
}

bool RunLearnRefresh(Console& con, const RunRec& rec, const RatingTable& table, LearnLists& lists,
                     const FileReplacer& replace) {
    const std::string& name = rec.LearningFile;
    std::string backupName;
    if (BackupLearnFile(name, backupName)) {
        WriteLineEnd(con);
        WriteUserText(con, " " + name + " backed up to " + backupName);
        WriteLineEnd(con);
    } else {
        Beep(con);
        WriteUserText(con, " could not create " + name + " backup");
        WriteLineEnd(con);
    }
    RefreshLearnedRatings(con, table, lists);

    // The learning file is replaced whole, in one step; a failure on the way
    // ends the program with the old file in place. A file that cannot be
    // written at all is told as such rather than counted as written.
    LearnUpdate update;
    update.replace = replace;
    const size_t journaled = LearnedCount(lists);
    bool written = false;
    if (journaled == 0) {
        written = WriteLearnList(rec, update, lists.loaded, lists.loadedPresent,
                                 LearnWriteMode::Replace, lists.loadedCount);
    } else {
        // The journal's decisions go on top, as at the end of a run that
        // made them: then the entries of the file, most used first.
        written = WriteLearnList(rec, update, lists.learned, lists.learnedPresent,
                                 LearnWriteMode::Replace, 0) &&
                  WriteLearnList(rec, update, lists.loaded, lists.loadedPresent,
                                 LearnWriteMode::Append, lists.loadedCount);
    }
    const int refused = CommitLearnUpdate(con, update);

    WriteLineEnd(con);
    if (written && refused == 0) {
        std::string line = " ";
        line += std::to_string(static_cast<size_t>(lists.loadedCount) + journaled);
        line += " updated records written to ";
        line += name;
        WriteUserLine(con, line);
    } else {
        ReportLearnFileNotWritten(con, name, refused);
    }
    return written && refused == 0;
}
