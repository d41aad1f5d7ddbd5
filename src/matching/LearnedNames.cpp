#include "matching/LearnedNames.h"

#include <algorithm>
#include <cassert>

#include "MiscUnit/Text.h"
#include "ratings/LearnFile.h"
#include "ratings/NameKey.h"

void AddLearned(LearnLists& lists, const std::string& name, const std::string& target,
                int16_t storeTarget, int16_t level) {
    std::vector<LearnEntry>& slots = lists.learned.slots;
    if (!lists.learnedPresent) {
        slots.assign(MaxLearnEntries, LearnEntry{});
        lists.learnedPresent = true;
    }
    assert(slots.size() == static_cast<size_t>(MaxLearnEntries));
    std::string key = name;
    NameKey(key);
    for (int i = 0; i < MaxLearnEntries; ++i) {
        LearnEntry& slot = slots[static_cast<size_t>(i)];
        if (!slot.Variant.empty())
            continue;
        slot.Variant = key;
        slot.UseCount = 0;
        slot.Level = level;
        slot.Target = storeTarget != 0 ? target : std::string();
        slot.Seq = 0;
        return;
    }
    // A full list takes no more decisions; the run goes on without them.
}

namespace {

// The loaded entries in use: a loaded list counts no more than its slots.
int LoadedCount(const LearnLists& lists) {
    assert(lists.loadedCount >= 0 &&
           lists.loadedCount <= static_cast<int>(lists.loaded.slots.size()));
    return lists.loadedPresent ? lists.loadedCount : 0;
}

} // namespace

bool FindLoaded(LearnLists& lists, const std::string& nameKey, LearnEntry& found) {
    const int count = LoadedCount(lists);
    if (count < 1)
        return false;
    // The bounds never leave 1..count, so the search ends when a step lands
    // on the same middle as the step before.
    int low = 1;
    int high = count;
    int previousMiddle = 0;
    for (;;) {
        int middle = (low + high) / 2;
        if (middle == previousMiddle)
            return false;
        previousMiddle = middle;
        LearnEntry& entry = lists.loaded.slots[static_cast<size_t>(middle - 1)];
        int order = nameKey.compare(entry.Variant);
        if (order == 0) {
            entry.UseCount += 1;
            found = entry;
            return true;
        }
        if (order < 0)
            high = std::max(middle - 1, 1);
        else
            low = std::min(middle + 1, count);
    }
}

bool FindLearned(LearnLists& lists, const std::string& name, std::string& result,
                 int16_t& hasTarget, int16_t& level) {
    result.clear();
    hasTarget = 0;
    level = 0;
    // With nothing learned and nothing loaded there is no key to look for.
    const bool nothingLearned = !lists.learnedPresent || lists.learned.slots.empty() ||
                                lists.learned.slots.front().Variant.empty();
    const bool nothingLoaded = LoadedCount(lists) < 1;
    if (nothingLearned && nothingLoaded)
        return false;
    std::string key = name;
    NameKey(key);

    LearnEntry found;
    bool known = false;
    if (lists.learnedPresent) {
        for (LearnEntry& entry : lists.learned.slots) {
            if (entry.Variant.empty())
                break;
            if (entry.Variant == key) {
                entry.UseCount += 1;
                found = entry;
                known = true;
                break;
            }
        }
    }
    if (!known)
        known = FindLoaded(lists, key, found);
    if (!known)
        return false;

    level = found.Level;
    if (!found.Target.empty()) {
        result = found.Target;
        CutText(result, MaxShortText);
        hasTarget = 1;
    } else {
        result = name;
    }
    return true;
}
