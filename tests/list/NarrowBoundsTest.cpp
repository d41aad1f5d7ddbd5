// The narrowing that passes over groups of lines by a bound of their scores
// keeps exactly the lines of the plain narrowing, which scores every line:
// the same lines in the same order, the same counts, on seeded random lists
// whose names are much alike and on names written from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "list/Narrow.h"
#include "ratings/NameKey.h"

namespace {

using Random = std::mt19937;

int Below(Random& rng, int n) {
    return static_cast<int>(rng() % static_cast<uint32_t>(n));
}

// Syllables that make names alike in their letters and pairs of letters.
const std::vector<std::string> Syllables = {"an", "ber", "ko",  "va", "ski", "mar", "el", "ton",
                                            "ri", "sen", "dor", "ia", "lu",  "ova", "ch", "ei"};

std::string Word(Random& rng, int syllables) {
    std::string word;
    for (int s = 0; s < syllables; ++s)
        word += Syllables[static_cast<size_t>(Below(rng, static_cast<int>(Syllables.size())))];
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

// A listed name: "Surname, Given", now and then with odd bytes, a third word,
// a very long surname or a copy of an earlier name.
std::string ListedName(Random& rng, const std::vector<std::string>& earlier) {
    if (!earlier.empty() && Below(rng, 25) == 0)
        return earlier[static_cast<size_t>(Below(rng, static_cast<int>(earlier.size())))];
    std::string name = Word(rng, 1 + Below(rng, 3));
    name.append(", ").append(Word(rng, 1 + Below(rng, 2)));
    switch (Below(rng, 12)) {
    case 0:
        name.append(" ").append(Word(rng, 1));
        break;
    case 1:
        name.append(" ").append(Word(rng, 1)).append(" ").append(Word(rng, 2));
        break;
    case 2:
        name.insert(0, Word(rng, 9));
        break;
    case 3:
        name.append("\xC3\xA9").append(std::to_string(Below(rng, 10)));
        break;
    case 4:
        name.insert(0, Word(rng, 2).append("-"));
        break;
    default:
        break;
    }
    return name;
}

// A player's name as a collection writes it: a listed name moved about, cut,
// misspelt, or nobody listed at all; now and then far longer than any key.
std::string WrittenName(Random& rng, const std::vector<std::string>& listed) {
    const std::string& from =
        listed[static_cast<size_t>(Below(rng, static_cast<int>(listed.size())))];
    const size_t comma = from.find(',');
    const std::string surname = from.substr(0, comma);
    const std::string given = comma == std::string::npos ? std::string() : from.substr(comma + 2);
    switch (Below(rng, 9)) {
    case 0:
        return from;
    case 1:
        return given + " " + surname;
    case 2:
        return surname + " " + given.substr(0, 1);
    case 3:
        return surname;
    case 4: {
        std::string misspelt = from;
        misspelt.erase(static_cast<size_t>(Below(rng, static_cast<int>(misspelt.size()))), 1);
        return misspelt;
    }
    case 5:
        return Word(rng, 2) + " " + Word(rng, 2);
    case 6:
        return surname + given + surname + given + surname + given + surname + given + surname;
    case 7:
        return given;
    default:
        return surname + ", " + Word(rng, 1);
    }
}

struct BoundCase {
    uint64_t seed;
    size_t lines;
    size_t names;
    size_t blockLines;
    size_t limit;
    int workers;
};

TEST(NarrowBoundsTest, KeepTheLinesOfThePlainNarrowing) {
    const BoundCase cases[] = {
        {1, 3000, 150, DefaultBlockLines, 16000, 0},
        {2, 5000, 120, 1000, 16000, 3},
        {3, 2500, 100, 37, 16000, 2},
        {4, 4000, 200, DefaultBlockLines, 300, 0},
        {5, 600, 80, 16, 16000, 1},
        {6, 9000, 90, 16000, 16000, 3},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        Random rng(static_cast<uint32_t>(c.seed));
        std::vector<std::string> listed;
        std::vector<std::string> lines;
        for (size_t i = 0; i < c.lines; ++i) {
            listed.push_back(ListedName(rng, listed));
            lines.push_back(listed.back() + " " + std::to_string(2800 - static_cast<int>(i) / 4));
        }
        std::vector<std::string> names;
        for (size_t n = 0; n < c.names; ++n) {
            std::string name = WrittenName(rng, listed);
            NameKey(name);
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
        NarrowOptions plain;
        plain.blockLines = c.blockLines;
        plain.workers = c.workers;
        plain.groupBounds = false;
        NarrowOptions bounded = plain;
        bounded.groupBounds = true;
        NarrowResult expected;
        NarrowResult result;
        NarrowToNames(lines, names, c.limit, plain, expected);
        NarrowToNames(lines, names, c.limit, bounded, result);
        EXPECT_EQ(result.kept, expected.kept);
        EXPECT_EQ(result.linesWanted, expected.linesWanted);
        EXPECT_EQ(result.namesCut, expected.namesCut);
        EXPECT_GT(expected.kept.size(), names.size());
    }
}

// Names met by a name key that the list holds more than once keep the first
// of its lines, wherever the bounded narrowing lays the lines out.
TEST(NarrowBoundsTest, KeepTheFirstOfEqualLines) {
    const std::vector<std::string> lines = {"Zander, Xaver 2700", "Berg, Anna 2600",
                                            "Zander, Xaver 2500", "Berg, Anna 2400",
                                            "Quist, Yvonne 2300"};
    for (bool bounds : {false, true}) {
        SCOPED_TRACE(bounds ? "bounded" : "plain");
        NarrowOptions options;
        options.blockLines = 1;
        options.groupBounds = bounds;
        NarrowResult result;
        NarrowToNames(lines, {"Berg Anna", "Zander Xaver"}, 16000, options, result);
        EXPECT_EQ(result.kept, (std::vector<size_t>{1, 0}));
    }
}

} // namespace
