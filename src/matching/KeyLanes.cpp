// The comparison keys laid out in the lanes in which the matcher scores many
// keys at once.
//
// They are laid out once, right after the keys are built, so no key is looked
// at byte by byte again while the games are resolved.
#include <algorithm>
#include <memory>

#include "matching/NameMatch.h"
#include "matching/NameMatchLanes.h"
#include "ratings/NameKey.h"

namespace {

constexpr int ByteValues = 256;
// A key of four or more words is not split into its words.
constexpr long MaxKeyBlanks = 3;

bool FitsLanes(const std::string& key) {
    return !key.empty() && key.size() <= static_cast<size_t>(MaxLaneKeyLength) && key.back() != ' ';
}

void BuildLanes(const std::vector<std::string>& keys, KeyLanes& lanes) {
    const size_t count = keys.size();
    const size_t slots = (count + KeyLaneCount - 1) / KeyLaneCount * KeyLaneCount;
    lanes = KeyLanes{};
    lanes.keyCount = static_cast<int32_t>(count);
    lanes.slotCount = static_cast<int>(slots);
    lanes.inLanes.assign(slots, 0);
    lanes.length.assign(slots, 0);
    lanes.firstChar.assign(slots, 0);
    lanes.headCode.assign(slots, 0);
    lanes.tailCode.assign(slots, 0);
    lanes.tailLength.assign(slots, 0);
    lanes.splits.assign(slots, 0);

    // Only bytes that occur in some lane key get a row of masks.
    std::array<bool, ByteValues> used{};
    for (size_t i = 0; i < count; ++i)
        if (FitsLanes(keys[i]))
            for (char ch : keys[i])
                used[static_cast<unsigned char>(ch)] = true;
    int rows = 1;
    for (int value = 0; value < ByteValues; ++value)
        lanes.charRow[value] = used[value] ? rows++ : 0;
    lanes.occurrences.assign(static_cast<size_t>(rows) * slots, 0);

    for (size_t i = 0; i < count; ++i) {
        const std::string& key = keys[i];
        if (!FitsLanes(key))
            continue;
        lanes.inLanes[i] = 1;
        lanes.length[i] = static_cast<int32_t>(key.size());
        lanes.firstChar[i] = static_cast<unsigned char>(key[0]);
        lanes.headCode[i] = CodeOf(key, 0);
        lanes.splits[i] = std::count(key.begin(), key.end(), ' ') < MaxKeyBlanks ? -1 : 0;
        size_t blank = key.find(' ');
        if (blank != std::string::npos) {
            lanes.tailCode[i] = CodeOf(key, blank + 1);
            lanes.tailLength[i] = static_cast<int32_t>(key.size() - blank - 1);
        }
        for (size_t q = 0; q < key.size(); ++q) {
            size_t row = static_cast<size_t>(lanes.charRow[static_cast<unsigned char>(key[q])]);
            lanes.occurrences[row * slots + i] |= static_cast<int32_t>(1u << q);
        }
    }
}

} // namespace

void PrepareKeyLanes(RatingKeys& keys) {
    auto lanes = std::make_shared<KeyLanes>();
    BuildLanes(keys.keys, *lanes);
    keys.lanes = std::move(lanes);
}

bool HasKeyLanes(const RatingKeys& keys) {
    return keys.lanes != nullptr && keys.lanes->keyCount == static_cast<int32_t>(keys.keys.size());
}
