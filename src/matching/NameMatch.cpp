// Resolving a player's name against the rating file: the exact step, the word
// stage, the similarity stage and the ranking that turns the two best scores
// into a certainty and an ordered candidate list.
//
// Every number here is seen by the users (the certainty in each game line and
// menu, the order of the candidates), so the scores keep their 16-bit sums,
// wrapping included. The routines here score one key at a time; the
// side-by-side forms of the two stages live in NameMatchLanes.cpp, take their
// points from the same MatchConstants.h and give the same scores.
#include "matching/NameMatch.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string_view>

#include "MiscUnit/PartitionSort.h"
#include "MiscUnit/Text.h"
#include "matching/MatchConstants.h"
#include "matching/NameMatchLanes.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

namespace {

// The search for the best entries looks at this many entries at a time.
constexpr int LeaderGroup = 32;

// The points for a part P of the key: more when the name begins with it, some
// when its first occurrence in the name starts a later word.
int PartBonus(const std::string& name, const std::string& part, int atStart, int atWord) {
    if (part.empty())
        return 0;
    size_t at = name.find(part);
    if (at == 0)
        return atStart;
    if (at != std::string::npos && name[at - 1] == ' ')
        return atWord;
    return 0;
}

// SplitKeyWords without copies: the words as views into the key.
bool SplitKeyViews(std::string_view key, std::string_view& k1, std::string_view& k2,
                   std::string_view& k3) {
    const size_t first = key.find(' ');
    if (first == std::string_view::npos) {
        k1 = key;
        k2 = k3 = std::string_view();
        return true;
    }
    const size_t second = key.find(' ', first + 1);
    if (second == std::string_view::npos) {
        k1 = key.substr(0, first);
        k2 = key.substr(first + 1);
        k3 = std::string_view();
        return true;
    }
    if (key.find(' ', second + 1) != std::string_view::npos)
        return false;
    k1 = key.substr(0, first);
    k2 = key.substr(first + 1, second - first - 1);
    k3 = key.substr(second + 1);
    return true;
}

bool IsParticleView(std::string_view word) {
    return !word.empty() && std::string_view(ParticleText).find(word) != std::string_view::npos;
}

void RestoreLineOrder(ScoreTable& table) {
    bool inOrder = true;
    for (size_t i = 0; i < table.size() && inOrder; ++i)
        inOrder = table[i].LineIndex == static_cast<int16_t>(i + 1);
    if (inOrder)
        return;
    // The line indexes are distinct, so every sort by them gives this order.
    ScoreTable ordered(table.size());
    for (const ScoreEntry& entry : table)
        ordered[static_cast<size_t>(entry.LineIndex - 1)] = entry;
    table.swap(ordered);
}

// The first entries of the descending sort of table, when they are known
// without sorting: the best needed + 1 scores, and whether each of the first
// wanted positive ones stands alone (no other entry has its score), so that
// the sort could not put another entry in its place.
bool FindClearLeaders(const ScoreTable& table, int needed, int wanted,
                      std::array<ScoreEntry, MaxCandidateSlots + 2>& best) {
    const int size = static_cast<int>(table.size());
    const int kept = std::min(size, needed + 1);
    int count = 0;
    int16_t lowest = 0; // the lowest of the best, once there are kept of them
    for (int group = 0; group < size; group += LeaderGroup) {
        const int end = std::min(group + LeaderGroup, size);
        // Most groups hold no entry that beats the best so far.
        int16_t top = table[static_cast<size_t>(group)].Score;
        for (int i = group + 1; i < end; ++i)
            top = std::max(top, table[static_cast<size_t>(i)].Score);
        if (count == kept && top <= lowest)
            continue;
        for (int i = group; i < end; ++i) {
            const ScoreEntry& entry = table[static_cast<size_t>(i)];
            if (count == kept && entry.Score <= lowest)
                continue;
            int at = count < kept ? count++ : kept - 1;
            while (at > 0 && best[static_cast<size_t>(at - 1)].Score < entry.Score) {
                best[static_cast<size_t>(at)] = best[static_cast<size_t>(at - 1)];
                --at;
            }
            best[static_cast<size_t>(at)] = entry;
            lowest = best[static_cast<size_t>(kept - 1)].Score;
        }
    }
    for (int t = 0; t < wanted; ++t) {
        const int16_t score = best[static_cast<size_t>(t)].Score;
        if (score <= 0)
            break;
        if (t > 0 && best[static_cast<size_t>(t - 1)].Score == score)
            return false;
        if (t + 1 < kept && best[static_cast<size_t>(t + 1)].Score == score)
            return false;
    }
    return true;
}

} // namespace

void LeaveOutOfWords(const NameQuery& query, const RatingKeys& keys, const char* leftOut, int from,
                     int to, ScoreTable& table, int& surnameMatches) {
    for (size_t i = static_cast<size_t>(from); i < static_cast<size_t>(to); ++i) {
        if (leftOut[i] == 0 || table[i].Score == 0)
            continue;
        bool surname = false;
        ScoreLineByWords(query, keys.keys[i], surname);
        surnameMatches -= surname ? 1 : 0;
        table[i].Score = 0;
    }
}

int FindKeptExactLine(const std::string& G, const RatingKeys& keys, const char* leftOut,
                      int lines) {
    const int first = FindExactLine(G, keys);
    if (leftOut == nullptr || first == 0 ||
        (first <= lines && leftOut[static_cast<size_t>(first - 1)] == 0))
        return first;
    if (IsIndexed(keys)) {
        // Equal keys stand together in the lookup, in line order.
        auto at = std::lower_bound(
            keys.exactOrder.begin(), keys.exactOrder.end(), G,
            [&keys](int32_t index, const std::string& key) { return keys.keys[index] < key; });
        for (; at != keys.exactOrder.end() && keys.keys[static_cast<size_t>(*at)] == G; ++at)
            if (*at < lines && leftOut[static_cast<size_t>(*at)] == 0)
                return *at + 1;
        return 0;
    }
    for (int i = first; i < lines; ++i)
        if (keys.keys[static_cast<size_t>(i)] == G && leftOut[static_cast<size_t>(i)] == 0)
            return i + 1;
    return 0;
}

void ZeroLeftOut(ScoreTable& table, const char* leftOut, int from, int to) {
    for (size_t i = static_cast<size_t>(from); i < static_cast<size_t>(to); ++i)
        if (leftOut[i] != 0)
            table[i].Score = 0;
}

void ClearCandidates(MatchResult& match) {
    for (int slot = 1; slot <= MaxCandidateSlots; ++slot) {
        if (match.Candidates[static_cast<size_t>(slot)].empty())
            break;
        match.Candidates[static_cast<size_t>(slot)].clear();
        match.Lines[static_cast<size_t>(slot)] = 0;
    }
    match.CandidateCount = 0;
    match.Certainty = 0;
}

bool SplitKeyWords(const std::string& key, KeyWords& words) {
    std::string_view k1, k2, k3;
    if (!SplitKeyViews(key, k1, k2, k3))
        return false;
    words = KeyWords{std::string(k1), std::string(k2), std::string(k3)};
    return true;
}

int16_t ScoreLineByWords(const NameQuery& query, const std::string& key, bool& surnameMatch) {
    surnameMatch = false;
    const std::string_view w1 = query.W1;
    const std::string_view w2 = query.W2;
    const std::string_view w3 = query.W3;
    if (w1.empty() || key.find(w1) == std::string::npos)
        return 0;
    int score = FirstWordFound;
    std::string_view k1, k2, k3;
    if (!SplitKeyViews(key, k1, k2, k3))
        return static_cast<int16_t>(score);
    score += KeySplits;
    if (w1 != k1)
        return static_cast<int16_t>(score);
    surnameMatch = true;
    if (w2 == k2) {
        if (w3 == k3)
            score += AllWordsEqual;
        else if (w2.empty())
            score += NoGivenName;
        else if (w2.size() == 1)
            score += InitialEqual;
        else if (IsParticleView(w2))
            score += ParticleEqual;
        else
            score += GivenNameEqual;
        return static_cast<int16_t>(score);
    }
    score += IsParticleView(w1) ? ParticleSurname : OtherSurname;
    const size_t shorter = std::min(w2.size(), k2.size());
    int same = 0;
    for (size_t p = 0; p < shorter; ++p)
        if (w2[p] == k2[p])
            ++same;
    if (same > 0 && k2.substr(0, w2.size()) == w2)
        score += GivenNameStarts;
    const int given = static_cast<int>(w2.size());
    if (same > 0 && same >= given - 1)
        score += NearGivenName + PerSameLetter * same;
    else if (same > 1 && same >= given - 2)
        score += CloseGivenName + PerSameLetter * same;
    if (!w3.empty() && !k3.empty()) {
        if (w3 == k3)
            score += ThirdWordEqual;
        else if (w3[0] == k3[0])
            score += ThirdWordInitial;
    }
    return static_cast<int16_t>(score);
}

bool ScoreByWords(MatchResult& match, const NameQuery& query, const RatingTable& ratings,
                  const RatingKeys& keys, ScoreTable& table, bool& ranked,
                  const LineMask* leftOut) {
    ranked = false;
    int surnameMatches = 0;
    ScoreWordsRange(query, keys, 0, static_cast<int>(table.size()), table, surnameMatches);
    if (leftOut != nullptr)
        LeaveOutOfWords(query, keys, leftOut->data(), 0, static_cast<int>(table.size()), table,
                        surnameMatches);
    if (surnameMatches == 0)
        return false;
    const int16_t highest = RankCandidates(match, ratings, table);
    ranked = true;
    if (!WordStageDecides(highest, surnameMatches))
        return false;
    if (surnameMatches == TwoSurnames && match.Certainty >= LowestDoubtfulCertainty &&
        match.Certainty <= HighestDoubtfulCertainty)
        match.Certainty = TwoSurnameCertainty;
    return true;
}

bool WordStageDecides(int16_t highest, int surnameMatches) {
    return surnameMatches > 0 && highest > DecidingWordScore;
}

std::string MatchName(const std::string& nameKey) {
    std::string upper = nameKey;
    CutText(upper, MaxShortText);
    UpperAscii(upper);
    return upper;
}

int FindExactLine(const std::string& G, const RatingKeys& keys) {
    return FindComparisonKey(G, keys);
}

uint16_t NameSimilarity(const std::string& a, const std::string& b) {
    uint16_t score = 0;
    int run = 0;
    int longest = 0;
    size_t position = 1;
    int decay = static_cast<int>(b.size() / (a.size() + 1));
    if (decay == 0)
        decay = 1;
    for (char x : a) {
        size_t found = position <= b.size() ? b.find(x, position - 1) : std::string::npos;
        if (found != std::string::npos) {
            const size_t p = found + 1;
            if (position == 1 || position == p) {
                ++run;
                score = static_cast<uint16_t>(score + RunPoints * run);
                longest = std::max(longest, run);
                position = p + 1;
            } else {
                position = 1;
            }
            score = static_cast<uint16_t>(score + FoundPoints);
        } else {
            run = std::max(0, run - decay);
            position = 1;
        }
    }
    if (longest >= MinLongestRun) {
        if (!a.empty() && !b.empty() && a[0] == b[0])
            score = static_cast<uint16_t>(score + SameFirstLetter);
        const size_t partLength = static_cast<size_t>(std::min(longest, MaxPartLength));
        score =
            static_cast<uint16_t>(score + PartBonus(a, b.substr(0, partLength),
                                                    HeadAtStart * longest, PartAtWord * longest));
        size_t blank = b.find(' ');
        if (blank != std::string::npos)
            score = static_cast<uint16_t>(score + PartBonus(a, b.substr(blank + 1, partLength),
                                                            TailAtStart * longest,
                                                            PartAtWord * longest));
    }
    if (score > CappedAbove)
        score = CappedScore;
    const int32_t nameLength = static_cast<int32_t>(a.size());
    const int32_t keyLength = static_cast<int32_t>(b.size());
    if (nameLength >= LongName) {
        int penalty = 0;
        if (keyLength > VeryLongKey)
            penalty = VeryLongKeyPenalty;
        else if (keyLength >= LongKey)
            penalty = LongKeyPenalty;
        // The penalty never turns a weak score into a huge one.
        int result = static_cast<int>(score) - penalty;
        score = static_cast<uint16_t>(result <= 0 ? 0 : result);
    }
    return score;
}

int16_t CertaintyOf(int16_t s1, int16_t s2) {
    const int32_t best = s1;
    const int32_t second = s2;
    if (second <= 0)
        return TopCertainty;
    for (const CertaintyStep& step : CertaintySteps) {
        const int32_t reached = 100 * best;
        const int32_t ratio = step.percent * second;
        if (reached > ratio || (step.orEqual && reached == ratio))
            return step.certainty;
    }
    return 0;
}

int16_t RankCandidates(MatchResult& match, const RatingTable& ratings, ScoreTable& table) {
    ClearCandidates(match);
    const int size = static_cast<int>(table.size());
    int16_t highest = 0;
    int nothing = 0; // entries without a single point
    for (int i = 0; i < size; ++i) {
        ScoreEntry& entry = table[static_cast<size_t>(i)];
        highest = std::max(highest, entry.Score);
        nothing += entry.Score == 0;
        entry.LineIndex = static_cast<int16_t>(i + 1);
    }
    if (size == 0 || highest <= 0)
        return 0;

    // Only the first entries of the sorted table are ever looked at. When
    // their scores stand alone they are known without sorting; when there are
    // ties among them, the partition-exchange sort decides their order, as
    // the users see it.
    assert(match.MaxCandidates >= 0 && match.MaxCandidates <= MaxCandidateSlots);
    const int wanted = match.MaxCandidates;
    const int needed = std::min(size, std::max(wanted, 2));
    std::array<ScoreEntry, MaxCandidateSlots + 2> best{};
    if (!FindClearLeaders(table, needed, std::min(wanted, size), best)) {
        // Where most entries have no points (after the word stage) the plain
        // loop's branches go the same way nearly every time and it is the
        // quicker of the two.
        if (nothing * 2 > size)
            PartitionSortPrefix(
                table, 0, size - 1, needed - 1,
                [](const ScoreEntry& x, const ScoreEntry& y) { return x.Score > y.Score; });
        else
            SortLeaders(table, needed - 1);
        std::copy(table.begin(), table.begin() + needed, best.begin());
    }

    const int16_t s1 = best[0].Score;
    const int16_t s2 = size > 1 ? best[1].Score : 0;
    match.Certainty = CertaintyOf(s1, s2);
    for (int k = 1; k <= wanted && k <= size && best[static_cast<size_t>(k - 1)].Score > 0; ++k) {
        const size_t line = static_cast<size_t>(best[static_cast<size_t>(k - 1)].LineIndex);
        match.Candidates[static_cast<size_t>(k)] = ratings.lines[line - 1];
        match.Lines[static_cast<size_t>(k)] = static_cast<int32_t>(line);
        match.CandidateCount = static_cast<int16_t>(k);
    }
    return highest;
}

void ResolveName(MatchResult& match, const std::string& nameKey, const RatingTable& table,
                 const RatingKeys& keys) {
    ResolveNameOver(match, nameKey, table, keys, nullptr);
}

void ResolveNameOver(MatchResult& match, const std::string& nameKey, const RatingTable& table,
                     const RatingKeys& keys, const LineMask* leftOut) {
    ClearCandidates(match);
    // The keys are made from the table, and RatingCount is set from it.
    assert(keys.keys.size() == table.lines.size());
    assert(leftOut == nullptr || leftOut->size() == table.lines.size());
    assert(match.RatingCount >= 0 && static_cast<size_t>(match.RatingCount) <= table.lines.size());
    const int lines = match.RatingCount;
    if (lines == 0)
        return;
    ScoreTable scores(static_cast<size_t>(lines));
    const std::string upper = MatchName(nameKey);

    const int exact =
        FindKeptExactLine(upper, keys, leftOut != nullptr ? leftOut->data() : nullptr, lines);
    if (exact > 0 && exact <= lines) {
        match.Certainty = ExactCertainty;
        match.CandidateCount = 1;
        match.Candidates[1] = table.lines[static_cast<size_t>(exact - 1)];
        match.Lines[1] = exact;
        return;
    }

    NameQuery query;
    PrepareNameQuery(upper, query);
    bool ranked = false;
    if (ScoreByWords(match, query, table, keys, scores, ranked, leftOut))
        return;
    ClearCandidates(match);
    if (ranked)
        RestoreLineOrder(scores);
    AddSimilarityRange(query, keys, 0, lines, scores);
    if (leftOut != nullptr)
        ZeroLeftOut(scores, leftOut->data(), 0, lines);
    RankCandidates(match, table, scores);
    if (query.wordCount == 1 && match.Certainty == TopCertainty)
        match.Certainty = OneWordCertainty;
}
