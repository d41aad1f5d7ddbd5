// Tag values are read from the game text as the reader stored it: one tag
// line per line, white space collapsed, lines separated by CR. A tag's raw
// text is a fixed-length window from its '['; its value counts only when the
// whole line, with its CR, fits inside that window.
#include "pgn/TagValues.h"

#include "MiscUnit/Text.h"

namespace {

constexpr char LineBreak = '\r';
constexpr char Quote = '"';
constexpr int QuotesOfAValue = 2;

} // namespace

bool TagWindow(const std::string& gameText, const std::string& key, int length, std::string& raw) {
    size_t at = gameText.find(key);
    if (at == std::string::npos)
        return false;
    int first = static_cast<int>(at);
    raw = SliceText(gameText, first, first + length - 1);
    return true;
}

bool CheckTagValue(std::string& raw, bool required) {
    if (!required) {
        std::string squeezed = raw;
        Squeeze(squeezed);
        if (squeezed.empty())
            return true;
    }
    size_t lineEnd = raw.find(LineBreak);
    if (lineEnd == std::string::npos)
        return false;
    raw.resize(lineEnd);
    if (CountChar(Quote, raw) != QuotesOfAValue)
        return false;
    size_t open = raw.find(Quote);
    size_t close = raw.find(Quote, open + 1);
    raw = raw.substr(open + 1, close - open - 1);
    return true;
}
