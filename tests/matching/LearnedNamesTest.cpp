// The learned name lookup: this run's decisions before the learning file's,
// name keys compared byte for byte, use counts, and lists of any size.
#include <gtest/gtest.h>

#include "LearningLists.h"
#include "matching/LearnedNames.h"
#include "ratings/LearnFile.h"

namespace {

// The number of entries the lists once stopped at.
constexpr int FormerLimit = 2000;

// Exercises looking up a player's name among decisions made in this run and entries loaded from a
// learning file. AddLearned fills the first list and LoadedLists the second. Find runs FindLearned
// over both and gathers its outputs in one value, while the FindLoaded tests search the loaded
// list alone. A successful lookup also changes the lists by raising the use count of the entry it
// found, so the number of Find calls matters wherever counts are checked.
struct Lookup {
    bool known = false;
    std::string result;
    int16_t hasTarget = -1;
    int16_t level = -1;
};

Lookup Find(LearnLists& lists, const std::string& name) {
    Lookup found;
    // Together with the -1 defaults, this makes an output that FindLearned failed to set show up
    // in the checks.
    found.result = "stale";
    found.known = FindLearned(lists, name, found.result, found.hasTarget, found.level);
    return found;
}

} // namespace

TEST(AddLearned, CreatesTheListAndStoresTheNameKey) {
    LearnLists lists;
    AddLearned(lists, "Smith, J.", "Smith, John 2200", 1, 9);
    ASSERT_TRUE(lists.learnedPresent);
    ASSERT_EQ(lists.learned.slots.size(), 1u);
    const LearnEntry& e = lists.learned.slots[0];
    // The comma and the full stop are gone: the name is reduced to its key before it is stored.
    EXPECT_EQ(e.Variant, "Smith J");
    EXPECT_EQ(e.Target, "Smith, John 2200");
    EXPECT_EQ(e.UseCount, 0);
    EXPECT_EQ(e.Level, 9);
}

TEST(AddLearned, StoresTheTargetOnlyWhenAskedTo) {
    LearnLists lists;
    // With 0 as the fourth argument the given target is dropped, while 1 and 2 both keep it. The
    // part in brackets does not reach the key.
    AddLearned(lists, "Doe (NN)", "Doe, John 2000", 0, 3);
    AddLearned(lists, "Lee K", "Lee, Kim 2105", 2, 7);
    EXPECT_EQ(lists.learned.slots[0].Variant, "Doe");
    EXPECT_EQ(lists.learned.slots[0].Target, "");
    EXPECT_EQ(lists.learned.slots[1].Target, "Lee, Kim 2105");
}

TEST(AddLearned, RecordsEveryDecisionPastTheFormerLimit) {
    LearnLists lists;
    constexpr int Many = 50 * FormerLimit;
    for (int i = 1; i <= Many; ++i)
        AddLearned(lists, "Player " + std::to_string(i), "x " + std::to_string(i), 1, 5);
    AddLearned(lists, "One More", "y", 1, 5);
    EXPECT_EQ(lists.learned.slots.size(), static_cast<size_t>(Many + 1));
    EXPECT_EQ(lists.learned.slots.back().Variant, "One More");
    EXPECT_TRUE(Find(lists, "One More").known);
    // Steps of 997 sample 101 of the 100,000 entries, from the first to near the end.
    for (int i = 1; i <= Many; i += 997) {
        Lookup found = Find(lists, "Player " + std::to_string(i));
        EXPECT_TRUE(found.known);
        EXPECT_EQ(found.result, "x " + std::to_string(i));
    }
}

TEST(FindLearned, TakesTheFirstOfTwoSlotsWithOneName) {
    // Slots filled by hand, as a journal's may be: the earlier one counts.
    LearnLists lists;
    // AddLearned would set this flag; slots pushed by hand need it set here.
    lists.learnedPresent = true;
    lists.learned.slots.push_back(LearnEntry{"Smith J", "Smith, John 2200", 0, 9, 0});
    lists.learned.slots.push_back(LearnEntry{"Smith J", "Smith, Jane 2100", 0, 6, 0});
    EXPECT_EQ(Find(lists, "Smith J").result, "Smith, John 2200");
    // Pushed after a lookup has already run, so the next lookup must notice slots added since. An
    // empty target still counts as known.
    lists.learned.slots.push_back(LearnEntry{"Doe J", "", 0, 3, 0});
    EXPECT_TRUE(Find(lists, "Doe J").known);
}

TEST(FindLearned, PrefersThisRunsDecisionOverTheLearningFile) {
    LearnLists lists = LoadedLists({LearnEntry{"Smith J", "Smith, Jane 2100", 4, 6, 1}});
    AddLearned(lists, "Smith J", "Smith, John 2200", 1, 9);
    Lookup found = Find(lists, "Smith, J.");
    EXPECT_TRUE(found.known);
    EXPECT_EQ(found.result, "Smith, John 2200");
    EXPECT_EQ(found.hasTarget, 1);
    EXPECT_EQ(found.level, 9);
    // The entry made in this run goes from 0 to 1, while the loaded one it hides stays at 4.
    EXPECT_EQ(lists.learned.slots[0].UseCount, 1);
    EXPECT_EQ(lists.loaded.slots[0].UseCount, 4);
}

TEST(FindLearned, AddsOneUseToTheEntryFoundInEitherList) {
    LearnLists lists = LoadedLists(
        {LearnEntry{"Doe J", "", 1.8, 2, 1}, LearnEntry{"Smith J", "Smith, John 2200", 5, 9, 2}});
    AddLearned(lists, "Lee K", "Lee, Kim 2105", 1, 7);
    Find(lists, "Smith J");
    Find(lists, "Smith J");
    Find(lists, "Lee K");
    Find(lists, "Nobody");
    // Two lookups take 5 to 7. The other loaded entry keeps its fractional 1.8, as the miss for
    // "Nobody" adds nothing.
    EXPECT_EQ(lists.loaded.slots[1].UseCount, 7);
    EXPECT_NEAR(lists.loaded.slots[0].UseCount, 1.8, 1e-12);
    EXPECT_EQ(lists.learned.slots[0].UseCount, 1);
    EXPECT_EQ(FormatLearnLine(lists.loaded.slots[1]), "7 9 [Smith J] [Smith, John 2200]");
}

TEST(FindLearned, GivesTheNameAsWrittenForAPlayerWithoutRating) {
    LearnLists lists = LoadedLists({LearnEntry{"Doe John", "", 2.8, 2, 1}});
    Lookup found = Find(lists, "  Doe,  John ");
    EXPECT_TRUE(found.known);
    // Without a target the caller's own spelling comes back, spaces and comma included, although
    // the match was made on the key "Doe John".
    EXPECT_EQ(found.result, "  Doe,  John ");
    EXPECT_EQ(found.hasTarget, 0);
    EXPECT_EQ(found.level, 2);
}

TEST(FindLearned, ComparesNameKeysCaseSensitively) {
    LearnLists lists = LoadedLists({LearnEntry{"Smith J", "Smith, John 2200", 5, 9, 1}});
    AddLearned(lists, "O'Kelly, A", "O'Kelly, Alberic 2400", 1, 8);
    // Commas, full stops, underscores, hyphens, tabs, extra spaces and bracketed parts make no
    // difference to the key. Case does, and so does the apostrophe: "O Kelly A" misses "O'Kelly
    // A".
    const struct {
        const char* name;
        bool known;
    } cases[] = {
        {"Smith J", true},   {"Smith, J.", true},     {"Smith_J", true},
        {"Smith-J", true},   {"Smith J (ENG)", true}, {"  Smith\tJ ", true},
        {"SMITH J", false},  {"smith j", false},      {"Smith Jo", false},
        {"O'Kelly A", true}, {"O Kelly A", false},    {"Smith, J [x] (y)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lookup found = Find(lists, c.name);
        EXPECT_EQ(found.known, c.known);
        if (!c.known) {
            // A miss clears all three outputs instead of leaving the caller's old values.
            EXPECT_EQ(found.result, "");
            EXPECT_EQ(found.hasTarget, 0);
            EXPECT_EQ(found.level, 0);
        }
    }
}

TEST(FindLearned, DoesNotFindHandWrittenVariantsThatAreNoNameKeys) {
    LearnLists lists = LoadedLists({LearnEntry{"Smith, J", "Smith, John 2200", 1, 5, 1}});
    // The searched name becomes "Smith J", which differs from the stored "Smith, J" with its
    // comma, so even the identical spelling misses.
    EXPECT_FALSE(Find(lists, "Smith, J").known);
    EXPECT_EQ(lists.loaded.slots[0].UseCount, 1);
}

TEST(FindLearned, CutsALongTargetTo255Bytes) {
    LearnLists lists;
    AddLearned(lists, "Long T", std::string(300, 'x'), 1, 4);
    Lookup found = Find(lists, "Long T");
    EXPECT_EQ(found.result, std::string(255, 'x'));
}

TEST(FindLearned, KnowsNothingWithoutLists) {
    LearnLists lists;
    Lookup found = Find(lists, "Smith J");
    EXPECT_FALSE(found.known);
    EXPECT_EQ(found.result, "");
    EXPECT_EQ(found.hasTarget, 0);
    EXPECT_EQ(found.level, 0);
    // A lookup must not create the list as a side effect.
    EXPECT_FALSE(lists.learnedPresent);
}

TEST(FindLoaded, FindsEveryEntryAndNothingElseForEveryListSize) {
    for (int count = 1; count <= 70; ++count) {
        SCOPED_TRACE(count);
        std::vector<LearnEntry> entries;
        for (int i = 1; i <= count; ++i) {
            char name[16];
            // Only even numbers are stored, so odd ones probe each gap and both ends. With a count
            // of 3 the list holds N0002, N0004 and N0006, and the probes run from N0001 to N0007.
            // Padding to four digits keeps byte order equal to number order.
            std::snprintf(name, sizeof name, "N%04d", 2 * i);
            entries.push_back(LearnEntry{name, name, 0, 1, static_cast<int16_t>(i)});
        }
        LearnLists lists = LoadedLists(entries);
        for (int k = 1; k <= 2 * count + 1; ++k) {
            char key[16];
            std::snprintf(key, sizeof key, "N%04d", k);
            LearnEntry found;
            bool hit = FindLoaded(lists, key, found);
            ASSERT_EQ(hit, k % 2 == 0) << key;
            if (hit) {
                EXPECT_EQ(found.Variant, key);
                // The copy handed back already includes the use just added.
                EXPECT_EQ(found.UseCount, 1);
            }
        }
        for (int i = 1; i <= count; ++i)
            EXPECT_EQ(lists.loaded.slots[static_cast<size_t>(i - 1)].UseCount, 1);
    }
}

TEST(FindLoaded, FindsEveryEntryOfALargeList) {
    std::vector<LearnEntry> entries;
    for (int i = 1; i <= 50 * FormerLimit; ++i)
        entries.push_back(
            LearnEntry{std::string("P").append(std::to_string(1000000 + i)), "", 0, 0, 0});
    LearnLists lists = LoadedLists(entries);
    LearnEntry found;
    for (const LearnEntry& e : entries)
        ASSERT_TRUE(FindLoaded(lists, e.Variant, found)) << e.Variant;
    // "P0" and "P1000000a" sort before the first entry, P1000001, and "Q" sorts after the last,
    // P1100000.
    EXPECT_FALSE(FindLoaded(lists, "P0", found));
    EXPECT_FALSE(FindLoaded(lists, "Q", found));
    EXPECT_FALSE(FindLoaded(lists, "P1000000a", found));
}

TEST(FindLoaded, FindsNothingWithoutALoadedList) {
    LearnLists lists;
    LearnEntry found;
    EXPECT_FALSE(FindLoaded(lists, "Smith J", found));
}
