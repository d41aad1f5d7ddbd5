// Tag values are read from the game text as the reader stored it: one tag
// line per line, white space collapsed, lines separated by CR. A tag's raw
// text is a fixed-length window from its '['; its value counts only when the
// whole line, with its CR, fits inside that window.
#include "pgn/TagValues.h"

#include <algorithm>

#include "MiscUnit/ByteScan.h"

#include "MiscUnit/Text.h"

namespace {

constexpr char LineBreak = '\r';
constexpr char Quote = '"';

// Whether text holds key at position at, where its first byte is known to
// stand already.
bool HoldsRestAt(const char* text, size_t size, size_t at, std::string_view key) {
    if (key.size() > size - at)
        return false;
    size_t same = 1;
    while (same < key.size() && text[at + same] == key[same])
        ++same;
    return same == key.size();
}

} // namespace

void FindTagKeys(const std::string& gameText, const std::string_view* keys, size_t* positions,
                 size_t count) {
    const char* const text = gameText.data();
    const size_t size = gameText.size();
    bool shared = count > 0;
    for (size_t k = 0; k < count; ++k) {
        positions[k] = std::string::npos;
        shared = shared && !keys[k].empty() && keys[k][0] == keys[0][0];
    }
    if (!shared) {
        for (size_t k = 0; k < count; ++k)
            positions[k] = gameText.find(keys[k]);
        return;
    }
    // The places of the common first byte ('[' for tags: a tag line holds
    // one, the move text mostly none) are found a block of bytes at a time;
    // at each place every key not found yet is compared. Each key keeps the
    // first place that holds it.
    const char first = keys[0][0];
    const char* const end = text + size;
    size_t missing = count;
    for (const char* p = FindByte(text, end, first); p != end && missing > 0;
         p = FindByte(p + 1, end, first)) {
        const size_t at = static_cast<size_t>(p - text);
        for (size_t k = 0; k < count; ++k) {
            if (positions[k] == std::string::npos && HoldsRestAt(text, size, at, keys[k])) {
                positions[k] = at;
                --missing;
            }
        }
    }
}

bool TagWindowAt(const std::string& gameText, size_t at, int length, std::string& raw) {
    if (at == std::string::npos || at > gameText.size())
        return false;
    // As SliceText from at, into raw's own storage: at most a short text,
    // never past the end.
    raw.assign(gameText, at, static_cast<size_t>(std::clamp(length, 0, MaxShortText)));
    return true;
}

bool TagWindow(const std::string& gameText, const std::string& key, int length, std::string& raw) {
    const std::string_view keys[] = {key};
    size_t at = std::string::npos;
    FindTagKeys(gameText, keys, &at, 1);
    return TagWindowAt(gameText, at, length, raw);
}

bool CheckTagValue(std::string& raw, bool required) {
    // Squeezing leaves nothing of a text of spaces and tabs only.
    if (!required && raw.find_first_not_of(" \t") == std::string::npos)
        return true;
    size_t lineEnd = raw.find(LineBreak);
    if (lineEnd == std::string::npos)
        return false;
    // The value stands between the only two quotes of the line.
    const size_t open = raw.find(Quote);
    const size_t close = open < lineEnd ? raw.find(Quote, open + 1) : std::string::npos;
    if (close >= lineEnd || raw.find(Quote, close + 1) < lineEnd) {
        raw.resize(lineEnd);
        return false;
    }
    raw.erase(close);
    raw.erase(0, open + 1);
    return true;
}
