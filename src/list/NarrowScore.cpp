// The narrowing's scoring: every name of a collection against every line of a
// long list, in blocks, on every processor.
//
// A name goes through the matcher's stages (NameMatch.h), each over all the
// blocks: the exact step, the word stage, and the similarity stage on top of
// the word points unless the word stage decided. That decision is taken on
// the word stage of the whole list, so the word stage runs over every block
// before the similarity stage starts. A line's score depends on the name and the line
// alone, so each block is scored on its own and only its best lines are kept.
//
// Only the best lines of a name matter, so the similarity stage passes over
// the groups of keys that cannot reach the fifth best line found so far.
// With group bounds (NarrowScore.h) a group is passed over on the bound of
// its scores (matching/ScoreBound.h) before a key of it is looked at: in the
// word stage when it cannot hold the name's first word, in the similarity
// stage when the bound and the most word points of its span stay below the
// fifth best total. The spans with the highest bounds are scored first. A
// line passed over scores below the fifth best line of the whole list, which
// the lines kept never reach down to (the tied lines included), so the lines
// kept are those of scoring every line.
//
// Every thread takes a few names at a time and runs them together through
// the blocks, so that a block's masks are read from memory once for the few
// and served from the processor's cache for the others.
#include "list/NarrowScore.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "MiscUnit/Text.h"
#include "MiscUnit/WorkerPool.h"
#include "matching/NameMatch.h"
#include "ratings/RatingFile.h"

namespace {

// The candidates the program lists, and the lines kept per name at most (the
// candidates and the lines tied with the last of them).
constexpr size_t Candidates = DefaultMaxCandidates;
constexpr size_t KeptPerName = MaxCandidateSlots;
// Groups of keys are bounded in spans first: a span whose bound cannot reach
// a name's kept lines is passed over without bounding its groups.
constexpr size_t GroupsPerSpan = BoundLanes;
constexpr size_t SpanKeys = GroupsPerSpan * BoundGroupKeys;
// Spans with the highest bounds that are scored first for a name.
constexpr size_t SpansAhead = 24;
// Names run together through the blocks by one thread.
constexpr size_t NamesTogether = 8;
// The score table is searched for its best entries this many at a time.
constexpr size_t EntryGroup = 32;
// The word points of a block are kept for the similarity stage when at most
// one line in this many has some; otherwise they are scored again.
constexpr size_t KeptPointsShare = 8;
enum : uint8_t { NoWordPoints, WordPointsKept, ScoreWordsAgain };
static_assert(MaxBlockLines <= 0x10000, "a line of a block is kept in 16 bits");

struct Scored {
    int16_t score = 0;
    uint32_t line = 0;
};

// Best first; equal scores in list order.
bool RanksBefore(int16_t score, uint32_t line, const Scored& other) {
    return score > other.score || (score == other.score && line < other.line);
}

// The best positive scores of a name so far, best first, equal scores in
// list order, whatever order the lines are offered in.
template <size_t Size> struct BestLines {
    std::array<Scored, Size> best{};
    size_t count = 0;
};

template <size_t Size> void Offer(BestLines<Size>& list, int16_t score, uint32_t line) {
    if (score <= 0 || (list.count == Size && !RanksBefore(score, line, list.best[Size - 1])))
        return;
    size_t at = list.count < Size ? list.count++ : Size - 1;
    while (at > 0 && RanksBefore(score, line, list.best[at - 1])) {
        list.best[at] = list.best[at - 1];
        --at;
    }
    list.best[at] = Scored{score, line};
}

// The fifth best score so far, 0 while there are fewer.
template <size_t Size> int32_t LastCandidate(const BestLines<Size>& list) {
    return list.count >= Candidates ? list.best[Candidates - 1].score : 0;
}

// Whether some entry from..to-1 ranks before last: lines of equal scores are
// many where a name's first word is common, and few of them come early enough
// in the list to be kept.
bool AnyRanksBefore(const ScoreTable& table, size_t from, size_t to, const uint32_t* lineOf,
                    const Scored& last) {
    int any = 0;
    for (size_t i = from; i < to; ++i)
        any |= static_cast<int>(table[i].Score > last.score) |
               (static_cast<int>(table[i].Score == last.score) &
                static_cast<int>(lineOf[i] < last.line));
    return any != 0;
}

// Offers entries from..to-1 of one block's score table, entry i standing for
// line lineOf[i] of the list.
template <size_t Size>
void OfferRange(const ScoreTable& table, size_t from, size_t to, const uint32_t* lineOf,
                BestLines<Size>& list) {
    for (size_t group = from; group < to; group += EntryGroup) {
        const size_t end = std::min(group + EntryGroup, to);
        int16_t top = 0;
        for (size_t i = group; i < end; ++i)
            top = std::max(top, table[i].Score);
        // Most groups hold nothing that reaches the fifth best so far, below
        // which no line is a candidate or ties with the last of them.
        const int16_t bar = list.count >= Candidates ? list.best[Candidates - 1].score : 1;
        if (top < bar ||
            (list.count == Size && !AnyRanksBefore(table, group, end, lineOf, list.best[Size - 1])))
            continue;
        for (size_t i = group; i < end; ++i)
            if (table[i].Score >= bar)
                Offer(list, table[i].Score, lineOf[i]);
    }
}

// Calls work(from, to) for every run of groups of keys that pass, as entries
// of a block of size entries; without facts the whole block is one run.
template <class Pass, class Work>
void ForEachRun(const KeyGroupFacts* facts, size_t size, Pass pass, const Work& work) {
    if (facts == nullptr) {
        work(size_t{0}, size);
        return;
    }
    for (size_t g = 0; g < facts->groupCount;) {
        if (!pass(g)) {
            ++g;
            continue;
        }
        size_t end = g + 1;
        while (end < facts->groupCount && pass(end))
            ++end;
        work(g * facts->groupKeys, std::min(end * facts->groupKeys, size));
        g = end;
    }
}

// One name on its way through the blocks.
struct NameWork {
    size_t index = 0; // into the name keys
    // The lines left out (by slot, 1: left out), nullptr when none is.
    const char* leftOut = nullptr;
    NameQuery query;
    BoundQuery bound;
    bool exact = false;
    uint32_t exactLine = 0;
    // The word stage over the whole list.
    int surnames = 0;
    BestLines<KeptPerName> words;
    // The word points of each block, for the similarity stage: none, kept
    // here (few lines have them), or to be scored again.
    std::vector<uint8_t> wordPoints;
    std::vector<uint32_t> wordFrom;   // per block: where its kept points begin
    std::vector<uint32_t> keptPoints; // slot in the block << 16 | points
    bool decided = false;
    // Word and similarity points together.
    BestLines<KeptPerName> totals;
    // Totals of a few lines scored ahead: the fifth of them is a score that
    // the fifth best line of the list reaches at least.
    BestLines<Candidates> ahead;
    // With group bounds: the bound of every span of groups of keys (those of
    // block b from b * SpansPerBlock on), SpanScored once it is scored, and
    // the most word points of a line of each span.
    std::vector<int32_t> bounds;
    std::vector<int32_t> spanWords;
};

// A thread's working space.
struct Scratch {
    ScoreTable table;
    std::vector<int32_t> bounds;
    std::vector<std::pair<size_t, size_t>> runs; // of a block's entries with word points
};

const KeyGroupFacts* FactsOf(const NarrowBlocks& blocks, size_t block) {
    return blocks.bounded ? &blocks.facts[block] : nullptr;
}

// The spans of groups a block may hold: its first span in a name's bounds.
size_t SpansPerBlock(const NarrowBlocks& blocks) {
    return (blocks.blockLines + SpanKeys - 1) / SpanKeys;
}

// The word stage of one block: its best lines and its count of surname
// matches. Groups of keys that cannot hold the name's first word earn nothing.
void ScoreBlockWords(const NarrowBlocks& blocks, size_t block, NameWork& work, Scratch& scratch) {
    ScoreTable& table = scratch.table;
    const RatingKeys& keys = blocks.keys[block];
    const uint32_t* lineOf = blocks.lineOf.data() + block * blocks.blockLines;
    const KeyGroupFacts* facts = FactsOf(blocks, block);
    const size_t size = keys.keys.size();
    if (table.size() < size)
        table.resize(size);
    work.wordFrom[block] = static_cast<uint32_t>(work.keptPoints.size());
    size_t scored = 0;
    scratch.runs.clear();
    ForEachRun(
        facts, size,
        [&, span = SIZE_MAX, spanHolds = false](size_t g) mutable {
            if (g / GroupsPerSpan != span) {
                span = g / GroupsPerSpan;
                spanHolds = GroupMayHoldFirstWord(work.bound, blocks.spans[block], span);
            }
            return spanHolds && GroupMayHoldFirstWord(work.bound, *facts, g);
        },
        [&](size_t from, size_t to) {
            std::fill(table.begin() + static_cast<std::ptrdiff_t>(from),
                      table.begin() + static_cast<std::ptrdiff_t>(to), ScoreEntry{});
            int surnames = 0;
            ScoreWordsRange(work.query, keys, static_cast<int>(from), static_cast<int>(to), table,
                            surnames);
            if (work.leftOut != nullptr)
                LeaveOutOfWords(work.query, keys, work.leftOut + block * blocks.blockLines,
                                static_cast<int>(from), static_cast<int>(to), table, surnames);
            work.surnames += surnames;
            const ScoreEntry* entries = table.data();
            size_t here = 0;
            for (size_t i = from; i < to; ++i)
                here += entries[i].Score != 0;
            if (here == 0)
                return;
            if (facts != nullptr) {
                int32_t* words = work.spanWords.data() + block * SpansPerBlock(blocks);
                for (size_t at = from; at < to;) {
                    const size_t end = std::min((at / SpanKeys + 1) * SpanKeys, to);
                    int16_t most = 0;
                    for (size_t i = at; i < end; ++i)
                        most = std::max(most, entries[i].Score);
                    words[at / SpanKeys] = std::max<int32_t>(words[at / SpanKeys], most);
                    at = end;
                }
            }
            scored += here;
            scratch.runs.emplace_back(from, to);
            OfferRange(table, from, to, lineOf, work.words);
        });
    if (scored == 0 || scored * KeptPointsShare > size) {
        work.wordPoints[block] = scored == 0 ? NoWordPoints : ScoreWordsAgain;
        return;
    }
    // Few lines have points: they are kept for the similarity stage.
    for (const auto& [from, to] : scratch.runs)
        for (size_t i = from; i < to; ++i)
            if (table[i].Score != 0)
                work.keptPoints.push_back(static_cast<uint32_t>(i) << 16 |
                                          static_cast<uint16_t>(table[i].Score));
    work.wordPoints[block] = WordPointsKept;
}

// The fifth best total so far (0 while there are fewer): no line below it is
// a candidate or ties with the last of them.
int32_t FifthTotal(const NameWork& work) {
    return std::max(LastCandidate(work.totals), LastCandidate(work.ahead));
}

// The least similarity that can still make a line with at most words word
// points reach the fifth best total.
int32_t SimilarityBar(int32_t fifth, int32_t words) {
    return fifth > 0 ? std::max(fifth - words, 0) : 0;
}

// Scores entries from..to-1 of a block, its word points and its similarity
// (where it reaches bar) together, and offers them.
void ScoreRunTotals(const NarrowBlocks& blocks, size_t block, size_t from, size_t to,
                    NameWork& work, ScoreTable& table, int32_t bar) {
    const RatingKeys& keys = blocks.keys[block];
    std::fill(table.begin() + static_cast<std::ptrdiff_t>(from),
              table.begin() + static_cast<std::ptrdiff_t>(to), ScoreEntry{});
    if (work.wordPoints[block] == WordPointsKept) {
        // The kept points of a block are in slot order.
        const uint32_t* begin = work.keptPoints.data() + work.wordFrom[block];
        const uint32_t* end = block + 1 < work.wordFrom.size()
                                  ? work.keptPoints.data() + work.wordFrom[block + 1]
                                  : work.keptPoints.data() + work.keptPoints.size();
        const uint32_t first = static_cast<uint32_t>(from) << 16;
        for (const uint32_t* kept = std::lower_bound(begin, end, first);
             kept < end && (*kept >> 16) < to; ++kept)
            table[*kept >> 16].Score = static_cast<int16_t>(static_cast<uint16_t>(*kept & 0xFFFF));
    } else if (work.wordPoints[block] == ScoreWordsAgain) {
        int surnames = 0;
        ScoreWordsRange(work.query, keys, static_cast<int>(from), static_cast<int>(to), table,
                        surnames);
    }
    AddSimilarityRangeAbove(work.query, keys, static_cast<int>(from), static_cast<int>(to), table,
                            static_cast<int16_t>(bar));
    if (work.leftOut != nullptr)
        ZeroLeftOut(table, work.leftOut + block * blocks.blockLines, static_cast<int>(from),
                    static_cast<int>(to));
    OfferRange(table, from, to, blocks.lineOf.data() + block * blocks.blockLines, work.totals);
}

// A name's bound of a span already scored: below every bar.
constexpr int32_t SpanScored = -1;

// The bounds of the groups of one span of a block into bounds[0..], and how
// many groups it holds.
size_t BoundSpanGroups(const NarrowBlocks& blocks, size_t block, size_t span, const NameWork& work,
                       int32_t* bounds) {
    const KeyGroupFacts& facts = blocks.facts[block];
    const size_t first = span * GroupsPerSpan;
    const size_t last = std::min(first + GroupsPerSpan, facts.groupCount);
    SimilarityBoundsOfGroups(work.bound, facts, first, last, bounds);
    return last - first;
}

// The similarity stage of one block, on top of its word points. Only lines
// whose similarity reaches the bar can still be candidates or tie with the
// last of them; the spans and the groups of keys whose bound stays below it
// are passed over, and so are the spans scored ahead.
void ScoreBlockTotals(const NarrowBlocks& blocks, size_t block, NameWork& work, Scratch& scratch) {
    const size_t size = blocks.keys[block].keys.size();
    ScoreTable& table = scratch.table;
    if (table.size() < size)
        table.resize(size);
    const int32_t fifth = FifthTotal(work);
    const KeyGroupFacts* facts = FactsOf(blocks, block);
    if (facts == nullptr) {
        const int32_t mostWords = work.words.count > 0 ? work.words.best[0].score : 0;
        ScoreRunTotals(blocks, block, 0, size, work, table, SimilarityBar(fifth, mostWords));
        return;
    }
    std::vector<int32_t>& bounds = scratch.bounds;
    bounds.assign(facts->groupCount + BoundLanes, SpanScored);
    const size_t first = block * SpansPerBlock(blocks);
    const int32_t* spans = work.bounds.data() + first;
    const int32_t* words = work.spanWords.data() + first;
    for (size_t span = 0; span < blocks.spans[block].groupCount; ++span)
        if (spans[span] >= SimilarityBar(fifth, words[span]))
            BoundSpanGroups(blocks, block, span, work, bounds.data() + span * GroupsPerSpan);
    ForEachRun(
        facts, size,
        [&](size_t g) { return bounds[g] >= SimilarityBar(fifth, words[g / GroupsPerSpan]); },
        [&](size_t from, size_t to) {
            int32_t most = 0;
            for (size_t span = from / SpanKeys; span <= (to - 1) / SpanKeys; ++span)
                most = std::max(most, words[span]);
            ScoreRunTotals(blocks, block, from, to, work, table, SimilarityBar(fifth, most));
        });
}

// Bounds every span of groups of keys for the name, then scores ahead the
// spans with the highest bounds, where the best lines mostly are: what they
// reach is the bar for all the others.
void ScoreBestSpansAhead(const NarrowBlocks& blocks, NameWork& work, Scratch& scratch) {
    const size_t perBlock = SpansPerBlock(blocks);
    work.bounds.assign(blocks.keys.size() * perBlock + BoundLanes, SpanScored);
    for (size_t b = 0; b < blocks.keys.size(); ++b)
        SimilarityBoundsOfGroups(work.bound, blocks.spans[b], 0, blocks.spans[b].groupCount,
                                 work.bounds.data() + b * perBlock);
    std::vector<int32_t>& highest = scratch.bounds;
    highest = work.bounds;
    if (highest.size() <= SpansAhead)
        return;
    std::nth_element(highest.begin(), highest.begin() + SpansAhead - 1, highest.end(),
                     std::greater<int32_t>());
    const int32_t least = highest[SpansAhead - 1];
    if (scratch.table.size() < blocks.blockLines)
        scratch.table.resize(blocks.blockLines);
    size_t ahead = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < work.bounds.size() && ahead < SpansAhead; ++i) {
            int32_t& bound = work.bounds[i];
            if (bound < least || (pass == 0 && bound == least) || bound == SpanScored)
                continue;
            const size_t block = i / perBlock;
            const size_t span = i % perBlock;
            std::array<int32_t, GroupsPerSpan> groups{};
            const size_t count = BoundSpanGroups(blocks, block, span, work, groups.data());
            for (size_t g = 0; g < count; ++g) {
                const int32_t bar = SimilarityBar(FifthTotal(work), work.spanWords[i]);
                if (groups[g] < bar)
                    continue;
                const size_t from = (span * GroupsPerSpan + g) * BoundGroupKeys;
                const size_t to = std::min(from + BoundGroupKeys, blocks.keys[block].keys.size());
                ScoreRunTotals(blocks, block, from, to, work, scratch.table, bar);
            }
            bound = SpanScored;
            ++ahead;
        }
}

// Scores the best lines of the word stage at once, in full: their totals
// give the similarity stage a bar before it meets them in their blocks.
void ScoreAhead(const NarrowBlocks& blocks, NameWork& work) {
    for (size_t k = 0; k < work.words.count; ++k) {
        const Scored& line = work.words.best[k];
        const uint16_t similarity = NameSimilarity(work.query.G, KeyOfLine(blocks, line.line));
        Offer(work.ahead, static_cast<int16_t>(static_cast<uint16_t>(line.score) + similarity),
              line.line);
    }
}

// The word stage over the whole list decides as it does over one file.
bool WordsDecide(const NameWork& work) {
    return work.words.count > 0 && WordStageDecides(work.words.best[0].score, work.surnames);
}

void AddLine(NameLines& found, uint32_t line) {
    if (std::find(found.lines.begin(), found.lines.end(), line) == found.lines.end())
        found.lines.push_back(line);
}

void ListLines(const NameWork& work, NameLines& found) {
    found = NameLines{};
    if (work.exact) {
        found.lines.push_back(work.exactLine);
        found.needed = 1;
        return;
    }
    const BestLines<KeptPerName>& best = work.decided ? work.words : work.totals;
    const size_t top = std::min(best.count, Candidates);
    // The best two give the certainty and the best five are the candidates.
    // When the word stage decides, a doubtful certainty becomes 5 if exactly
    // two lines have the surname, so the kept lines must hold two surname
    // matches where the list holds two, and three where it holds more: the
    // best lines begin with the surname matches (MatchConstants.h says why).
    for (size_t k = 0; k < top; ++k)
        found.lines.push_back(best.best[k].line);
    found.needed = static_cast<uint32_t>(found.lines.size());
    // Lines tied with the last candidate: the program picks among them.
    if (top == Candidates)
        for (size_t k = top; k < best.count && best.best[k].score == best.best[top - 1].score; ++k)
            AddLine(found, best.best[k].line);
}

uint32_t LettersOfLine(const std::string& line);
uint32_t OrderOfLetters(const NarrowBlocks& blocks, uint32_t letters);

// Scores names first..last-1 of nameKeys.
void ScoreNameGroup(const NarrowBlocks& blocks, const std::vector<std::string>& nameKeys,
                    size_t first, size_t last, const std::vector<std::vector<char>>& slotMasks,
                    const std::vector<uint32_t>& leftOutOf, Scratch& scratch,
                    std::vector<NameLines>& found) {
    std::vector<NameWork> group(last - first);
    const size_t blockCount = blocks.keys.size();
    for (size_t n = 0; n < group.size(); ++n) {
        NameWork& work = group[n];
        work.index = first + n;
        work.leftOut = leftOutOf.empty() ? nullptr : slotMasks[leftOutOf[work.index]].data();
        const std::string upper = MatchName(nameKeys[work.index]);
        work.exact = FindExactLineOfList(blocks, upper, work.exactLine, work.leftOut);
        if (!work.exact) {
            PrepareNameQuery(upper, work.query);
            if (blocks.bounded) {
                PrepareBoundQuery(work.query, work.bound);
                work.spanWords.assign(blockCount * SpansPerBlock(blocks), 0);
            }
            work.wordPoints.assign(blockCount, NoWordPoints);
            work.wordFrom.assign(blockCount, 0);
        }
    }
    for (size_t b = 0; b < blockCount; ++b)
        for (NameWork& work : group)
            if (!work.exact)
                ScoreBlockWords(blocks, b, work, scratch);
    bool similarity = false;
    for (NameWork& work : group) {
        work.decided = !work.exact && WordsDecide(work);
        similarity |= !work.exact && !work.decided;
        if (work.decided)
            work.keptPoints = std::vector<uint32_t>();
        else if (!work.exact && blocks.bounded) {
            ScoreAhead(blocks, work);
            ScoreBestSpansAhead(blocks, work, scratch);
        }
    }
    for (size_t b = 0; b < blockCount && similarity; ++b)
        for (NameWork& work : group)
            if (!work.exact && !work.decided)
                ScoreBlockTotals(blocks, b, work, scratch);
    for (NameWork& work : group) {
        work.bounds = std::vector<int32_t>();
        work.spanWords = std::vector<int32_t>();
    }
    for (const NameWork& work : group)
        ListLines(work, found[work.index]);
}

// The letters a to z that a line holds, one bit each.
uint32_t LettersOfLine(const std::string& line) {
    uint32_t letters = 0;
    for (char ch : line) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'))
            letters |= 1u << ByteClassOf(byte);
    }
    return letters;
}

// Where a text with these letters sorts among the lines: the commoner
// letters of the list weigh more, and in the order of the reflected binary
// code neighbours differ in one letter, so that the lines of a group hold
// much the same letters.
uint32_t OrderOfLetters(const NarrowBlocks& blocks, uint32_t letters) {
    uint32_t weighed = 0;
    for (size_t part = 0; part < LetterParts; ++part)
        weighed |= blocks.letterWeights[part][letters >> (part * BitsPerPart) & PartMask];
    for (int shift = 1; shift < static_cast<int>(LetterCount); shift <<= 1)
        weighed ^= weighed >> shift;
    return weighed;
}

// The weights of the letters: the commonest letter of the lines the highest bit.
void WeighLetters(const std::vector<uint32_t>& letters, NarrowBlocks& blocks) {
    std::array<std::array<size_t, PartValues>, LetterParts> seen{};
    for (uint32_t held : letters)
        for (size_t part = 0; part < LetterParts; ++part)
            ++seen[part][held >> (part * BitsPerPart) & PartMask];
    std::array<std::pair<size_t, size_t>, LetterCount> usage{};
    for (size_t l = 0; l < LetterCount; ++l) {
        usage[l].second = l;
        const size_t part = l / BitsPerPart;
        for (size_t value = 0; value < PartValues; ++value)
            if (value >> (l % BitsPerPart) & 1)
                usage[l].first += seen[part][value];
    }
    std::sort(usage.begin(), usage.end());
    std::array<uint32_t, LetterCount> bitOf{};
    for (size_t rank = 0; rank < LetterCount; ++rank)
        bitOf[usage[rank].second] = 1u << rank;
    for (size_t part = 0; part < LetterParts; ++part)
        for (size_t value = 0; value < PartValues; ++value) {
            uint32_t weight = 0;
            for (size_t bit = 0; bit < BitsPerPart && part * BitsPerPart + bit < LetterCount; ++bit)
                if (value >> bit & 1)
                    weight |= bitOf[part * BitsPerPart + bit];
            blocks.letterWeights[part][value] = weight;
        }
}

// The letters of the comparison keys of the lines, on workers threads.
void FindLettersOfKeys(const std::vector<std::string>& lines, int workers,
                       std::vector<uint32_t>& letters) {
    constexpr size_t Slice = 8192;
    letters.assign(lines.size(), 0);
    const size_t slices = (lines.size() + Slice - 1) / Slice;
    std::atomic<size_t> next{0};
    RunOnWorkers(static_cast<int>(std::clamp<size_t>(slices, 1, std::max(workers, 1))), [&](int) {
        std::string line;
        for (size_t slice = next++; slice < slices; slice = next++)
            for (size_t i = slice * Slice; i < std::min(lines.size(), (slice + 1) * Slice); ++i) {
                // Padded as the blocks pad it (BuildNarrowBlocks).
                line = lines[i];
                if (line.size() < RatingTextWidth)
                    line.resize(RatingTextWidth, ' ');
                letters[i] = LettersOfLine(LineComparisonKey(line));
            }
    });
}

// The order in which the lines are laid into the blocks: with group bounds,
// by OrderOfLetters of their keys, equal ones in list order.
void OrderLines(const std::vector<std::string>& lines, bool bounded, int workers,
                NarrowBlocks& blocks) {
    const size_t count = lines.size();
    blocks.lineOf.resize(count);
    for (size_t i = 0; i < count; ++i)
        blocks.lineOf[i] = static_cast<uint32_t>(i);
    if (bounded) {
        std::vector<uint32_t> letters;
        FindLettersOfKeys(lines, workers, letters);
        WeighLetters(letters, blocks);
        std::vector<uint32_t> order(count);
        for (size_t i = 0; i < count; ++i)
            order[i] = OrderOfLetters(blocks, letters[i]);
        // A stable sort of the lines by their order, a byte at a time.
        std::vector<uint32_t> sorted(count);
        for (size_t part = 0; part < sizeof(uint32_t); ++part) {
            const size_t shift = part * BitsPerPart;
            std::array<size_t, PartValues + 1> start{};
            for (uint32_t line : blocks.lineOf)
                ++start[(order[line] >> shift & PartMask) + 1];
            for (size_t value = 0; value < PartValues; ++value)
                start[value + 1] += start[value];
            for (uint32_t line : blocks.lineOf)
                sorted[start[order[line] >> shift & PartMask]++] = line;
            blocks.lineOf.swap(sorted);
        }
    }
    blocks.slotOf.resize(count);
    for (size_t s = 0; s < count; ++s)
        blocks.slotOf[blocks.lineOf[s]] = static_cast<uint32_t>(s);
}

// The range of OrderOfLetters of the keys of a block, for the exact step.
void FindOrderRange(const NarrowBlocks& blocks, const RatingKeys& keys, uint32_t& lowest,
                    uint32_t& highest) {
    lowest = UINT32_MAX;
    highest = 0;
    for (const std::string& key : keys.keys) {
        const uint32_t order = OrderOfLetters(blocks, LettersOfLine(key));
        lowest = std::min(lowest, order);
        highest = std::max(highest, order);
    }
}

} // namespace

const std::string& KeyOfLine(const NarrowBlocks& blocks, uint32_t line) {
    const size_t slot = blocks.slotOf[line];
    return blocks.keys[slot / blocks.blockLines].keys[slot % blocks.blockLines];
}

// A key equal to G has its letters, so only blocks whose keys' letters sort
// around G's can hold one.
bool FindExactLineOfList(const NarrowBlocks& blocks, const std::string& G, uint32_t& line,
                         const char* leftOut) {
    bool found = false;
    const uint32_t order = blocks.bounded ? OrderOfLetters(blocks, LettersOfLine(G)) : 0;
    for (size_t b = 0; b < blocks.keys.size(); ++b) {
        if (blocks.bounded && (order < blocks.lowestOrder[b] || order > blocks.highestOrder[b]))
            continue;
        const RatingKeys& keys = blocks.keys[b];
        const int at = FindKeptExactLine(
            G, keys, leftOut != nullptr ? leftOut + b * blocks.blockLines : nullptr,
            static_cast<int>(keys.keys.size()));
        if (at <= 0)
            continue;
        const uint32_t here = blocks.lineOf[b * blocks.blockLines + static_cast<size_t>(at - 1)];
        if (!found || here < line)
            line = here;
        found = true;
        // In list order the first block with the key holds the first line.
        if (!blocks.bounded)
            break;
    }
    return found;
}

std::vector<uint32_t> LinesSpelled(const NarrowBlocks& blocks, const std::string& G) {
    std::vector<uint32_t> lines;
    const uint32_t order = blocks.bounded ? OrderOfLetters(blocks, LettersOfLine(G)) : 0;
    for (size_t b = 0; b < blocks.keys.size(); ++b) {
        if (blocks.bounded && (order < blocks.lowestOrder[b] || order > blocks.highestOrder[b]))
            continue;
        for (int at : LinesOfComparisonKey(blocks.keys[b], G))
            lines.push_back(blocks.lineOf[b * blocks.blockLines + static_cast<size_t>(at - 1)]);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<uint32_t> LinesExtending(const NarrowBlocks& blocks, const std::string& G) {
    // Longer keys have other letters: every block is looked at.
    std::vector<uint32_t> lines;
    for (size_t b = 0; b < blocks.keys.size(); ++b)
        for (int at : LinesOfKeyPrefix(blocks.keys[b], G + " "))
            lines.push_back(blocks.lineOf[b * blocks.blockLines + static_cast<size_t>(at - 1)]);
    std::sort(lines.begin(), lines.end());
    return lines;
}

void BuildNarrowBlocks(const std::vector<std::string>& lines, size_t blockLines, int workers,
                       NarrowBlocks& blocks, bool bounded) {
    blocks = NarrowBlocks{};
    blocks.blockLines = std::clamp<size_t>(blockLines, 1, MaxBlockLines);
    blocks.lineCount = lines.size();
    blocks.bounded = bounded;
    OrderLines(lines, bounded, workers, blocks);
    const size_t count = (lines.size() + blocks.blockLines - 1) / blocks.blockLines;
    blocks.keys.resize(count);
    if (bounded)
        blocks.facts.resize(count);
    if (bounded) {
        blocks.spans.resize(count);
        blocks.lowestOrder.resize(count);
        blocks.highestOrder.resize(count);
    }
    std::atomic<size_t> next{0};
    RunOnWorkers(static_cast<int>(std::clamp<size_t>(count, 1, std::max(workers, 1))), [&](int) {
        // The keys are made by the program's own routine; a line too
        // short to hold a rating never comes from the reader, and one given
        // here anyway is padded so that it keys as the program keys it.
        for (size_t b = next++; b < count; b = next++) {
            const size_t from = b * blocks.blockLines;
            const size_t to = std::min(from + blocks.blockLines, lines.size());
            RatingTable table;
            for (size_t s = from; s < to; ++s)
                table.lines.push_back(lines[blocks.lineOf[s]]);
            for (std::string& line : table.lines)
                if (line.size() < RatingTextWidth)
                    line.resize(RatingTextWidth, ' ');
            BuildLineKeys(table.lines, blocks.keys[b]);
            PrepareKeyLanes(blocks.keys[b]);
            if (bounded) {
                FindOrderRange(blocks, blocks.keys[b], blocks.lowestOrder[b],
                               blocks.highestOrder[b]);
                GatherKeyGroupFacts(blocks.keys[b].keys, BoundGroupKeys, blocks.facts[b]);
                GatherKeyGroupFacts(blocks.keys[b].keys, SpanKeys, blocks.spans[b]);
            }
        }
    });
}

void ScoreNames(const NarrowBlocks& blocks, const std::vector<std::string>& nameKeys, int workers,
                std::vector<NameLines>& found, const NameProgress& progress,
                const std::vector<LineMask>& leftOut, const std::vector<uint32_t>& leftOutOf) {
    found.assign(nameKeys.size(), NameLines{});
    const size_t groups = (nameKeys.size() + NamesTogether - 1) / NamesTogether;
    if (groups == 0)
        return;
    // The lines left out, as the blocks hold them.
    std::vector<std::vector<char>> slotMasks(leftOut.size());
    for (size_t m = 0; m < leftOut.size(); ++m) {
        slotMasks[m].assign(blocks.keys.size() * blocks.blockLines, 0);
        for (size_t s = 0; s < blocks.lineCount; ++s)
            slotMasks[m][s] =
                blocks.lineOf[s] < leftOut[m].size() ? leftOut[m][blocks.lineOf[s]] : 0;
    }
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    RunOnWorkers(
        static_cast<int>(std::clamp<size_t>(groups, 1, std::max(workers, 1))), [&](int worker) {
            const bool onCaller = worker == 0;
            Scratch scratch;
            scratch.table.reserve(blocks.blockLines);
            for (size_t g = next++; g < groups; g = next++) {
                const size_t first = g * NamesTogether;
                const size_t last = std::min(first + NamesTogether, nameKeys.size());
                ScoreNameGroup(blocks, nameKeys, first, last, slotMasks, leftOutOf, scratch, found);
                done += last - first;
                if (onCaller && progress)
                    progress(done.load(), nameKeys.size());
            }
        });
    if (progress)
        progress(nameKeys.size(), nameKeys.size());
}
