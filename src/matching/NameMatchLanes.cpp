// The two scoring stages over ranges of rating lines, many keys at a time.
//
// A name that is not settled at once is scored against every rating line,
// twice when the word stage does not decide, so these loops carry the run.
// They work on the key lanes built with the keys (one bit per key byte in a
// mask per byte value) and step through blocks of KeyLaneCount keys with the
// same operations for every key, so the compiler can keep a block in vector
// registers and nothing waits on a branch that depends on the data. The
// results are those of ScoreLineByWords and NameSimilarity, key by key; keys
// that do not fit the lanes are scored by those routines themselves.
//
// A range of lines is scored on its own, so ranges may be given to different
// workers.
#include <algorithm>
#include <cstdint>
#include <string>

#include "MiscUnit/Text.h"
#include "matching/NameMatch.h"
#include "ratings/NameKey.h"

namespace {

constexpr int Lanes = KeyLaneCount;
constexpr size_t CodeBytes = 4;
constexpr int BitsPerByte = 8;
// Divisions by the name length are done as a multiplication and a shift.
constexpr int DecayShift = 20;

constexpr uint32_t RunPoints = 6;
constexpr uint32_t FoundPoints = 4;
constexpr uint32_t MinLongestRun = 3;
constexpr uint32_t SameFirstLetter = 40;
constexpr uint32_t HeadAtStart = 6;
constexpr uint32_t TailAtStart = 2;
constexpr uint32_t PartAtWord = 3;
constexpr uint32_t ScoreMask = 0xFFFF; // the score is a 16-bit sum
constexpr uint32_t CappedAbove = 30000;
constexpr uint32_t CappedScore = 10000;
constexpr size_t LongName = 7;
constexpr uint32_t VeryLongKey = 20;
constexpr uint32_t LongKey = 19;
constexpr uint32_t VeryLongKeyPenalty = 46;
constexpr uint32_t LongKeyPenalty = 24;

// All ones when the condition holds, else zero.
inline uint32_t MaskOf(bool condition) {
    return 0u - static_cast<uint32_t>(condition);
}

// The masks of byte ch for the block of keys from slot on.
inline const uint32_t* OccurrencesOf(const KeyLanes& lanes, char ch, size_t slot) {
    const size_t row = static_cast<size_t>(lanes.charRow[static_cast<unsigned char>(ch)]);
    return lanes.occurrences.data() + row * static_cast<size_t>(lanes.slotCount) + slot;
}

// Where the first occurrence of a key part (its first bytes, at most four of
// them compared here) lies in the name: at its start, or after a blank.
struct PartPlace {
    uint32_t found[Lanes];
    uint32_t atStart[Lanes];
    uint32_t atWord[Lanes];
};

// The mask of the first count bytes of a code (count 1 to 4).
inline uint32_t CodeMask(uint32_t count) {
    uint32_t mask = 0xFFu;
    mask |= MaskOf(count >= 2) & 0xFF00u;
    mask |= MaskOf(count >= 3) & 0xFF0000u;
    mask |= MaskOf(count >= 4) & 0xFF000000u;
    return mask;
}

// Finds, for every lane, the first position of the name at which the first
// min(partLength, 4) bytes of the part (code) occur.
void PlaceParts(const NameQuery& query, const uint32_t code[Lanes],
                const uint32_t partLength[Lanes], PartPlace& place) {
    uint32_t compared[Lanes];
    uint32_t mask[Lanes];
    uint32_t pattern[Lanes];
    for (int l = 0; l < Lanes; ++l) {
        compared[l] = std::min<uint32_t>(partLength[l], CodeBytes);
        mask[l] = CodeMask(compared[l]);
        pattern[l] = code[l] & mask[l];
        place.found[l] = 0;
        place.atStart[l] = 0;
        place.atWord[l] = 0;
    }
    const size_t length = query.G.size();
    for (size_t s = 0; s < length; ++s) {
        const uint32_t here = query.codeAt[s];
        const uint32_t left = static_cast<uint32_t>(length - s);
        const uint32_t start = MaskOf(s == 0);
        const uint32_t word = query.afterBlank[s];
        for (int l = 0; l < Lanes; ++l) {
            const uint32_t hit = MaskOf((here & mask[l]) == pattern[l]) &
                                 MaskOf(compared[l] <= left) & ~place.found[l];
            place.found[l] |= hit;
            place.atStart[l] |= hit & start;
            place.atWord[l] |= hit & word;
        }
    }
}

// The exact place of a part longer than four bytes, whose first four bytes
// were found: the first occurrence of the whole part.
void PlaceLongPart(const std::string& name, const std::string& part, PartPlace& place, int l) {
    size_t at = name.find(part);
    place.found[l] = MaskOf(at != std::string::npos);
    place.atStart[l] = MaskOf(at == 0);
    place.atWord[l] = MaskOf(at != std::string::npos && at > 0 && name[at - 1] == ' ');
}

// NameSimilarity of the name against the keys of one block.
void ScoreSimilarityBlock(const NameQuery& query, const RatingKeys& keys, size_t slot,
                          uint32_t result[Lanes]) {
    const KeyLanes& lanes = keys.lanes;
    const std::string& name = query.G;
    const uint32_t* length = lanes.length.data() + slot;

    uint32_t score[Lanes];
    uint32_t run[Lanes];
    uint32_t longest[Lanes];
    uint32_t position[Lanes]; // the search position as a one-bit mask; 0 lies beyond any key
    uint32_t decay[Lanes];
    for (int l = 0; l < Lanes; ++l) {
        score[l] = 0;
        run[l] = 0;
        longest[l] = 0;
        position[l] = 1;
        const uint32_t quotient = (length[l] * query.decayFactor) >> DecayShift;
        decay[l] = quotient + (MaskOf(quotient == 0) & 1u);
    }

    for (char x : name) {
        const uint32_t* occurrences = OccurrencesOf(lanes, x, slot);
        for (int l = 0; l < Lanes; ++l) {
            const uint32_t ahead = occurrences[l] & ~(position[l] - 1);
            const uint32_t at = ahead & (0u - ahead); // the first one at or after the position
            const uint32_t found = MaskOf(ahead != 0);
            const uint32_t onRun = found & MaskOf((position[l] == 1) | (at == position[l]));
            const uint32_t decayed = (run[l] - decay[l]) & MaskOf(run[l] > decay[l]);
            const uint32_t grown = run[l] + 1;
            run[l] = (onRun & grown) | (~onRun & found & run[l]) | (~found & decayed);
            score[l] += (onRun & (RunPoints * grown)) + (found & FoundPoints);
            longest[l] = std::max(longest[l], run[l]);
            position[l] = (onRun & (at << 1)) | (~onRun & 1u);
        }
    }

    // The parts of the key that the bonus for a long run looks for: its first
    // bytes and the bytes after its first blank, each cut to the run.
    uint32_t headLength[Lanes];
    uint32_t tailLength[Lanes];
    for (int l = 0; l < Lanes; ++l) {
        headLength[l] = std::min(longest[l], length[l]);
        tailLength[l] = std::min(longest[l], lanes.tailLength[slot + l]);
    }
    PartPlace head;
    PartPlace tail;
    PlaceParts(query, lanes.headCode.data() + slot, headLength, head);
    PlaceParts(query, lanes.tailCode.data() + slot, tailLength, tail);
    for (int l = 0; l < Lanes; ++l) {
        if (longest[l] < MinLongestRun || !lanes.inLanes[slot + l])
            continue;
        const std::string& key = keys.keys[slot + l];
        if (headLength[l] > CodeBytes && head.found[l])
            PlaceLongPart(name, key.substr(0, headLength[l]), head, l);
        if (tailLength[l] > CodeBytes && tail.found[l])
            PlaceLongPart(name, key.substr(key.find(' ') + 1, tailLength[l]), tail, l);
    }

    const uint32_t firstOfName = name.empty() ? 0x100u : static_cast<unsigned char>(name[0]);
    const uint32_t longName = MaskOf(name.size() >= LongName);
    for (int l = 0; l < Lanes; ++l) {
        const uint32_t runLength = longest[l];
        const uint32_t bonusRun = MaskOf(runLength >= MinLongestRun);
        const uint32_t hasTail = MaskOf(lanes.tailLength[slot + l] != 0);
        uint32_t bonus = MaskOf(lanes.firstChar[slot + l] == firstOfName) & SameFirstLetter;
        bonus += head.found[l] & head.atStart[l] & (HeadAtStart * runLength);
        bonus += head.found[l] & ~head.atStart[l] & head.atWord[l] & (PartAtWord * runLength);
        bonus += hasTail & tail.found[l] & tail.atStart[l] & (TailAtStart * runLength);
        bonus +=
            hasTail & tail.found[l] & ~tail.atStart[l] & tail.atWord[l] & (PartAtWord * runLength);
        uint32_t total = (score[l] + (bonusRun & bonus)) & ScoreMask;
        total =
            (MaskOf(total > CappedAbove) & CappedScore) | (MaskOf(total <= CappedAbove) & total);
        const uint32_t penalty =
            (MaskOf(length[l] > VeryLongKey) & VeryLongKeyPenalty) |
            (MaskOf(length[l] >= LongKey && length[l] <= VeryLongKey) & LongKeyPenalty);
        const uint32_t charged = (total - penalty) & MaskOf(total > penalty);
        result[l] = (longName & charged) | (~longName & total);
    }
}

// For every lane of the block: non-zero when the name's first word occurs in
// the key. A first word longer than a lane key occurs in none.
void FindFirstWordBlock(const NameQuery& query, const KeyLanes& lanes, size_t slot,
                        uint32_t hits[Lanes]) {
    const std::string& word = query.W1;
    for (int l = 0; l < Lanes; ++l)
        hits[l] = MaskOf(!word.empty() && word.size() <= static_cast<size_t>(MaxLaneKeyLength));
    if (word.empty() || word.size() > static_cast<size_t>(MaxLaneKeyLength))
        return;
    // Bit q stays set while the word so far stands in the key from byte q + 1 on.
    for (size_t t = 0; t < word.size(); ++t) {
        const uint32_t* occurrences = OccurrencesOf(lanes, word[t], slot);
        for (int l = 0; l < Lanes; ++l)
            hits[l] &= occurrences[l] >> t;
    }
}

void AddScore(ScoreEntry& entry, uint32_t points) {
    entry.Score = static_cast<int16_t>(static_cast<uint16_t>(entry.Score) + points);
}

} // namespace

void PrepareNameQuery(const std::string& upperName, NameQuery& query) {
    query.G = upperName;
    CutText(query.G, MaxShortText);
    query.W1 = NthWord(query.G, 1);
    query.W2 = NthWord(query.G, 2);
    query.W3 = NthWord(query.G, 3);
    query.wordCount = !query.W1.empty() + !query.W2.empty() + !query.W3.empty();
    const size_t length = query.G.size();
    query.codeAt.assign(length, 0);
    query.afterBlank.assign(length, 0);
    for (size_t s = 0; s < length; ++s) {
        uint32_t code = 0;
        for (size_t q = 0; q < CodeBytes && s + q < length; ++q)
            code |= static_cast<uint32_t>(static_cast<unsigned char>(query.G[s + q]))
                    << (BitsPerByte * q);
        query.codeAt[s] = code;
        query.afterBlank[s] = MaskOf(s > 0 && query.G[s - 1] == ' ');
    }
    // Rounded up, so that key length times the factor, shifted down, is the
    // quotient without remainder for every key length up to MaxLaneKeyLength.
    const uint32_t divisor = static_cast<uint32_t>(length + 1);
    query.decayFactor = ((1u << DecayShift) + divisor - 1) / divisor;
}

void ScoreWordsRange(const NameQuery& query, const RatingKeys& keys, int from, int to,
                     ScoreTable& table, int& surnameMatches) {
    bool surname = false;
    if (!IsIndexed(keys)) {
        for (int i = from; i < to; ++i) {
            AddScore(table[static_cast<size_t>(i)],
                     static_cast<uint16_t>(
                         ScoreLineByWords(query, keys.keys[static_cast<size_t>(i)], surname)));
            surnameMatches += surname;
        }
        return;
    }
    const KeyLanes& lanes = keys.lanes;
    for (int block = from - from % Lanes; block < to; block += Lanes) {
        uint32_t hits[Lanes];
        FindFirstWordBlock(query, lanes, static_cast<size_t>(block), hits);
        const int first = std::max(block, from);
        const int last = std::min(block + Lanes, to);
        for (int i = first; i < last; ++i) {
            const size_t line = static_cast<size_t>(i);
            // Most keys do not hold the first word and get nothing.
            if (lanes.inLanes[line] && hits[i - block] == 0)
                continue;
            AddScore(table[line],
                     static_cast<uint16_t>(ScoreLineByWords(query, keys.keys[line], surname)));
            surnameMatches += surname;
        }
    }
}

void AddSimilarityRange(const NameQuery& query, const RatingKeys& keys, int from, int to,
                        ScoreTable& table) {
    if (!IsIndexed(keys)) {
        for (int i = from; i < to; ++i)
            AddScore(table[static_cast<size_t>(i)],
                     NameSimilarity(query.G, keys.keys[static_cast<size_t>(i)]));
        return;
    }
    const KeyLanes& lanes = keys.lanes;
    for (int block = from - from % Lanes; block < to; block += Lanes) {
        uint32_t result[Lanes];
        ScoreSimilarityBlock(query, keys, static_cast<size_t>(block), result);
        const int first = std::max(block, from);
        const int last = std::min(block + Lanes, to);
        for (int i = first; i < last; ++i) {
            const size_t line = static_cast<size_t>(i);
            const uint32_t points =
                lanes.inLanes[line] ? result[i - block] : NameSimilarity(query.G, keys.keys[line]);
            AddScore(table[line], points);
        }
    }
}
