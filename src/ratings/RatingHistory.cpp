/*
 * Turns history comments into covered month spans and rating change points, writes them back as
 * comment lines, and looks up a rating for a game's month. ParseHistoryComment is fed one comment
 * at a time and appends to a RatingHistory. FinishRatingHistory must run after the last comment
 * and before RatingInMonth, whose binary searches need the players sorted by ID and each player's
 * points rising by month. Months are compared as single integers, with 0 for an unknown month.
 */
#include "ratings/RatingHistory.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "MiscUnit/Text.h"

namespace {

constexpr std::string_view HistoryWord = "fide-history";
constexpr std::string_view EloWord = "elo";
constexpr std::string_view SpanMark = "..";
constexpr char PointMark = ':';
constexpr std::string_view NotRatedMark = "-";
constexpr size_t MaxIdDigits = 10;
// A game whose month is not known is taken as played in July: FIDE's lists
// of the middle of the year fit such games best.
constexpr int UnknownGameMonth = 7;
constexpr int LowestRating = 1000;
constexpr int HighestRating = 3000;

// "2025-02" as a month index; 0 when it is not one.
MonthIndex MonthOfWord(std::string_view word) {
    ListMonth month;
    return ParseMonthText(word, month) ? MonthIndexOf(month) : 0;
}

// Collects the spans in a local vector first, so a line with one bad word leaves history
// unchanged.
bool ParseSpans(const std::vector<std::string_view>& words, RatingHistory& history) {
    std::vector<std::pair<MonthIndex, MonthIndex>> spans;
    // Starting from the last month already covered lets a further history line continue the list,
    // under the same order rule as within one line.
    MonthIndex last = history.covered.empty() ? 0 : history.covered.back().second;
    for (size_t i = 1; i < words.size(); ++i) {
        const size_t mark = words[i].find(SpanMark);
        // Without a mark, substr takes the whole word, so a single month becomes a span that
        // starts and ends there. With last at 2021-06 (24257), a span from 2021-07 (24258) is
        // refused and one from 2021-08 (24259) is accepted.
        const MonthIndex first = MonthOfWord(words[i].substr(0, mark));
        const MonthIndex end = mark == std::string_view::npos
                                   ? first
                                   : MonthOfWord(words[i].substr(mark + SpanMark.size()));
        // Spans rise and stand apart: two that touch would be one.
        if (first == 0 || end < first || first <= last + 1)
            return false;
        spans.emplace_back(first, end);
        last = end;
    }
    if (spans.empty())
        return false;
    history.covered.insert(history.covered.end(), spans.begin(), spans.end());
    return true;
}

// Needs the key word, an ID and at least one point, so each stored player has a point;
// FinishRatingHistory relies on that when it reads points.back(). One bad point rejects the whole
// line before anything reaches history.
bool ParsePoints(const std::vector<std::string_view>& words, RatingHistory& history) {
    if (words.size() < 3 || !AllDigits(words[1]) || words[1].size() > MaxIdDigits)
        return false;
    IdHistory player;
    player.fideId = FideIdFromText(words[1]);
    if (player.fideId == 0)
        return false;
    for (size_t i = 2; i < words.size(); ++i) {
        const size_t mark = words[i].find(PointMark);
        if (mark == std::string_view::npos)
            return false;
        EloPoint point;
        point.month = MonthOfWord(words[i].substr(0, mark));
        const std::string_view rating = words[i].substr(mark + 1);
        // Months must rise strictly within the line. Order against other lines of the same ID is
        // not checked here but settled in FinishRatingHistory.
        if (point.month == 0 ||
            (!player.points.empty() && point.month <= player.points.back().month))
            return false;
        // For "-" the point keeps its default rating of 0, which ends the rating before it.
        if (rating != NotRatedMark) {
            if (rating.size() != 4 || !AllDigits(rating) || DigitsValue(rating) < LowestRating ||
                DigitsValue(rating) > HighestRating)
                return false;
            point.rating = static_cast<int16_t>(DigitsValue(rating));
        }
        player.points.push_back(point);
    }
    history.players.push_back(std::move(player));
    return true;
}

std::string RatingWord(int rating) {
    return rating == 0 ? std::string(NotRatedMark) : std::to_string(rating);
}

// Adds word to the comment lines being built: onto the last one while it
// fits in maxLine, else on a new line that starts with head.
void AddWord(std::vector<std::string>& lines, const std::string& head, const std::string& word,
             size_t maxLine, bool fresh) {
    // fresh is tested first because lines may still be empty, when back() would be invalid. The
    // extra 1 counts the blank before the word.
    if (fresh || lines.back().size() + 1 + word.size() > maxLine)
        lines.push_back(head);
    lines.back() += ' ';
    lines.back() += word;
}

const IdHistory* HistoryOf(const RatingHistory& history, uint64_t fideId) {
    auto at =
        std::lower_bound(history.players.begin(), history.players.end(), fideId,
                         [](const IdHistory& player, uint64_t id) { return player.fideId < id; });
    // lower_bound gives the first ID not below fideId, so the equality test is still needed. The
    // pointer refers into history.players and lasts only while that vector is unchanged.
    return at != history.players.end() && at->fideId == fideId ? &*at : nullptr;
}

} // namespace

MonthIndex MonthIndexOf(int year, int month) {
    if (year <= 0 || month < 1 || month > 12)
        return 0;
    // 2025-02 gives 2025 * 12 + 1 = 24301. As year 0 is refused, the smallest valid index is 12,
    // and 0 stays free to mean no month.
    return year * 12 + month - 1;
}

MonthIndex MonthIndexOf(const ListMonth& month) {
    return MonthIndexOf(month.year, month.month);
}

std::string MonthText(MonthIndex month) {
    // Reverses MonthIndexOf: 24301 / 12 is 2025, and 24301 % 12 + 1 is 2.
    return MonthTextOf(ListMonth{month / 12, month % 12 + 1});
}

MonthIndex GameMonthOfDates(std::string_view date, std::string_view utcDate) {
    for (std::string_view value : {date, utcDate}) {
        if (value.size() < 4 || !AllDigits(value.substr(0, 4)) ||
            DigitsValue(value.substr(0, 4)) == 0)
            continue;
        const int year = DigitsValue(value.substr(0, 4));
        int month = UnknownGameMonth;
        if (value.size() >= 7 && value[4] == '.' && AllDigits(value.substr(5, 2)) &&
            DigitsValue(value.substr(5, 2)) >= 1 && DigitsValue(value.substr(5, 2)) <= 12)
            month = DigitsValue(value.substr(5, 2));
        return MonthIndexOf(year, month);
    }
    return 0;
}

bool ParseHistoryComment(std::string_view comment, RatingHistory& history) {
    const std::vector<std::string_view> words = BlankSeparatedWords(comment);
    if (words.empty())
        return false;
    if (words[0] == HistoryWord)
        return ParseSpans(words, history);
    if (words[0] == EloWord)
        return ParsePoints(words, history);
    return false;
}

void FinishRatingHistory(RatingHistory& history) {
    // The sort must be stable, because the joining below needs the lines of one ID in file order.
    std::stable_sort(history.players.begin(), history.players.end(),
                     [](const IdHistory& a, const IdHistory& b) { return a.fideId < b.fideId; });
    std::vector<IdHistory> joined;
    for (IdHistory& player : history.players) {
        if (joined.empty() || joined.back().fideId != player.fideId) {
            joined.push_back(std::move(player));
            continue;
        }
        // A further elo line of the same ID goes on where the last one ended.
        std::vector<EloPoint>& points = joined.back().points;
        // Points at or before the last month kept are dropped, so for a repeated month the earlier
        // line wins and the months stay strictly rising.
        for (const EloPoint& point : player.points)
            if (point.month > points.back().month)
                points.push_back(point);
    }
    history.players = std::move(joined);
}

bool HasHistory(const RatingHistory& history) {
    return !history.covered.empty();
}

std::vector<std::string> HistoryCommentLines(const RatingHistory& history, size_t maxLine) {
    std::vector<std::string> lines;
    if (!HasHistory(history))
        return lines;
    std::string historyHead = ";";
    historyHead += HistoryWord;
    bool fresh = true;
    for (const auto& [first, last] : history.covered) {
        std::string span = MonthText(first);
        if (last != first) {
            span += SpanMark;
            span += MonthText(last);
        }
        AddWord(lines, historyHead, span, maxLine, fresh);
        fresh = false;
    }
    for (const IdHistory& player : history.players) {
        std::string head = ";";
        head += EloWord;
        head += ' ';
        head += std::to_string(player.fideId);
        // Starts a new line for each player, so points are never added to the previous player's
        // line.
        fresh = true;
        for (const EloPoint& point : player.points) {
            std::string word = MonthText(point.month);
            word += PointMark;
            word += RatingWord(point.rating);
            AddWord(lines, head, word, maxLine, fresh);
            fresh = false;
        }
    }
    return lines;
}

DayRating RatingInMonth(const RatingHistory& history, uint64_t fideId, MonthIndex month) {
    DayRating day;
    // Testing for an empty history first makes the front() and back() calls below valid.
    if (!HasHistory(history) || month == 0 || month > history.covered.back().second)
        return day; // Newest
    if (month < history.covered.front().first) {
        day.kind = DayRatingKind::BeforeHistory;
        return day;
    }
    const bool covered =
        std::any_of(history.covered.begin(), history.covered.end(), [month](const auto& span) {
            return span.first <= month && month <= span.second;
        });
    if (!covered) {
        day.kind = DayRatingKind::InGap;
        return day;
    }
    // Stands unless a point in force or the newest-list rule below replaces it.
    day.kind = DayRatingKind::NotRated;
    const IdHistory* player = HistoryOf(history, fideId);
    if (player == nullptr) {
        // Without points of its own, a player is known only in the newest
        // list, by the rating of the line.
        if (month == history.covered.back().second)
            day.kind = DayRatingKind::Newest;
        return day;
    }
    // Finds the first point after month, so the one before it is in force. With 2020-01:2872 and
    // 2020-03:2862, February 2020 gives 2872; a month before the first point, or a point of 0,
    // leaves NotRated.
    auto after =
        std::upper_bound(player->points.begin(), player->points.end(), month,
                         [](MonthIndex m, const EloPoint& point) { return m < point.month; });
    if (after != player->points.begin() && std::prev(after)->rating != 0) {
        day.kind = DayRatingKind::Rated;
        day.rating = std::prev(after)->rating;
    }
    return day;
}

std::string NoDayRatingReason(const RatingHistory& history, const DayRating& day,
                              MonthIndex month) {
    switch (day.kind) {
    case DayRatingKind::BeforeHistory:
        return "no Elo: the game's month " + MonthText(month) +
               " is before the rating history, which begins in " +
               MonthText(history.covered.front().first);
    case DayRatingKind::InGap:
        return "no Elo: no rating list of " + MonthText(month) + " is in the rating history";
    case DayRatingKind::NotRated:
        return "no Elo: not rated in " + MonthText(month);
    case DayRatingKind::Newest:
    case DayRatingKind::Rated:
        break;
    }
    // Newest and Rated need no reason, so the text is empty.
    return "";
}
