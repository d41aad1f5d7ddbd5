// The partition-exchange sort: the order it leaves ties in is behaviour, so
// it is checked against the plain loop, element by element.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "MiscUnit/PartitionSort.h"
#include "NameMatchReference.h"
#include "matching/NameMatch.h"
#include "matching/NameMatchLanes.h"

namespace {

struct Item {
    int value;
    int id;
};

bool Descending(const Item& a, const Item& b) {
    return a.value > b.value;
}

std::vector<int> IdsOf(const std::vector<Item>& items) {
    std::vector<int> ids;
    for (const Item& item : items)
        ids.push_back(item.id);
    return ids;
}

std::vector<Item> Numbered(const std::vector<int>& values) {
    std::vector<Item> items;
    for (size_t i = 0; i < values.size(); ++i)
        items.push_back({values[i], static_cast<int>(i) + 1});
    return items;
}

TEST(PartitionSort, LeavesTiesInTheOrderOfTheLoopAsDesigned) {
    struct Case {
        std::vector<int> values;
        std::vector<int> order;
    } cases[] = {
        // The similarity scores of Kasparow Garry: lines 1, 4, 2, 3 (a loop
        // that runs until i passes j would give 1, 4, 3, 2).
        {{638, 212, 212, 404}, {1, 4, 2, 3}},
        // Smith J: the tie of lines 1 and 2 comes out reversed.
        {{660, 660, 35}, {2, 1, 3}},
        {{5}, {1}},
        {{1, 1}, {2, 1}},
        {{3, 3, 3}, {2, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.values));
        std::vector<Item> items = Numbered(c.values);
        PartitionSort(items, 0, static_cast<int>(items.size()) - 1, Descending);
        EXPECT_EQ(IdsOf(items), c.order);
    }
}

// The same item order as the literal loop on 1-based positions, and the
// prefix form agrees with the full sort wherever it promises to.
TEST(PartitionSort, AgreesWithTheLiteralLoopOnRandomTies) {
    std::mt19937 random(3);
    for (int round = 0; round < 3000; ++round) {
        const int size = 1 + static_cast<int>(random() % 60);
        const int spread = 1 + static_cast<int>(random() % 8);
        std::vector<int> values;
        for (int i = 0; i < size; ++i)
            values.push_back(static_cast<int>(random() % static_cast<unsigned>(spread)));
        std::vector<Item> items = Numbered(values);
        PartitionSort(items, 0, size - 1, Descending);

        std::vector<reference::Entry> entries(static_cast<size_t>(size) + 1);
        for (int i = 0; i < size; ++i)
            entries[static_cast<size_t>(i) + 1] = {
                static_cast<int16_t>(i + 1), static_cast<int16_t>(values[static_cast<size_t>(i)])};
        reference::Sort(entries, 1, size, [](const reference::Entry& a, const reference::Entry& b) {
            return a.score > b.score;
        });
        for (int i = 0; i < size; ++i)
            ASSERT_EQ(items[static_cast<size_t>(i)].id,
                      entries[static_cast<size_t>(i) + 1].lineIndex);

        const int last = static_cast<int>(random() % static_cast<unsigned>(size));
        std::vector<Item> prefix = Numbered(values);
        PartitionSortPrefix(prefix, 0, size - 1, last, Descending);
        for (int i = 0; i <= last; ++i)
            ASSERT_EQ(prefix[static_cast<size_t>(i)].id, items[static_cast<size_t>(i)].id);
    }
}

// The score table's own sort of its first entries: the same entries in the
// same places as the partition-exchange sort, across word boundaries of its
// masks and with many ties.
TEST(SortLeaders, LeavesTheFirstEntriesAsThePartitionSortDoes) {
    std::mt19937 random(11);
    for (int round = 0; round < 1500; ++round) {
        const int size = 1 + static_cast<int>(random() % (round % 3 == 0 ? 700 : 130));
        const int spread = 1 + static_cast<int>(random() % (round % 2 ? 4 : 400));
        ScoreTable table(static_cast<size_t>(size));
        for (int i = 0; i < size; ++i) {
            table[static_cast<size_t>(i)].LineIndex = static_cast<int16_t>(i + 1);
            table[static_cast<size_t>(i)].Score =
                static_cast<int16_t>(static_cast<int>(random() % static_cast<unsigned>(spread)) -
                                     (round % 5 == 0 ? spread / 2 : 0));
        }
        ScoreTable sorted = table;
        PartitionSort(sorted, 0, size - 1,
                      [](const ScoreEntry& a, const ScoreEntry& b) { return a.Score > b.Score; });
        const int last = static_cast<int>(random() % static_cast<unsigned>(std::min(size, 25)));
        SortLeaders(table, last);
        for (int i = 0; i <= last; ++i)
            ASSERT_EQ(table[static_cast<size_t>(i)].LineIndex,
                      sorted[static_cast<size_t>(i)].LineIndex)
                << "round " << round << " position " << i;
    }
}

TEST(PartitionSort, SortsAPartOfTheVectorOnly) {
    std::vector<Item> items = Numbered({9, 1, 5, 3, 7, 0});
    PartitionSort(items, 1, 4, Descending);
    EXPECT_EQ(IdsOf(items), (std::vector<int>{1, 5, 3, 4, 2, 6}));
}

} // namespace
