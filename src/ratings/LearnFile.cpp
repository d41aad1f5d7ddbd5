// The learning file reader and writer.
//
// The file holds one decision per line:
//
//     use-count level [Variant] [Target]
//
// for example '12 9 [Smith J] [Smith, John 2200]', or '3 2 [Doe John] []' for a
// player known to have no rating. The writer produces exactly this form with
// CR LF line ends; the reader is lenient, as LoadLearnList tells.
#include "ratings/LearnFile.h"

#include <cassert>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MiscUnit/Fatal.h"
#include "MiscUnit/PartitionSort.h"
#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "settings/RunRec.h"

namespace {

constexpr size_t MaxLearnLine = MaxShortText;
// A use count above this in any line halves every count of the file.
constexpr double HalvingThreshold = 300;
// What halving takes off beyond the half, so that 301 becomes 150.49.
constexpr double HalvingLoss = 0.01;
// A one-word name is weak evidence; its entry sinks below every used one.
constexpr double OneWordUseCount = -0.1;
// A decision without target sinks a little too.
constexpr double NoTargetPenalty = 0.2;
constexpr int32_t MinLevel = 0;
constexpr int32_t MaxLevel = 10;
constexpr int16_t IoLearnClose = 549;
const char* const LineEnd = "\r\n";

// Tests one squeezed, non-empty line of the learning file, in this order:
// the first word is the use count (not a number counts as 0; negative
// rejects; above 300 marks the file for halving even when the line is
// rejected later), the second the level (0 to 10), then "[Variant]" and
// "[Target]", where the first "[" may not open the line and the Variant may
// neither be empty nor begin or end with a blank. Text around the groups is
// ignored. The level is judged on the number as written: a value beyond
// 0..10 rejects, also when its low 16 bits would fall inside.
bool ParseLearnLine(const std::string& line, int16_t seq, LearnEntry& entry, bool& halve) {
    double useCount = TextToInt(NthWord(line, 1));
    if (useCount < 0)
        return false;
    if (useCount > HalvingThreshold)
        halve = true;
    int32_t level = TextToInt(NthWord(line, 2));
    if (level < MinLevel || level > MaxLevel)
        return false;

    size_t variantOpen = line.find('[');
    if (variantOpen == std::string::npos || variantOpen == 0)
        return false;
    size_t variantClose = line.find(']', variantOpen + 1);
    if (variantClose == std::string::npos)
        return false;
    size_t targetOpen = line.find('[', variantClose + 1);
    if (targetOpen == std::string::npos)
        return false;
    size_t targetClose = line.find(']', targetOpen + 1);
    if (targetClose == std::string::npos)
        return false;

    std::string variant = line.substr(variantOpen + 1, variantClose - variantOpen - 1);
    if (variant.empty() || variant.front() == ' ' || variant.back() == ' ')
        return false;
    if (variant.find(' ') == std::string::npos)
        useCount = OneWordUseCount;
    std::string target = line.substr(targetOpen + 1, targetClose - targetOpen - 1);
    Squeeze(target);
    if (target.empty())
        useCount -= NoTargetPenalty;

    entry.Variant = variant;
    entry.Target = target;
    entry.UseCount = useCount;
    entry.Level = static_cast<int16_t>(level);
    entry.Seq = seq;
    return true;
}

// Reads the entries of the learning file into slots (MaxLearnEntries of
// them) and returns how many were accepted; halve tells whether a use count
// above the threshold was met. Each entry takes lines until one is accepted
// into its slot; the last entry gets a single line to try, and nothing after
// it is read. A read error ends the reading with the entries read so far.
int ReadLearnEntries(LineReader& reader, std::vector<LearnEntry>& slots, bool& halve) {
    assert(slots.size() == static_cast<size_t>(MaxLearnEntries));
    int count = 0;
    bool stop = false;
    bool accepted = false;
    do {
        ++count;
        if (count == MaxLearnEntries)
            stop = true;
        accepted = false;
        do {
            std::string line;
            ReadTextLine(reader, line, MaxLearnLine);
            if (reader.error != 0)
                stop = true;
            Squeeze(line);
            if (!line.empty())
                accepted = ParseLearnLine(line, static_cast<int16_t>(count),
                                          slots[static_cast<size_t>(count - 1)], halve);
        } while (!accepted && !stop && !AtEndOfText(reader));
    } while (!stop && !AtEndOfText(reader));
    return accepted ? count : count - 1;
}

// Halves the use counts of entries 0..count-1 and takes HalvingLoss more off
// each.
void HalveUseCounts(std::vector<LearnEntry>& slots, int count) {
    for (int i = 0; i < count; ++i) {
        LearnEntry& entry = slots[static_cast<size_t>(i)];
        entry.UseCount = entry.UseCount / 2 - HalvingLoss;
    }
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the learning file could be opened for writing, asked without
// touching it: an existing file must be an ordinary file that takes writes,
// and a new one needs a folder that takes it. (An existing file whose folder
// refuses its replacement is found when the update is committed, and told.)
bool CanRewriteFile(const std::string& path) {
    if (path.empty())
        return false;
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return false;
        int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        close(fd);
        return true;
    }
    return errno == ENOENT && access(FolderOf(path).c_str(), W_OK | X_OK) == 0;
}

} // namespace

void LoadLearnList(Console& /*con*/, const RunRec& rec, LearnLists& lists) {
    if (lists.loadedPresent)
        return;
    LineReader reader;
    if (!OpenLineReader(reader, rec.LearningFile))
        return;
    std::vector<LearnEntry>& slots = lists.loaded.slots;
    slots.assign(MaxLearnEntries, LearnEntry{});
    bool halve = false;
    int count = ReadLearnEntries(reader, slots, halve);
    CloseLineReader(reader);

    if (count < 1) {
        slots.clear();
        slots.shrink_to_fit();
        lists.loadedCount = 0;
        return;
    }
    SortLearnList(lists.loaded, 1, count, LearnSortMode::ByName);
    count = DropDuplicateVariants(lists.loaded, count);
    if (halve)
        HalveUseCounts(slots, count);
    lists.loadedCount = count;
    lists.loadedPresent = true;
}

std::string FormatLearnLine(const LearnEntry& entry) {
    // Rounded to the nearest integer, an exact half to the even neighbour
    // (the default rounding mode); a negative count is written as 0.
    double rounded = std::nearbyint(entry.UseCount);
    long long useCount = 0;
    if (rounded > 0)
        useCount =
            rounded >= static_cast<double>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(rounded);
    std::string line = std::to_string(useCount);
    line += ' ';
    line += std::to_string(entry.Level);
    line += " [";
    line += entry.Variant;
    line += "] [";
    line += entry.Target;
    line += ']';
    return line;
}

bool WriteLearnList(const RunRec& rec, LearnUpdate& update, LearnList& list, bool present,
                    LearnWriteMode mode, int count) {
    if (!present)
        return false;
    int last = MaxLearnEntries;
    if (mode == LearnWriteMode::Append) {
        last = count;
        if (count > 0)
            SortLearnList(list, 1, count, LearnSortMode::ByUse);
        if (!update.started) {
            // Appending to the file as it stands: it must exist and take writes.
            std::string path = ReplacedFile(rec.LearningFile);
            std::string current;
            int error = 0;
            if (!PathExists(path) || !CanRewriteFile(path) || !ReadWholeFile(path, current, error))
                return false;
            update.path = path;
            update.content = current;
            update.started = true;
        }
    } else {
        std::string path = ReplacedFile(rec.LearningFile);
        if (!CanRewriteFile(path))
            return false;
        update.path = path;
        update.content.clear();
        update.started = true;
    }
    assert(last >= 0 && last <= static_cast<int>(list.slots.size()));
    for (int i = 0; i < last; ++i) {
        const LearnEntry& entry = list.slots[static_cast<size_t>(i)];
        if (entry.Variant.empty())
            break;
        update.content += FormatLearnLine(entry);
        update.content += LineEnd;
    }
    return true;
}

int CommitLearnUpdate(Console& con, LearnUpdate& update) {
    if (!update.started)
        return 0;
    update.started = false;
    int error = 0;
    bool done = update.replace ? update.replace(update.path, update.content, error)
                               : ReplaceFileAtomically(update.path, update.content, error);
    if (done)
        return 0;
    // A file that takes writes in a folder that keeps its name (the file
    // could be written over where it stands, but then a run that ends on the
    // way would cut it): the old file stays, and the user is told.
    if (IsRefusedByFolder(error))
        return error;
    // The new lines reach the disk only here, where the file is completed and
    // put in place, so any other failure is one of closing the learning file.
    if (error == 0)
        error = EIO;
    CheckIoResult(con, IoLearnClose, error);
    return error;
}

void ReportLearnFileNotWritten(Console& con, const std::string& name, int error) {
    Beep(con);
    std::string line = " could not write " + name;
    if (error != 0)
        line += " - " + ErrorText(error);
    WriteUserText(con, line);
    WriteLineEnd(con);
}

void SortLearnList(LearnList& list, int first, int last, LearnSortMode mode) {
    assert(first >= 1 && last <= static_cast<int>(list.slots.size()));
    if (first >= last)
        return;
    if (mode == LearnSortMode::ByName) {
        // Ascending bytes of Variant; the file order (Seq) among equal names,
        // so that the earliest line of the file comes first.
        PartitionSort(list.slots, first - 1, last - 1,
                      [](const LearnEntry& a, const LearnEntry& b) {
                          int order = a.Variant.compare(b.Variant);
                          return order < 0 || (order == 0 && a.Seq < b.Seq);
                      });
    } else {
        // Most used first; equal counts stay where the sort leaves them,
        // which is the order users see in their file.
        PartitionSort(
            list.slots, first - 1, last - 1,
            [](const LearnEntry& a, const LearnEntry& b) { return a.UseCount > b.UseCount; });
    }
}

int DropDuplicateVariants(LearnList& list, int count) {
    assert(count <= static_cast<int>(list.slots.size()));
    if (count < 1)
        return 0;
    std::vector<LearnEntry>& slots = list.slots;
    size_t kept = 1;
    for (size_t i = 1; i < static_cast<size_t>(count); ++i) {
        if (slots[i].Variant == slots[kept - 1].Variant)
            continue;
        if (kept != i)
            slots[kept] = std::move(slots[i]);
        ++kept;
    }
    for (size_t i = kept; i < static_cast<size_t>(count); ++i)
        slots[i] = LearnEntry{};
    return static_cast<int>(kept);
}

void UpdateLearningFile(Console& con, const RunRec& rec, LearnLists& lists,
                        const FileReplacer& replace) {
    // Both writes go into one update, so the older entries are never off the
    // disk: the file is replaced only once it holds the new and the old.
    LearnUpdate update;
    update.replace = replace;
    if (WriteLearnList(rec, update, lists.learned, lists.learnedPresent, LearnWriteMode::Replace,
                       0))
        WriteLearnList(rec, update, lists.loaded, lists.loadedPresent, LearnWriteMode::Append,
                       lists.loadedCount);
    const int refused = CommitLearnUpdate(con, update);
    if (refused != 0)
        ReportLearnFileNotWritten(con, rec.LearningFile, refused);
}
