// The similarity stage with a bar, as the narrowing scores a long list: every
// key that reaches the bar gets its exact similarity; only groups of keys
// that all stay below it may be passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyedRatings.h"
#include "MiscUnit/Text.h"
#include "ScriptedConsole.h"
#include "matching/NameMatch.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

namespace {

const char* const Surnames[] = {
    "Hansen",       "Johansen", "Carlsen",    "Kjarstad", "Ferkingstad", "Olsen", "Berg",
    "Van der Wiel", "Strand",   "Nilsen-Aas", "Austvoll", "Magnussen",   "Li"};
const char* const Givens[] = {"Magnus",  "Erik",      "Kari", "Camilla Broch", "Tom Vidar", "J",
                              "Per Ole", "Anne-Lise", "Bo",   "Herman Bakke"};

TEST(NarrowBarTest, KeysThatReachTheBarGetTheirExactSimilarity) {
    RatingTable table;
    int rating = 2800;
    for (const char* surname : Surnames)
        for (const char* given : Givens)
            table.lines.push_back(std::string(surname) + ", " + given + " " +
                                  std::to_string(rating--));
    // One key too long for the lanes, so that its group is always scored.
    table.lines.push_back("Abcdefghijklmnop Qrstuvwxyzabcdef Ghij, Klm 1500");
    RatingKeys keys;
    KeyRatings(table, keys, true);
    const int size = static_cast<int>(table.lines.size());

    const std::vector<std::string> names = {
        "MAGNUS CARLSEN", "KJARSTADT ERIK", "HANSEN K", "CAMILLA AUSTTVOLL", "LI",
        "VAN WIEL J",     "QQQ XXX"};
    int passedOver = 0;
    for (const std::string& name : names) {
        for (bool narrow : {false, true}) {
            NameQuery query;
            PrepareNameQuery(name, query);
            query.narrowVectors = narrow;
            ScoreTable exact(static_cast<size_t>(size));
            AddSimilarityRange(query, keys, 0, size, exact);
            for (int16_t bar : {1, 150, 300, 450, 600, 900}) {
                ScoreTable barred(static_cast<size_t>(size));
                for (int i = 0; i < size; ++i)
                    barred[static_cast<size_t>(i)].Score = 7; // points already there
                AddSimilarityRangeAbove(query, keys, 0, size, barred, bar);
                for (int i = 0; i < size; ++i) {
                    const int16_t want = exact[static_cast<size_t>(i)].Score;
                    const int16_t got = barred[static_cast<size_t>(i)].Score;
                    if (want >= bar) {
                        EXPECT_EQ(got, want + 7) << name << " / " << keys.keys[i] << " bar " << bar;
                    } else {
                        EXPECT_TRUE(got == want + 7 || got == 7)
                            << name << " / " << keys.keys[i] << " bar " << bar;
                    }
                    passedOver += got == 7 && want > 0;
                }
            }
        }
    }
    EXPECT_GT(passedOver, 100);
}

} // namespace
