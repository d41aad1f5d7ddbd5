// The rating file reader.
//
// The rating file holds one player per line: the name, then the rating as the
// last blank-separated word ("Smith, John 2210"). Only the first 255
// characters of a line count. A ";" starts a comment that runs to the end of
// the line; tabs are blanks, and blanks are squeezed. A line that is nothing
// but "(*" opens a comment block and a line that is nothing but "*)" closes
// it; the markers and everything between them are ignored, as are empty
// lines. A rating is good when it has at most four characters, all digits,
// with a value from 1000 to 3000 or exactly 9999. The lines are expected in
// order of falling rating; the first rise is reported once and the check is
// off from then on, the line itself is kept.
//
// A comment may tell who the player is (an identity comment, see
// PlayerIdentity.h), and a comment line may name the list's month or carry
// the rating history (see RatingHistory.h); they are kept beside the table,
// while the line itself is kept without them as any other comment.
#include "ratings/RatingFile.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "driver/Console.h"

namespace {

constexpr size_t RatingLineLength = MaxRatingLineRead;
static_assert(MaxRatingLineRead == MaxShortText, "a rating line is a short text");
// Written for players whose real rating is unknown but who must sort first.
constexpr int TopRating = 9999;
constexpr char CommentStart = ';';
inline const char* const BlockOpen = "(*";
inline const char* const BlockClose = "*)";

bool IsGoodRating(const std::string& ratingText) {
    if (ratingText.size() > RatingTextWidth || !AllDigits(ratingText))
        return false;
    int32_t value = TextToInt(ratingText);
    return (value >= LowestFileRating && value <= HighestFileRating) || value == TopRating;
}

// Comments, blank squeezing and the comment blocks: the line is empty when
// nothing of it counts. An identity comment fills verdict's identity, and the
// list's month line the state's month.
void CleanRatingLine(RatingReaderState& state, std::string& line, RatingLineVerdict& verdict) {
    if (line.size() > RatingLineLength)
        line.resize(RatingLineLength);
    size_t comment = line.find(CommentStart);
    if (comment != std::string::npos) {
        const std::string_view text = std::string_view(line).substr(comment + 1);
        if (!state.inComment) {
            verdict.hasIdentity = ParseIdentityComment(text, verdict.identity);
            if (!verdict.hasIdentity && comment == line.find_first_not_of(" \t") &&
                !ParseListMonthComment(text, state.month))
                ParseHistoryComment(text, state.history);
        }
        line.erase(comment);
    }
    Squeeze(line);
    if (line == BlockOpen) {
        state.inComment = true;
        line.clear();
    } else if (line == BlockClose) {
        state.inComment = false;
        line.clear();
    }
    if (state.inComment)
        line.clear();
}

// The order check: quiet while ratings do not rise; the first rise breaks
// the order and switches the check off for the rest of the file.
bool BreaksRatingOrder(RatingReaderState& state, const std::string& ratingText) {
    int32_t value = TextToInt(ratingText);
    if (value <= state.previousRating) {
        state.previousRating = value;
        return false;
    }
    const bool first = state.previousRating > 0;
    state.previousRating = 0;
    return first;
}

// An ID stands for one player: a line that carries the ID of a line above it
// is reported, and its identity is dropped, so that the ID names the first
// line alone and never the other.
void RefuseRepeatedIds(Console& con, RatingTable& table) {
    std::unordered_set<uint64_t> seen;
    seen.reserve(table.identities.size());
    for (size_t i = 0; i < table.identities.size(); ++i) {
        PlayerIdentity& identity = table.identities[i];
        if (identity.fideId == 0 || seen.insert(identity.fideId).second)
            continue;
        WriteUserLine(con, " Duplicate FIDE ID: \"" + std::to_string(identity.fideId) +
                               "\" from Line: " + table.lines[i]);
        identity = PlayerIdentity{};
    }
}

} // namespace

RatingLineVerdict JudgeRatingLine(RatingReaderState& state, std::string& line) {
    RatingLineVerdict verdict;
    CleanRatingLine(state, line, verdict);
    if (line.empty()) {
        verdict.hasIdentity = false;
        return verdict;
    }
    int words = WordCount(line);
    if (words < 2) {
        verdict.kind = RatingLineKind::NoRating;
        verdict.hasIdentity = false;
        return verdict;
    }
    verdict.ratingText = NthWord(line, words);
    if (!IsGoodRating(verdict.ratingText)) {
        verdict.kind = RatingLineKind::BadRating;
        verdict.hasIdentity = false;
        return verdict;
    }
    verdict.kind = RatingLineKind::Accepted;
    verdict.orderBreak = BreaksRatingOrder(state, verdict.ratingText);
    return verdict;
}

bool HasIdentities(const RatingTable& table) {
    return !table.identities.empty();
}

int FindLineByFideId(const RatingTable& table, uint64_t id) {
    if (id == 0)
        return 0;
    auto at = std::lower_bound(table.idOrder.begin(), table.idOrder.end(),
                               std::pair<uint64_t, int32_t>(id, 0));
    return at != table.idOrder.end() && at->first == id ? at->second : 0;
}

const PlayerIdentity* IdentityOfLine(const RatingTable& table, int line) {
    if (line < 1 || static_cast<size_t>(line) > table.identities.size())
        return nullptr;
    const PlayerIdentity& identity = table.identities[static_cast<size_t>(line) - 1];
    return identity.fideId != 0 ? &identity : nullptr;
}

void ForgetImpossibleDates(RatingTable& table, const ListMonth& fileMonth) {
    // The list cannot be younger than its file: the years between a game and
    // the list are then counted from the file's date.
    if (!IsPlausibleListMonth(table.month, fileMonth))
        table.month = fileMonth;
    // A list that tells who its players are but not its month is as old as
    // its file: the years to a game count from there, not from nowhere. A
    // list without identities has no use for its month and keeps none.
    if (table.month.year == 0 && HasIdentities(table))
        table.month = fileMonth;
    const ListMonth latest = table.month.year > 0 ? table.month : fileMonth;
    for (PlayerIdentity& identity : table.identities)
        if (identity.birthYear != 0 && !IsPlausibleBirthYear(identity.birthYear, latest))
            identity.birthYear = 0;
}

void IndexIdentities(RatingTable& table) {
    table.idOrder.clear();
    for (size_t i = 0; i < table.identities.size(); ++i)
        if (table.identities[i].fideId != 0)
            table.idOrder.emplace_back(table.identities[i].fideId, static_cast<int32_t>(i + 1));
    std::sort(table.idOrder.begin(), table.idOrder.end());
    table.federations.clear();
    for (const PlayerIdentity& identity : table.identities)
        if (!identity.federation.empty())
            table.federations.push_back(identity.federation);
    std::sort(table.federations.begin(), table.federations.end());
    table.federations.erase(std::unique(table.federations.begin(), table.federations.end()),
                            table.federations.end());
}

bool IsListFederation(const RatingTable& table, std::string_view code) {
    return std::binary_search(table.federations.begin(), table.federations.end(), code);
}

void ReadRatingFile(Console& con, LineReader& file, RatingReaderState& state, RatingTable& table) {
    table.lines.clear();
    table.identities.clear();
    table.idOrder.clear();
    table.federations.clear();
    bool anyIdentity = false;
    std::string line;
    for (;;) {
        ReadTextLine(file, line, RatingLineLength);
        const RatingLineVerdict verdict = JudgeRatingLine(state, line);
        const bool atEnd = AtEndOfText(file);
        switch (verdict.kind) {
        case RatingLineKind::Empty:
            break;
        case RatingLineKind::Accepted:
            if (verdict.orderBreak)
                WriteUserLine(con, " Rating seq. break: \"" + verdict.ratingText +
                                       "\" from Line: " + line);
            table.lines.push_back(line);
            if (verdict.hasIdentity) {
                // Lines before the first identity have none.
                table.identities.resize(table.lines.size());
                table.identities.back() = verdict.identity;
                anyIdentity = true;
            }
            break;
        case RatingLineKind::BadRating:
            WriteUserLine(con, " Bad rating: \"" + verdict.ratingText + "\" from Line: " + line);
            break;
        case RatingLineKind::NoRating:
            // A short last line is dropped without a word: it is often a
            // stray end-of-file mark or a signature.
            if (!atEnd)
                WriteUserLine(con, " Name? Rating? Bad line: " + line);
            break;
        }
        if (static_cast<int>(table.lines.size()) >= MaxRatingLines || atEnd)
            break;
    }
    table.month = state.month;
    table.history = std::move(state.history);
    state.history = RatingHistory{};
    FinishRatingHistory(table.history);
    if (anyIdentity) {
        table.identities.resize(table.lines.size());
        RefuseRepeatedIds(con, table);
        IndexIdentities(table);
    }
}
