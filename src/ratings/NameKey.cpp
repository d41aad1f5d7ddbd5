// Name keys and the comparison keys of the rating file.
#include "ratings/NameKey.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>

#include "MiscUnit/Fatal.h"
#include "MiscUnit/Text.h"
#include "ratings/RatingFile.h"

namespace {

// Characters that separate the parts of a name as a blank does.
constexpr char Separators[] = {',', '.', '_', '-'};
// The bytes a name key turns into blanks: the separators and the tab.
constexpr std::array<bool, 256> BecomesBlank = [] {
    std::array<bool, 256> blank{};
    for (char separator : Separators)
        blank[static_cast<unsigned char>(separator)] = true;
    blank[static_cast<unsigned char>('\t')] = true;
    return blank;
}();
// The rating at the end of a rating line, blanked before the name is keyed.
constexpr size_t RatingWidth = RatingTextWidth;

// A trailing remark such as "(RUS)" or "[2]": when the text ends with close,
// it is cut from the first open on.
void DropTrailingGroup(std::string& name, char open, char close) {
    if (name.empty() || name.back() != close)
        return;
    size_t start = name.find(open);
    if (start == std::string::npos)
        return;
    name.erase(start);
    Squeeze(name);
}

// The exact lookup of keys.keys.
void BuildExactLookup(RatingKeys& keys) {
    // A stable sort, so that equal keys stand in line order.
    keys.exactOrder.resize(keys.keys.size());
    std::iota(keys.exactOrder.begin(), keys.exactOrder.end(), 0);
    std::stable_sort(keys.exactOrder.begin(), keys.exactOrder.end(),
                     [&keys](int32_t a, int32_t b) { return keys.keys[a] < keys.keys[b]; });
    keys.indexedCount = static_cast<int32_t>(keys.keys.size());
}

} // namespace

void NameKey(std::string& name) {
    // The separators become blanks and the blanks are squeezed (tabs become
    // blanks, leading ones go, runs become one, a trailing one goes), all in
    // one pass: each separator becomes a blank whatever the order in which
    // they are replaced, and squeezing a squeezed text changes nothing.
    size_t kept = 0;
    bool blankBefore = true; // a blank at the start goes
    for (char ch : name) {
        if (BecomesBlank[static_cast<unsigned char>(ch)])
            ch = ' ';
        if (ch == ' ') {
            if (blankBefore)
                continue;
            blankBefore = true;
        } else {
            blankBefore = false;
        }
        name[kept++] = ch;
    }
    if (kept > 0 && name[kept - 1] == ' ')
        --kept;
    name.resize(kept);
    DropTrailingGroup(name, '(', ')');
    DropTrailingGroup(name, '[', ']');
    if (name.empty())
        name = NoNameKey;
}

void BuildRatingKeys(Console& con, const RatingTable& table, RatingKeys& keys) {
    for (const std::string& line : table.lines)
        if (std::min(line.size(), static_cast<size_t>(MaxShortText)) < RatingWidth)
            FatalError(con, "Logic 5398");
    BuildLineKeys(table.lines, keys);
}

void BuildLineKeys(const std::vector<std::string>& lines, RatingKeys& keys) {
    keys.keys.clear();
    keys.keys.reserve(lines.size());
    for (const std::string& line : lines)
        keys.keys.push_back(LineComparisonKey(line));
    BuildExactLookup(keys);
}

std::vector<int> LinesOfComparisonKey(const RatingKeys& keys, const std::string& comparisonKey) {
    std::vector<int> lines;
    if (!IsIndexed(keys)) {
        for (size_t i = 0; i < keys.keys.size(); ++i)
            if (keys.keys[i] == comparisonKey)
                lines.push_back(static_cast<int>(i) + 1);
        return lines;
    }
    auto at = std::lower_bound(
        keys.exactOrder.begin(), keys.exactOrder.end(), comparisonKey,
        [&keys](int32_t index, const std::string& k) { return keys.keys[index] < k; });
    for (; at != keys.exactOrder.end() && keys.keys[*at] == comparisonKey; ++at)
        lines.push_back(*at + 1);
    return lines;
}

std::vector<int> LinesOfKeyPrefix(const RatingKeys& keys, const std::string& prefix) {
    const auto starts = [&prefix](const std::string& key) {
        return key.compare(0, prefix.size(), prefix) == 0;
    };
    std::vector<int> lines;
    if (!IsIndexed(keys)) {
        for (size_t i = 0; i < keys.keys.size(); ++i)
            if (starts(keys.keys[i]))
                lines.push_back(static_cast<int>(i) + 1);
        return lines;
    }
    auto at = std::lower_bound(
        keys.exactOrder.begin(), keys.exactOrder.end(), prefix,
        [&keys](int32_t index, const std::string& k) { return keys.keys[index] < k; });
    for (; at != keys.exactOrder.end() && starts(keys.keys[*at]); ++at)
        lines.push_back(*at + 1);
    return lines;
}

std::string LineComparisonKey(const std::string& line) {
    std::string key = line;
    CutText(key, MaxShortText);
    if (key.size() >= RatingWidth)
        key.replace(key.size() - RatingWidth, RatingWidth, RatingWidth, ' ');
    NameKey(key);
    CleanUpper(key);
    return key;
}

bool IsIndexed(const RatingKeys& keys) {
    return keys.indexedCount == static_cast<int32_t>(keys.keys.size()) &&
           keys.exactOrder.size() == keys.keys.size();
}

int FindExactRating(const std::string& nameKey, const RatingKeys& keys) {
    std::string wanted = nameKey;
    UpperAscii(wanted);
    return FindComparisonKey(wanted, keys);
}

int FindComparisonKey(const std::string& wanted, const RatingKeys& keys) {
    if (!IsIndexed(keys)) {
        for (size_t i = 0; i < keys.keys.size(); ++i)
            if (keys.keys[i] == wanted)
                return static_cast<int>(i) + 1;
        return 0;
    }
    // Equal keys stand in line order in the index, so the first of them is the
    // earliest line, as a scan from the top of the file would find.
    auto at = std::lower_bound(
        keys.exactOrder.begin(), keys.exactOrder.end(), wanted,
        [&keys](int32_t index, const std::string& text) { return keys.keys[index] < text; });
    if (at == keys.exactOrder.end() || keys.keys[*at] != wanted)
        return 0;
    return *at + 1;
}

std::string PlayerNameKey(const std::string& player) {
    std::string key = player;
    CutText(key, MaxPlayerNameLength);
    NameKey(key);
    return key;
}
