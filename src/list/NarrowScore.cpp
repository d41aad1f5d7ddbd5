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
//
// Every thread takes a few names at a time and runs them together through
// the blocks, so that a block's masks are read from memory once for the few
// and served from the processor's cache for the others.
#include "list/NarrowScore.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "MiscUnit/Text.h"
#include "MiscUnit/WorkerPool.h"
#include "driver/Console.h"
#include "matching/NameMatch.h"
#include "ratings/RatingFile.h"

namespace {

// The candidates the program lists, and the lines kept per name at most (the
// candidates and the lines tied with the last of them).
constexpr size_t Candidates = DefaultMaxCandidates;
constexpr size_t KeptPerName = MaxCandidateSlots;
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

// The best positive scores of a name so far, best first, equal scores in
// list order; offered in list order.
template <size_t Size> struct BestLines {
    std::array<Scored, Size> best{};
    size_t count = 0;
};

template <size_t Size> void Offer(BestLines<Size>& list, int16_t score, uint32_t line) {
    if (score <= 0 || (list.count == Size && score <= list.best[Size - 1].score))
        return;
    size_t at = list.count < Size ? list.count++ : Size - 1;
    // A later line never passes an equal score: it was offered later.
    while (at > 0 && list.best[at - 1].score < score) {
        list.best[at] = list.best[at - 1];
        --at;
    }
    list.best[at] = Scored{score, line};
}

// Offers the entries of one block's score table (still in line order).
template <size_t Size>
void OfferBlock(const ScoreTable& table, uint32_t firstLine, BestLines<Size>& list) {
    const size_t size = table.size();
    for (size_t group = 0; group < size; group += EntryGroup) {
        const size_t end = std::min(group + EntryGroup, size);
        int16_t top = 0;
        for (size_t i = group; i < end; ++i)
            top = std::max(top, table[i].Score);
        // Most groups hold nothing that beats the best so far.
        const int16_t bar = list.count == Size ? list.best[Size - 1].score : 0;
        if (top <= bar)
            continue;
        for (size_t i = group; i < end; ++i)
            Offer(list, table[i].Score, firstLine + static_cast<uint32_t>(i));
    }
}

// One name on its way through the blocks.
struct NameWork {
    size_t index = 0; // into the name keys
    NameQuery query;
    bool exact = false;
    uint32_t exactLine = 0;
    // The word stage over the whole list.
    int surnames = 0;
    BestLines<KeptPerName> words;
    // The word points of each block, for the similarity stage: none, kept
    // here (few lines have them), or to be scored again.
    std::vector<uint8_t> wordPoints;
    std::vector<uint32_t> wordFrom;   // per block: where its kept points begin
    std::vector<uint32_t> keptPoints; // line in the block << 16 | points
    bool decided = false;
    // Word and similarity points together.
    BestLines<KeptPerName> totals;
};

// The word stage of one block: its best lines and its count of surname
// matches.
void ScoreBlockWords(const RatingKeys& keys, uint32_t firstLine, size_t block, NameWork& work,
                     ScoreTable& table) {
    table.assign(keys.keys.size(), ScoreEntry{});
    int surnames = 0;
    ScoreWordsRange(work.query, keys, 0, static_cast<int>(table.size()), table, surnames);
    work.surnames += surnames;
    work.wordFrom[block] = static_cast<uint32_t>(work.keptPoints.size());
    // Most lines have no word points: a block of them is passed over in
    // groups.
    size_t scored = 0;
    const size_t size = table.size();
    for (size_t group = 0; group < size; group += EntryGroup) {
        const size_t end = std::min(group + EntryGroup, size);
        uint32_t any = 0;
        for (size_t i = group; i < end; ++i)
            any |= static_cast<uint16_t>(table[i].Score);
        if (any == 0)
            continue;
        for (size_t i = group; i < end; ++i)
            scored += table[i].Score != 0;
    }
    if (scored == 0) {
        work.wordPoints[block] = NoWordPoints;
        return;
    }
    OfferBlock(table, firstLine, work.words);
    if (scored * KeptPointsShare > table.size()) {
        work.wordPoints[block] = ScoreWordsAgain;
        return;
    }
    work.wordPoints[block] = WordPointsKept;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].Score != 0)
            work.keptPoints.push_back(static_cast<uint32_t>(i) << 16 |
                                      static_cast<uint16_t>(table[i].Score));
}

// The similarity stage of one block, on top of its word points.
void ScoreBlockTotals(const RatingKeys& keys, uint32_t firstLine, size_t block, NameWork& work,
                      ScoreTable& table) {
    table.assign(keys.keys.size(), ScoreEntry{});
    const int size = static_cast<int>(table.size());
    if (work.wordPoints[block] == WordPointsKept) {
        const uint32_t end = block + 1 < work.wordFrom.size()
                                 ? work.wordFrom[block + 1]
                                 : static_cast<uint32_t>(work.keptPoints.size());
        for (uint32_t k = work.wordFrom[block]; k < end; ++k) {
            const uint32_t kept = work.keptPoints[k];
            table[kept >> 16].Score = static_cast<int16_t>(static_cast<uint16_t>(kept & 0xFFFF));
        }
    } else if (work.wordPoints[block] == ScoreWordsAgain) {
        int surnames = 0;
        ScoreWordsRange(work.query, keys, 0, size, table, surnames);
    }
    // Only lines that reach the fifth best so far can still be candidates or
    // tie with the last of them: a group of keys whose similarity, on top of
    // the most word points of any line, stays below it need not be scored.
    int32_t bar = 0;
    if (work.totals.count >= Candidates) {
        const int32_t mostWords = work.words.count > 0 ? work.words.best[0].score : 0;
        bar = work.totals.best[Candidates - 1].score - mostWords;
    }
    AddSimilarityRangeAbove(work.query, keys, 0, size, table,
                            static_cast<int16_t>(std::max<int32_t>(bar, 0)));
    OfferBlock(table, firstLine, work.totals);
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

// The first line whose comparison key is G, as the exact step finds it in
// the whole list: the first block with such a key holds it.
bool FindExactLineOfList(const NarrowBlocks& blocks, const std::string& G, uint32_t& line) {
    for (size_t b = 0; b < blocks.keys.size(); ++b) {
        const int found = FindExactLine(G, blocks.keys[b]);
        if (found > 0) {
            line = static_cast<uint32_t>(b * blocks.blockLines + static_cast<size_t>(found - 1));
            return true;
        }
    }
    return false;
}

// Scores names first..last-1 of nameKeys.
void ScoreNameGroup(const NarrowBlocks& blocks, const std::vector<std::string>& nameKeys,
                    size_t first, size_t last, ScoreTable& table, std::vector<NameLines>& found) {
    std::vector<NameWork> group(last - first);
    const size_t blockCount = blocks.keys.size();
    for (size_t n = 0; n < group.size(); ++n) {
        NameWork& work = group[n];
        work.index = first + n;
        const std::string upper = MatchName(nameKeys[work.index]);
        work.exact = FindExactLineOfList(blocks, upper, work.exactLine);
        if (!work.exact) {
            PrepareNameQuery(upper, work.query);
            work.wordPoints.assign(blockCount, NoWordPoints);
            work.wordFrom.assign(blockCount, 0);
        }
    }
    for (size_t b = 0; b < blockCount; ++b) {
        const uint32_t firstLine = static_cast<uint32_t>(b * blocks.blockLines);
        for (NameWork& work : group)
            if (!work.exact)
                ScoreBlockWords(blocks.keys[b], firstLine, b, work, table);
    }
    bool similarity = false;
    for (NameWork& work : group) {
        work.decided = !work.exact && WordsDecide(work);
        similarity |= !work.exact && !work.decided;
        if (work.decided)
            work.keptPoints = std::vector<uint32_t>();
    }
    for (size_t b = 0; b < blockCount && similarity; ++b) {
        const uint32_t firstLine = static_cast<uint32_t>(b * blocks.blockLines);
        for (NameWork& work : group)
            if (!work.exact && !work.decided)
                ScoreBlockTotals(blocks.keys[b], firstLine, b, work, table);
    }
    for (const NameWork& work : group)
        ListLines(work, found[work.index]);
}

} // namespace

void BuildNarrowBlocks(const std::vector<std::string>& lines, size_t blockLines, int workers,
                       NarrowBlocks& blocks) {
    blocks = NarrowBlocks{};
    blocks.blockLines = std::clamp<size_t>(blockLines, 1, MaxBlockLines);
    blocks.lineCount = lines.size();
    const size_t count = (lines.size() + blocks.blockLines - 1) / blocks.blockLines;
    blocks.keys.resize(count);
    std::atomic<size_t> next{0};
    RunOnWorkers(static_cast<int>(std::clamp<size_t>(count, 1, std::max(workers, 1))), [&](int) {
        // The keys are made by the program's own routine, which
        // stops the program at a line too short to hold a
        // rating; the reader never lets one through, and one
        // given here anyway is padded so that it keys quietly.
        std::istringstream in;
        std::ostringstream out;
        Console con;
        con.in = &in;
        con.out = &out;
        for (size_t b = next++; b < count; b = next++) {
            const size_t from = b * blocks.blockLines;
            const size_t to = std::min(from + blocks.blockLines, lines.size());
            RatingTable table;
            table.lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(from),
                               lines.begin() + static_cast<std::ptrdiff_t>(to));
            for (std::string& line : table.lines)
                if (line.size() < RatingTextWidth)
                    line.resize(RatingTextWidth, ' ');
            BuildRatingKeys(con, table, blocks.keys[b]);
            PrepareKeyLanes(blocks.keys[b]);
        }
    });
}

void ScoreNames(const NarrowBlocks& blocks, const std::vector<std::string>& nameKeys, int workers,
                std::vector<NameLines>& found, const NameProgress& progress) {
    found.assign(nameKeys.size(), NameLines{});
    const size_t groups = (nameKeys.size() + NamesTogether - 1) / NamesTogether;
    if (groups == 0)
        return;
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    RunOnWorkers(static_cast<int>(std::clamp<size_t>(groups, 1, std::max(workers, 1))),
                 [&](int worker) {
                     const bool onCaller = worker == 0;
                     ScoreTable table;
                     table.reserve(blocks.blockLines);
                     for (size_t g = next++; g < groups; g = next++) {
                         const size_t first = g * NamesTogether;
                         const size_t last = std::min(first + NamesTogether, nameKeys.size());
                         ScoreNameGroup(blocks, nameKeys, first, last, table, found);
                         done += last - first;
                         if (onCaller && progress)
                             progress(done.load(), nameKeys.size());
                     }
                 });
    if (progress)
        progress(nameKeys.size(), nameKeys.size());
}
