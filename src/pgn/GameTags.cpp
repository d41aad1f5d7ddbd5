/*
 * Turns a game's text into the values the resolution needs, in two separate passes. TakeGameTags
 * first has TakeTagWindows fill the GameTags fields with raw windows, then CheckGameTags cuts the
 * same fields down to values in place, so whatever needs the raw text must run between the two.
 * TakeIdentityTags works on its own from the text and turns each value into a number, where 0
 * stands for unknown.
 */
#include "pgn/GameTags.h"

#include <string_view>

#include "MiscUnit/Text.h"
#include "pgn/GameReader.h"
#include "pgn/GameRewrite.h"
#include "pgn/TagValues.h"
#include "ratings/PlayerIdentity.h"

namespace {

// Raw text lengths of the tags, counted from their '['.
constexpr int PlayerTagLength = 46;
constexpr int EloTagLength = 21;
constexpr int SiteTagLength = 61;
constexpr int DateTagLength = 21;
constexpr int ResultTagLength = 21;
constexpr size_t YearLength = 4;

// A Site or Date that is missing or fails its check is a single blank.
void SetBlank(std::string& value) {
    value.assign(1, ' ');
}

} // namespace

bool TakeTagWindows(const std::string& text, GameTags& tags, std::string* result) {
    // All the keys are looked for in one pass over the text.
    enum : size_t { White, Black, WhiteElo, BlackElo, Site, Date, Result, KeyCount };
    static constexpr std::string_view Keys[KeyCount] = {
        "[White", "[Black", "[WhiteElo", "[BlackElo", "[Site", "[Date", "[Result"};
    size_t at[KeyCount];
    FindTagKeys(text, Keys, at, KeyCount);
    bool bothFound = TagWindowAt(text, at[White], PlayerTagLength, tags.white) &&
                     TagWindowAt(text, at[Black], PlayerTagLength, tags.black);
    // Without both players the remaining fields and result keep what they held before, so callers
    // must go by the returned flag.
    if (bothFound) {
        if (!TagWindowAt(text, at[WhiteElo], EloTagLength, tags.whiteElo))
            tags.whiteElo = "    ";
        if (!TagWindowAt(text, at[BlackElo], EloTagLength, tags.blackElo))
            tags.blackElo = "    ";
        if (!TagWindowAt(text, at[Site], SiteTagLength, tags.site))
            SetBlank(tags.site);
        if (!TagWindowAt(text, at[Date], DateTagLength, tags.year))
            SetBlank(tags.year);
        if (result != nullptr && !TagWindowAt(text, at[Result], ResultTagLength, *result))
            result->clear();
    }
    return bothFound;
}

bool CheckPlayerTags(GameTags& tags) {
    // The chain stops at the first value that fails, leaving the later fields as raw windows; the
    // fields are usable only when this returns true.
    return CheckTagValue(tags.white, true) && CheckTagValue(tags.black, true) &&
           CheckTagValue(tags.whiteElo, false) && CheckTagValue(tags.blackElo, false);
}

bool CheckGameTags(GameTags& tags, bool bothFound) {
    if (bothFound) {
        // A bad Site or Date only blanks its field; the game is turned down for its player and Elo
        // tags alone.
        if (!CheckTagValue(tags.site, false))
            SetBlank(tags.site);
        // The check comes first because it reduces the window to the bare value; the first four
        // characters are then the year, "2024.05.17" giving "2024".
        if (CheckTagValue(tags.year, true))
            CutText(tags.year, YearLength);
        else
            SetBlank(tags.year);
    }
    return bothFound && CheckPlayerTags(tags);
}

bool TakeGameTags(const GameEntry& game, TagLineState* tagLines, GameTags& tags) {
    std::string result;
    const bool bothFound = TakeTagWindows(game.text, tags, tagLines != nullptr ? &result : nullptr);
    // Must come before CheckGameTags, which overwrites these raw windows with the bare values.
    if (bothFound && tagLines != nullptr)
        CaptureTagLines(*tagLines, tags.white, tags.black, result, tags.whiteElo, tags.blackElo);
    return CheckGameTags(tags, bothFound);
}

namespace {

constexpr int IdentityTagLength = 61;
constexpr int LowestGameElo = 1000;
constexpr int HighestGameElo = 3000;

// The value of the tag found at at, or empty.
std::string TagValueAt(const std::string& text, size_t at) {
    std::string raw;
    if (!TagWindowAt(text, at, IdentityTagLength, raw) || !CheckTagValue(raw, true))
        return std::string();
    return raw;
}

int YearOf(const std::string& date) {
    if (date.size() < YearLength)
        return 0;
    int year = 0;
    for (size_t i = 0; i < YearLength; ++i) {
        if (date[i] < '0' || date[i] > '9')
            return 0;
        year = year * 10 + (date[i] - '0');
    }
    return year;
}

int EloOf(const std::string& value) {
    const uint64_t number = FideIdFromText(value);
    // Both bounds are included, so 3000 stays and 999 becomes 0; testing before the cast keeps a
    // huge number from being narrowed into the range.
    return number >= LowestGameElo && number <= HighestGameElo ? static_cast<int>(number) : 0;
}

} // namespace

void TakeIdentityTags(const std::string& text, GameIdentityTags& tags) {
    enum : size_t { WhiteId, BlackId, WhiteElo, BlackElo, Date, UtcDate, KeyCount };
    static constexpr std::string_view Keys[KeyCount] = {
        "[WhiteFideId ", "[BlackFideId ", "[WhiteElo ", "[BlackElo ", "[Date ", "[UTCDate "};
    size_t at[KeyCount];
    FindTagKeys(text, Keys, at, KeyCount);
    tags = GameIdentityTags();
    tags.whiteFideId = FideIdFromText(TagValueAt(text, at[WhiteId]));
    tags.blackFideId = FideIdFromText(TagValueAt(text, at[BlackId]));
    tags.whiteElo = EloOf(TagValueAt(text, at[WhiteElo]));
    tags.blackElo = EloOf(TagValueAt(text, at[BlackElo]));
    tags.year = YearOf(TagValueAt(text, at[Date]));
    // UTCDate is consulted only when Date yields no year.
    if (tags.year == 0)
        tags.year = YearOf(TagValueAt(text, at[UtcDate]));
    tags.month = GameMonthOfDates(TagValueAt(text, at[Date]), TagValueAt(text, at[UtcDate]));
}
