// The bounds of the scores of groups of keys against the plain rules: never
// below the similarity of a key of the group, the side-by-side bounds equal to
// the plain ones at every start, and a group said not to hold the first word
// holding no key that earns a word-stage point. Seeded random names and keys,
// from a few letters so that runs, repeats and pairs are common.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "matching/NameMatch.h"
#include "matching/ScoreBound.h"

namespace {

using Random = std::mt19937;

int Below(Random& rng, int n) {
    return static_cast<int>(rng() % static_cast<uint32_t>(n));
}

// Upper-cased text of up to most bytes, mostly from a few letters, with
// blanks, a lower-case letter, a digit or a byte above 127 now and then.
std::string Text(Random& rng, int most) {
    static const char Bytes[] = "ABCDEANNA  EBRxa7\xC3";
    std::string text;
    const int length = 1 + Below(rng, most);
    for (int i = 0; i < length; ++i)
        text += Bytes[Below(rng, sizeof Bytes - 1)];
    return text;
}

NameQuery QueryOf(const std::string& name) {
    NameQuery query;
    PrepareNameQuery(name, query);
    return query;
}

TEST(ScoreBound, NeverBelowTheSimilarityOfAKeyOfTheGroup) {
    Random rng(17);
    for (int round = 0; round < 400; ++round) {
        const std::string name = Text(rng, round % 10 == 0 ? 120 : 24);
        std::vector<std::string> keys;
        const int count = 1 + Below(rng, 40);
        for (int k = 0; k < count; ++k)
            keys.push_back(Text(rng, 34));
        KeyGroupFacts facts;
        const size_t groupKeys = 1 + static_cast<size_t>(Below(rng, 16));
        GatherKeyGroupFacts(keys, groupKeys, facts);
        BoundQuery bound;
        PrepareBoundQuery(QueryOf(name), bound);
        for (size_t k = 0; k < keys.size(); ++k) {
            SCOPED_TRACE("'" + name + "' against '" + keys[k] + "'");
            EXPECT_GE(SimilarityBoundOfGroup(bound, facts, k / groupKeys),
                      NameSimilarity(name, keys[k]));
        }
    }
}

TEST(ScoreBound, ReachesTheSimilarityOfAKeyThatFollowsTheName) {
    const std::vector<std::string> names = {"ABC", "KARLSEN", "TAL", "A", "MIKHAIL TAL"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        KeyGroupFacts facts;
        GatherKeyGroupFacts({name}, 1, facts);
        BoundQuery bound;
        PrepareBoundQuery(QueryOf(name), bound);
        if (name.find(' ') == std::string::npos)
            EXPECT_EQ(SimilarityBoundOfGroup(bound, facts, 0), NameSimilarity(name, name));
        else
            EXPECT_GE(SimilarityBoundOfGroup(bound, facts, 0), NameSimilarity(name, name));
    }
}

TEST(ScoreBound, SideBySideBoundsEqualThePlainOnes) {
    Random rng(29);
    for (int round = 0; round < 60; ++round) {
        const std::string name = Text(rng, round % 6 == 0 ? 200 : 30);
        std::vector<std::string> keys;
        const int count = 1 + Below(rng, 300);
        for (int k = 0; k < count; ++k)
            keys.push_back(Text(rng, 30));
        KeyGroupFacts facts;
        GatherKeyGroupFacts(keys, 1 + static_cast<size_t>(Below(rng, 4)), facts);
        BoundQuery bound;
        PrepareBoundQuery(QueryOf(name), bound);
        for (size_t first = 0; first <= BoundLanes && first < facts.groupCount; ++first) {
            std::vector<int32_t> bounds(facts.groupCount - first, -1);
            SimilarityBoundsOfGroups(bound, facts, first, facts.groupCount, bounds.data());
            for (size_t g = first; g < facts.groupCount; ++g) {
                SCOPED_TRACE("'" + name + "', group " + std::to_string(g) + " from " +
                             std::to_string(first));
                EXPECT_EQ(bounds[g - first], SimilarityBoundOfGroup(bound, facts, g));
            }
        }
    }
}

TEST(ScoreBound, AGroupWithoutTheFirstWordEarnsNoWordPoints) {
    Random rng(43);
    size_t without = 0;
    for (int round = 0; round < 2000; ++round) {
        const std::string name = Text(rng, 12);
        std::vector<std::string> keys;
        const int count = 1 + Below(rng, 4);
        for (int k = 0; k < count; ++k)
            keys.push_back(Text(rng, 12));
        KeyGroupFacts facts;
        GatherKeyGroupFacts(keys, keys.size(), facts);
        const NameQuery query = QueryOf(name);
        BoundQuery bound;
        PrepareBoundQuery(query, bound);
        if (GroupMayHoldFirstWord(bound, facts, 0))
            continue;
        ++without;
        for (const std::string& key : keys) {
            SCOPED_TRACE("'" + name + "' against '" + key + "'");
            bool surname = true;
            EXPECT_EQ(ScoreLineByWords(query, key, surname), 0);
            EXPECT_FALSE(surname);
        }
    }
    EXPECT_GT(without, 500u);
}

} // namespace
