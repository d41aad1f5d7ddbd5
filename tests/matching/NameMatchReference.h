// A plain, literal rendering of the name resolution, kept beside the tests as
// the yardstick for the program's faster one: 1-based positions, one key at a
// time, the whole score table sorted, no index. Nothing here is clever on
// purpose; when the two disagree, this one is checked by hand first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reference {

// Matches a name key to rating lines in up to three stages and returns a certainty with the best
// lines. Resolve drives it: an equal key settles the matter at once, else WordPoints fills a score
// table, and if that does not decide, Similarity adds to the same scores. Rank sorts the table,
// turns the two best scores into a certainty and copies out the candidates. Entries live at
// positions 1 to n, and must be in line order whenever points are added or Rank is called.
struct Entry {
    int16_t lineIndex = 0;
    int16_t score = 0;
};

struct Result {
    int certainty = 0;
    std::vector<std::string> candidates; // best first
};

// Position of part in text, counted from 1; 0 when absent or when part is
// empty.
inline int Pos(const std::string& part, const std::string& text) {
    // An empty part has to be refused here: the loop below would find it at position 1, and
    // WordPoints would take an empty word for a match.
    if (part.empty() || part.size() > text.size())
        return 0;
    for (size_t start = 1; start + part.size() - 1 <= text.size(); ++start) {
        bool same = true;
        for (size_t q = 1; q <= part.size() && same; ++q)
            same = text[start + q - 2] == part[q - 1];
        if (same)
            return static_cast<int>(start);
    }
    return 0;
}

// Characters first..first+count-1 (1-based), fewer when the text ends.
inline std::string Copy(const std::string& text, int first, int count) {
    std::string out;
    for (int p = first; p < first + count && p <= static_cast<int>(text.size()); ++p)
        if (p >= 1)
            out += text[static_cast<size_t>(p - 1)];
    return out;
}

inline std::string Upper(std::string text) {
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 32);
    return text;
}

// The n-th blank-separated word of a squeezed text.
inline std::string Word(const std::string& text, int n) {
    int count = 0;
    std::string current;
    // The loop runs one step past the last character so that a word ending the text is closed too.
    // Runs of blanks yield no empty words, and an n beyond the last word gives an empty string.
    for (size_t p = 0; p <= text.size(); ++p) {
        if (p == text.size() || text[p] == ' ' || text[p] == '\t') {
            if (!current.empty() && ++count == n)
                return current;
            current.clear();
        } else {
            current += text[p];
        }
    }
    return std::string();
}

// Cuts a key at its blanks into up to three words. Three blanks or more give false and leave k1 to
// k3 as they were.
inline bool Split(const std::string& key, std::string& k1, std::string& k2, std::string& k3) {
    std::vector<size_t> blanks;
    for (size_t p = 0; p < key.size(); ++p)
        if (key[p] == ' ')
            blanks.push_back(p);
    if (blanks.size() >= 3)
        return false;
    k1 = key;
    k2.clear();
    k3.clear();
    if (blanks.size() >= 1) {
        k1 = key.substr(0, blanks[0]);
        k2 = key.substr(blanks[0] + 1);
    }
    if (blanks.size() == 2) {
        k2 = key.substr(blanks[0] + 1, blanks[1] - blanks[0] - 1);
        k3 = key.substr(blanks[1] + 1);
    }
    return true;
}

inline bool Particle(const std::string& word) {
    return Pos(word, "DE DI DEN DER VEN VAN") > 0;
}

// Walks through a, the name, looking up each character in b, the key. A position of 1 means a free
// search over all of b; otherwise the search starts right after the last hit. A hit in a free
// search or exactly at position lengthens the run and earns 6 * run + 4. A hit further on earns 4,
// keeps the run and frees the search again. A miss shortens the run by decay, at least 1.
inline uint16_t Similarity(const std::string& a, const std::string& b) {
    const int lengthA = static_cast<int>(a.size());
    const int lengthB = static_cast<int>(b.size());
    uint16_t score = 0;
    int run = 0;
    int longest = 0;
    int position = 1;
    int decay = lengthB / (lengthA + 1);
    if (decay == 0)
        decay = 1;
    for (int t = 1; t <= lengthA; ++t) {
        const char x = a[static_cast<size_t>(t - 1)];
        int p = 0;
        for (int q = position; q <= lengthB && p == 0; ++q)
            if (b[static_cast<size_t>(q - 1)] == x)
                p = q;
        if (p > 0) {
            if (position == 1 || position == p) {
                run = run + 1;
                score = static_cast<uint16_t>(score + 6 * run);
                if (run > longest)
                    longest = run;
                position = p + 1;
            } else {
                position = 1;
            }
            score = static_cast<uint16_t>(score + 4);
        } else {
            run = run - decay;
            if (run < 0)
                run = 0;
            position = 1;
        }
    }
    // Bonuses need a run of at least 3. After the 40 for equal first letters, the opening of b and
    // then the text behind its first blank are looked up in a, and count only at the start of a or
    // right after a blank.
    if (longest > 2) {
        if (lengthA > 0 && lengthB > 0 && a[0] == b[0])
            score = static_cast<uint16_t>(score + 40);
        int partLength = longest > 63 ? 63 : longest;
        std::string part = Copy(b, 1, partLength);
        int at = Pos(part, a);
        if (at == 1)
            score = static_cast<uint16_t>(score + 6 * longest);
        else if (at > 1 && a[static_cast<size_t>(at - 2)] == ' ')
            score = static_cast<uint16_t>(score + 3 * longest);
        int blank = Pos(" ", b);
        if (blank > 0) {
            part = Copy(b, blank + 1, partLength);
            at = Pos(part, a);
            if (at == 1)
                score = static_cast<uint16_t>(score + 2 * longest);
            else if (at > 1 && a[static_cast<size_t>(at - 2)] == ' ')
                score = static_cast<uint16_t>(score + 3 * longest);
        }
    }
    if (score > 30000)
        score = 10000;
    if (lengthA >= 7) {
        // Worked in int because the charge may exceed the score: 30 - 46 is stored as 0, where 16
        // unsigned bits would wrap to 65520.
        int charged = score;
        if (lengthB > 20)
            charged -= 46;
        else if (lengthB >= 19)
            charged -= 24;
        score = static_cast<uint16_t>(charged <= 0 ? 0 : charged);
    }
    return score;
}

// The partition-exchange sort on positions l..r (1-based) of entries
// (entries[0] unused), word for word.
template <class Before> void Sort(std::vector<Entry>& entries, int l, int r, Before before) {
    // A copy, since the exchanges may move the middle entry. Equal entries stop both scans and are
    // exchanged too, so the order of ties depends on these exact steps. Before must be strict, or
    // a scan could run past the end.
    const Entry pivot = entries[static_cast<size_t>((l + r) / 2)];
    int i = l;
    int j = r;
    do {
        while (before(entries[static_cast<size_t>(i)], pivot))
            i = i + 1;
        while (before(pivot, entries[static_cast<size_t>(j)]))
            j = j - 1;
        if (i <= j) {
            Entry held = entries[static_cast<size_t>(i)];
            entries[static_cast<size_t>(i)] = entries[static_cast<size_t>(j)];
            entries[static_cast<size_t>(j)] = held;
            i = i + 1;
            j = j - 1;
        }
    } while (j > i);
    // When the scans end with i == j, that slot has not been compared with the pivot. It belongs
    // to both ranges, so it still finds its place on either side.
    if (l < j)
        Sort(entries, l, j, before);
    if (i < r)
        Sort(entries, i, r, before);
}

// Grades s1 / s2 by cross-multiplying, which avoids the rounding of an integer division. 960 and
// 760 give 9600 >= 8360 but 96000 < 101840, so 2. Some limits include the equal case and others do
// not.
inline int Certainty(int s1, int s2) {
    if (s2 <= 0 || s1 >= 4 * s2)
        return 9;
    if (100 * s1 > 341 * s2)
        return 8;
    if (100 * s1 > 289 * s2)
        return 7;
    if (100 * s1 > 241 * s2)
        return 6;
    if (s1 >= 2 * s2)
        return 5;
    if (100 * s1 > 164 * s2)
        return 4;
    if (100 * s1 >= 134 * s2)
        return 3;
    if (10 * s1 >= 11 * s2)
        return 2;
    if (100 * s1 >= 101 * s2)
        return 1;
    return 0;
}

// Ranks entries 1..n; returns the highest score.
inline int Rank(std::vector<Entry>& entries, const std::vector<std::string>& lines,
                int maxCandidates, Result& result) {
    const int n = static_cast<int>(entries.size()) - 1;
    result = Result{};
    int highest = 0;
    bool positive = false;
    for (int i = 1; i <= n; ++i) {
        // Numbers are stamped from the present positions; after the sort they are the only link
        // from a score back to its line.
        entries[static_cast<size_t>(i)].lineIndex = static_cast<int16_t>(i);
        if (entries[static_cast<size_t>(i)].score > 0)
            positive = true;
        if (i == 1 || entries[static_cast<size_t>(i)].score > highest)
            highest = entries[static_cast<size_t>(i)].score;
    }
    // Without this return a table of zeros would reach Certainty with s2 = 0 and come out as 9.
    if (!positive)
        return 0;
    Sort(entries, 1, n, [](const Entry& x, const Entry& y) { return x.score > y.score; });
    const int s1 = entries[1].score;
    const int s2 = n > 1 ? entries[2].score : 0;
    result.certainty = Certainty(s1, s2);
    for (int k = 1; k <= maxCandidates && k <= n && entries[static_cast<size_t>(k)].score > 0; ++k)
        result.candidates.push_back(
            lines[static_cast<size_t>(entries[static_cast<size_t>(k)].lineIndex - 1)]);
    return highest;
}

inline void Add(Entry& entry, int points) {
    entry.score = static_cast<int16_t>(static_cast<uint16_t>(entry.score + points));
}

// The word-stage points of one line with key k.
inline int WordPoints(const std::string& w1, const std::string& w2, const std::string& w3,
                      const std::string& k, bool& surname) {
    surname = false;
    // SMITH is found inside SMITHSON PAUL, which earns 15 here and 20 for a key of at most three
    // words, then stops at 35 because the first words differ.
    if (Pos(w1, k) == 0)
        return 0;
    int points = 15;
    std::string k1, k2, k3;
    if (!Split(k, k1, k2, k3))
        return points;
    points += 20;
    if (w1 != k1)
        return points;
    surname = true;
    if (w2 == k2) {
        if (w3 == k3)
            points += 1500;
        else if (w2.empty())
            points += 175;
        else if (w2.size() == 1)
            points += 300;
        else if (Particle(w2))
            points += 100;
        else
            points += 700;
        return points;
    }
    points += Particle(w1) ? 100 : 175;
    // j counts equal letters at equal positions, gaps allowed: JOHN and JOAN give 3.
    int j = 0;
    const size_t shorter = w2.size() < k2.size() ? w2.size() : k2.size();
    for (size_t p = 1; p <= shorter; ++p)
        if (w2[p - 1] == k2[p - 1])
            j = j + 1;
    if (j > 0 && Pos(w2, k2) == 1)
        points += 100;
    const int lengthW2 = static_cast<int>(w2.size());
    // Without j > 0 a single differing letter would earn points, since 0 >= 1 - 1 holds. J against
    // JOHN has j = 1 and ends at 35 + 175 + 100 + 350 = 660.
    if (j > 0 && j >= lengthW2 - 1)
        points += 250 + 100 * j;
    else if (j > 1 && j >= lengthW2 - 2)
        points += 200 + 100 * j;
    if (!w3.empty() && !k3.empty()) {
        if (w3 == k3)
            points += 140;
        else if (w3[0] == k3[0])
            points += 80;
    }
    return points;
}

// The whole resolution of a name key against rating lines and their keys.
inline Result Resolve(const std::string& nameKey, const std::vector<std::string>& lines,
                      const std::vector<std::string>& keys, int maxCandidates) {
    Result result;
    const int n = static_cast<int>(lines.size());
    if (n == 0)
        return result;
    std::vector<Entry> entries(static_cast<size_t>(n) + 1);
    const std::string g = Upper(nameKey);
    // The first equal key wins, even if later lines share it. Only the name is raised to capitals,
    // so keys must come in capitals, one for each line.
    for (int i = 1; i <= n; ++i) {
        if (keys[static_cast<size_t>(i - 1)] == g) {
            result.certainty = 10;
            result.candidates.push_back(lines[static_cast<size_t>(i - 1)]);
            return result;
        }
    }
    const std::string w1 = Word(g, 1);
    const std::string w2 = Word(g, 2);
    const std::string w3 = Word(g, 3);
    const int wordCount = !w1.empty() + !w2.empty() + !w3.empty();

    int surnames = 0;
    for (int i = 1; i <= n; ++i) {
        bool surname = false;
        Add(entries[static_cast<size_t>(i)],
            WordPoints(w1, w2, w3, keys[static_cast<size_t>(i - 1)], surname));
        if (surname)
            surnames = surnames + 1;
    }
    bool ranked = false;
    // With no surname match the table is not ranked, but its points stay and count in the
    // similarity stage.
    if (surnames > 0) {
        const int highest = static_cast<int16_t>(Rank(entries, lines, maxCandidates, result));
        ranked = true;
        if (highest > 400) {
            if (surnames == 2 && result.certainty >= 1 && result.certainty <= 4)
                result.certainty = 5;
            return result;
        }
    }
    result = Result{};
    // Ranking has moved the entries, while the loop below adds by line number. Without this sort a
    // line would receive the similarity of another line's key.
    if (ranked)
        Sort(entries, 1, n,
             [](const Entry& x, const Entry& y) { return x.lineIndex < y.lineIndex; });
    for (int i = 1; i <= n; ++i)
        Add(entries[static_cast<size_t>(i)], Similarity(g, keys[static_cast<size_t>(i - 1)]));
    Rank(entries, lines, maxCandidates, result);
    if (wordCount == 1 && result.certainty == 9)
        result.certainty = 8;
    return result;
}

} // namespace reference
