#include "matching/LearnedNames.h"

#include <algorithm>
#include <cassert>

#include "MiscUnit/Text.h"
#include "ratings/LearnFile.h"
#include "ratings/LearnJournal.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

namespace {

// Brings the index of the learned list up to its end (the first slot without
// Variant): each Variant is found where it first stands, as a walk from the
// top would find it.
void IndexLearned(LearnLists& lists) {
    const std::vector<LearnEntry>& slots = lists.learned.slots;
    if (lists.learnedIndexed > slots.size()) {
        lists.learnedIndex.clear();
        lists.learnedIndexed = 0;
    }
    while (lists.learnedIndexed < slots.size() && !slots[lists.learnedIndexed].Variant.empty()) {
        lists.learnedIndex.emplace(slots[lists.learnedIndexed].Variant, lists.learnedIndexed);
        ++lists.learnedIndexed;
    }
}

// The loaded entries in use: a loaded list counts no more than its slots.
int LoadedCount(const LearnLists& lists) {
    assert(lists.loadedCount >= 0 &&
           lists.loadedCount <= static_cast<int>(lists.loaded.slots.size()));
    return lists.loadedPresent ? lists.loadedCount : 0;
}

// The binary search of FindLoaded: the entry of the loaded list with Variant
// nameKey, its UseCount grown by 1, or nullptr.
LearnEntry* LoadedHit(LearnLists& lists, const std::string& nameKey) {
    const int count = LoadedCount(lists);
    if (count < 1)
        return nullptr;
    // The bounds never leave 1..count, so the search ends when a step lands
    // on the same middle as the step before.
    int low = 1;
    int high = count;
    int previousMiddle = 0;
    for (;;) {
        int middle = (low + high) / 2;
        if (middle == previousMiddle)
            return nullptr;
        previousMiddle = middle;
        LearnEntry& entry = lists.loaded.slots[static_cast<size_t>(middle - 1)];
        int order = nameKey.compare(entry.Variant);
        if (order == 0) {
            entry.UseCount += 1;
            return &entry;
        }
        if (order < 0)
            high = std::max(middle - 1, 1);
        else
            low = std::min(middle + 1, count);
    }
}

} // namespace

void IdentifyLearnedTargets(LearnLists& lists, const RatingTable& table) {
    lists.ratings = HasIdentities(table) ? &table : nullptr;
    lists.targetIds.clear();
    lists.targetIdsMade = false;
}

uint64_t TargetFideId(LearnLists& lists, const std::string& target) {
    if (lists.ratings == nullptr || target.empty())
        return 0;
    if (!lists.targetIdsMade) {
        // Every line counts: one of the same text without ID, or with
        // another, leaves it open whose line the target is.
        const RatingTable& table = *lists.ratings;
        lists.targetIds.reserve(table.lines.size());
        for (size_t i = 0; i < table.lines.size(); ++i) {
            const PlayerIdentity* identity = IdentityOfLine(table, static_cast<int>(i + 1));
            const uint64_t id = identity != nullptr ? identity->fideId : 0;
            const auto [at, added] = lists.targetIds.emplace(table.lines[i], id);
            if (!added && at->second != id)
                at->second = 0;
        }
        lists.targetIdsMade = true;
    }
    const auto at = lists.targetIds.find(target);
    return at != lists.targetIds.end() ? at->second : 0;
}

void AddLearned(LearnLists& lists, const std::string& name, const std::string& target,
                int16_t storeTarget, int16_t level) {
    AddLearned(lists, name, target, storeTarget, level,
               storeTarget != 0 ? TargetFideId(lists, target) : 0);
}

void AddLearned(LearnLists& lists, const std::string& name, const std::string& target,
                int16_t storeTarget, int16_t level, uint64_t targetId) {
    std::vector<LearnEntry>& slots = lists.learned.slots;
    lists.learnedPresent = true;
    std::string key = name;
    NameKey(key);
    // The list has no fixed capacity: the decision goes into the first slot
    // without Variant, or after the last one.
    IndexLearned(lists);
    LearnEntry entry;
    entry.Variant = key;
    entry.UseCount = 0;
    entry.Level = level;
    entry.Target = storeTarget != 0 ? target : std::string();
    entry.Seq = 0;
    entry.FideId = entry.Target.empty() ? 0 : targetId;
    const size_t at = lists.learnedIndexed;
    if (at < slots.size())
        slots[at] = std::move(entry);
    else
        slots.push_back(std::move(entry));
    IndexLearned(lists);
}

void AddAnswered(LearnLists& lists, LearnJournal* journal, const std::string& name,
                 const std::string& target, int16_t storeTarget, int16_t level) {
    AddAnswered(lists, journal, name, target, storeTarget, level,
                storeTarget != 0 ? TargetFideId(lists, target) : 0);
}

void AddAnswered(LearnLists& lists, LearnJournal* journal, const std::string& name,
                 const std::string& target, int16_t storeTarget, int16_t level, uint64_t targetId) {
    AddLearned(lists, name, target, storeTarget, level, targetId);
    if (journal == nullptr)
        return;
    std::string key = name;
    NameKey(key);
    const auto at = lists.learnedIndex.find(key);
    if (at != lists.learnedIndex.end())
        JournalDecision(*journal, lists.learned.slots[at->second]);
}

bool FindLoaded(LearnLists& lists, const std::string& nameKey, LearnEntry& found) {
    const LearnEntry* entry = LoadedHit(lists, nameKey);
    if (entry == nullptr)
        return false;
    found = *entry;
    return true;
}

bool FindLearned(LearnLists& lists, const std::string& name, std::string& result,
                 int16_t& hasTarget, int16_t& level) {
    uint64_t fideId = 0;
    return FindLearned(lists, name, result, hasTarget, level, fideId);
}

bool FindLearned(LearnLists& lists, const std::string& name, std::string& result,
                 int16_t& hasTarget, int16_t& level, uint64_t& fideId) {
    result.clear();
    hasTarget = 0;
    level = 0;
    fideId = 0;
    // With nothing learned and nothing loaded there is no key to look for.
    const bool nothingLearned = !lists.learnedPresent || lists.learned.slots.empty() ||
                                lists.learned.slots.front().Variant.empty();
    if (lists.learnedPresent)
        IndexLearned(lists);
    const bool nothingLoaded = LoadedCount(lists) < 1;
    if (nothingLearned && nothingLoaded)
        return false;
    std::string key = name;
    NameKey(key);

    const LearnEntry* found = nullptr;
    if (lists.learnedPresent) {
        const auto at = lists.learnedIndex.find(key);
        if (at != lists.learnedIndex.end()) {
            LearnEntry& entry = lists.learned.slots[at->second];
            entry.UseCount += 1;
            found = &entry;
        }
    }
    if (found == nullptr)
        found = LoadedHit(lists, key);
    if (found == nullptr)
        return false;

    level = found->Level;
    if (!found->Target.empty()) {
        result = found->Target;
        CutText(result, MaxShortText);
        hasTarget = 1;
        fideId = found->FideId;
    } else {
        result = name;
    }
    return true;
}
