// The learning file reader and writer.
//
// The file holds one decision per line:
//
//     use-count level [Variant] [Target]
//
// for example '12 9 [Smith J] [Smith, John 2200]', or '3 2 [Doe John] []' for a
// player known to have no rating; a decision whose target player has a FIDE
// ID carries it after the target: '0 8 [Castelano Rosa] [Castellano, Rosa
// 2601] fide 1503014'. The writer produces exactly this form with CR LF line
// ends; the reader is lenient, as LoadLearnList tells. A line ends at CR LF,
// a lone CR or a lone LF; a Ctrl-Z ends the text, and may stand only as the
// file's last byte. The file holds as many lines as the user's decisions, up
// to its capacity (MaxLearnEntries): it is read whole, in one go, and a file
// that cannot be read whole (a zero byte, a Ctrl-Z before its end, more than
// its capacity) is never taken for a shorter one.
#include "ratings/LearnFile.h"

#include <algorithm>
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
#include "ratings/LearnFileIo.h"
#include "ratings/PlayerIdentity.h"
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
constexpr char CtrlZ = 0x1A;
static_assert(MaxLearnLineBytes == MaxLearnLine + 2, "a line the reader reads whole and CR LF");

// The FIDE ID that the squeezed line carries from at on (after its target
// group): " fide 1503014" and nothing more. 0 for anything else, which is
// ignored as any other text after the groups is.
uint64_t FideIdAfterTarget(const std::string& line, size_t at) {
    std::string_view rest(line);
    rest.remove_prefix(std::min(at, rest.size()));
    if (rest.size() < LearnFideWord.size() + 3 || rest[0] != ' ' ||
        rest.substr(1, LearnFideWord.size()) != LearnFideWord ||
        rest[LearnFideWord.size() + 1] != ' ')
        return 0;
    return FideIdFromText(rest.substr(LearnFideWord.size() + 2));
}

// Tests one squeezed, non-empty line of the learning file, in this order:
// the first word is the use count (not a number counts as 0; negative
// rejects; above 300 marks the file for halving even when the line is
// rejected later), the second the level (0 to 10), then "[Variant]" and
// "[Target]", where the first "[" may not open the line and the Variant may
// neither be empty nor begin or end with a blank. Text around the groups is
// ignored, except the FIDE ID of a Target: "fide" and the ID as the only
// words after the target group. The level is judged on the number as
// written: a value beyond 0..10 rejects, also when its low 16 bits would fall
// inside.
bool ParseLearnLine(const std::string& line, int32_t seq, LearnEntry& entry, bool& halve) {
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
    entry.FideId = target.empty() ? 0 : FideIdAfterTarget(line, targetClose + 1);
    return true;
}

// Calls take(line, cut) for each line of text, cut to maxChars bytes (cut
// tells), up to the end of the text: its last byte or a Ctrl-Z.
template <class Take> void ForEachLine(std::string_view text, size_t maxChars, Take take) {
    const size_t endOfText = std::min(text.find(CtrlZ), text.size());
    text = text.substr(0, endOfText);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        take(text.substr(pos, std::min(end - pos, maxChars)), end - pos > maxChars);
        pos = end;
        if (pos < text.size()) {
            const char ended = text[pos++];
            if (ended == '\r' && pos < text.size() && text[pos] == '\n')
                ++pos;
        }
    }
}

// The line (from 1) that byte pos of text stands on.
size_t LineNumberAt(std::string_view text, size_t pos) {
    size_t line = 1;
    for (size_t i = 0; i < pos && i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    return line;
}

// What keeps the reader from reading text to its end, for the user, or ""
// when nothing does: a zero byte (no learning file the program writes holds
// one; a file filled up with them is a damaged one), or a Ctrl-Z that more
// bytes follow (the entries after it would be lost).
std::string DamageOf(std::string_view text) {
    const size_t zero = text.find('\0');
    const size_t ctrlZ = text.find(CtrlZ);
    if (zero != std::string_view::npos && zero < ctrlZ)
        return "a zero byte on line " + std::to_string(LineNumberAt(text, zero));
    if (ctrlZ != std::string_view::npos && ctrlZ + 1 < text.size())
        return "a Ctrl-Z on line " + std::to_string(LineNumberAt(text, ctrlZ)) +
               " ends its text before the end of the file";
    return std::string();
}

// The entry's texts without the bytes that would end its line or the text.
std::string WithoutLineBreaks(const std::string& text) {
    std::string kept = text;
    DropLineBreakingBytes(kept);
    return kept;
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
// 0 when it could, else the errno of why not.
int RewriteRefusal(const std::string& path) {
    if (path.empty())
        return ENOENT;
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errno;
        close(fd);
        return 0;
    }
    if (errno != ENOENT)
        return errno;
    return access(FolderOf(path).c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

} // namespace

void ParseLearnText(std::string_view text, std::vector<LearnEntry>& entries, bool& halve) {
    std::string line;
    LearnEntry entry;
    ForEachLine(text, MaxLearnLine, [&](std::string_view raw, bool cut) {
        line.assign(raw);
        Squeeze(line);
        if (line.empty())
            return;
        if (ParseLearnLine(line, static_cast<int32_t>(entries.size() + 1), entry, halve)) {
            // The end of a line cut short may be a part of its ID.
            if (cut)
                entry.FideId = 0;
            entries.push_back(std::move(entry));
        }
    });
}

int LoadLearnList(Console& /*con*/, const RunRec& rec, LearnLists& lists) {
    if (lists.loadedPresent)
        return 0;
    lists.loadDamage.clear();
    std::string bytes;
    int error = 0;
    // A file bigger than its capacity is refused by its size, unread.
    switch (ReadFileBytes(rec.LearningFile, bytes, error, MaxLearnFileBytes)) {
    case FileReadResult::Missing:
        return 0;
    case FileReadResult::Failed:
        if (error == EFBIG) {
            lists.loadDamage = "more than the " + std::to_string(MaxLearnFileBytes) +
                               " bytes that its " + std::to_string(MaxLearnEntries) +
                               " entries can take";
            return LearnFileDamaged;
        }
        return error != 0 ? error : EIO;
    case FileReadResult::Read:
        break;
    }
    lists.loadDamage = DamageOf(bytes);
    if (!lists.loadDamage.empty())
        return LearnFileDamaged;
    std::vector<LearnEntry>& slots = lists.loaded.slots;
    slots.clear();
    bool halve = false;
    ParseLearnText(bytes, slots, halve);
    if (slots.size() > MaxLearnEntries) {
        slots.clear();
        slots.shrink_to_fit();
        lists.loadDamage = "more than the " + std::to_string(MaxLearnEntries) +
                           " entries that a learning file holds";
        return LearnFileDamaged;
    }
    int count = static_cast<int>(slots.size());
    if (count < 1) {
        slots.clear();
        slots.shrink_to_fit();
        lists.loadedCount = 0;
        return 0;
    }
    SortLearnList(lists.loaded, 1, count, LearnSortMode::ByName);
    count = DropDuplicateVariants(lists.loaded, count);
    slots.resize(static_cast<size_t>(count));
    if (halve)
        HalveUseCounts(slots, count);
    lists.loadedCount = count;
    lists.loadedPresent = true;
    return 0;
}

void ReportLearnFileNotRead(Console& con, const std::string& name, int error,
                            const std::string& damage) {
    Beep(con);
    const std::string reason = error == LearnFileDamaged ? "damaged: " + damage : ErrorText(error);
    WriteUserText(con, " could not read " + name + " - " + reason);
    WriteLineEnd(con);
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
    line += WithoutLineBreaks(entry.Variant);
    line += "] [";
    line += WithoutLineBreaks(entry.Target);
    line += ']';
    // Only where the reader reads it whole: a longer line goes without ID.
    if (entry.FideId != 0 && !entry.Target.empty()) {
        const std::string id = std::to_string(entry.FideId);
        if (line.size() + 2 + LearnFideWord.size() + id.size() <= MaxLearnLine) {
            line += ' ';
            line += LearnFideWord;
            line += ' ';
            line += id;
        }
    }
    return line;
}

bool WriteLearnList(const RunRec& rec, LearnUpdate& update, LearnList& list, bool present,
                    LearnWriteMode mode, int count) {
    if (!present)
        return false;
    int last = static_cast<int>(list.slots.size());
    if (mode == LearnWriteMode::Append) {
        last = count;
        if (count > 0)
            SortLearnList(list, 1, count, LearnSortMode::ByUse);
        if (!update.started) {
            // Appending to the file as it stands: it must exist and take writes.
            std::string path = ReplacedFile(rec.LearningFile);
            std::string current;
            int error = 0;
            if (!PathExists(path) || RewriteRefusal(path) != 0 ||
                !ReadWholeFile(path, current, error))
                return false;
            update.path = path;
            update.content = current;
            update.started = true;
        }
    } else {
        std::string path = ReplacedFile(rec.LearningFile);
        update.refusal = RewriteRefusal(path);
        if (update.refusal != 0)
            return false;
        update.path = path;
        update.content.clear();
        update.entries = 0;
        update.started = true;
    }
    assert(last >= 0 && last <= static_cast<int>(list.slots.size()));
    for (int i = 0; i < last; ++i) {
        const LearnEntry& entry = list.slots[static_cast<size_t>(i)];
        if (entry.Variant.empty())
            break;
        // A full file takes no more: the next run must read it whole.
        const std::string line = FormatLearnLine(entry) + LineEnd;
        if (update.entries >= MaxLearnEntries ||
            update.content.size() + line.size() > MaxLearnFileBytes) {
            for (int rest = i; rest < last; ++rest)
                update.leftOut += !list.slots[static_cast<size_t>(rest)].Variant.empty();
            break;
        }
        update.content += line;
        ++update.entries;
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
    if (done && update.leftOut > 0) {
        std::string line = " ";
        line += std::to_string(update.leftOut);
        line += " least used entries left out: a learning file holds ";
        line += std::to_string(MaxLearnEntries);
        WriteUserLine(con, line);
    }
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

bool UpdateLearningFile(Console& con, const RunRec& rec, LearnLists& lists,
                        const FileReplacer& replace) {
    // Both writes go into one update, so the older entries are never off the
    // disk: the file is replaced only once it holds the new and the old.
    LearnUpdate update;
    update.replace = replace;
    const bool nothingLearned = !lists.learnedPresent || lists.learned.slots.empty() ||
                                lists.learned.slots.front().Variant.empty();
    const bool written = WriteLearnList(rec, update, lists.learned, lists.learnedPresent,
                                        LearnWriteMode::Replace, 0);
    if (written)
        WriteLearnList(rec, update, lists.loaded, lists.loadedPresent, LearnWriteMode::Append,
                       lists.loadedCount);
    const int refused = CommitLearnUpdate(con, update);
    if (refused != 0)
        ReportLearnFileNotWritten(con, rec.LearningFile, refused);
    else if (!written && !nothingLearned)
        ReportLearnFileNotWritten(con, rec.LearningFile, update.refusal);
    return refused == 0 && (written || nothingLearned);
}
