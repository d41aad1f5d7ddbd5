// The filters and the order of the written lines.
#include <gtest/gtest.h>

#include <string>

#include "ListTestSupport.h"

namespace {

// The fields are name, federation, the standard, rapid and blitz ratings, and flags, where an "i"
// marks an inactive player. "Nor, Unrated" has only a rapid rating and so appears in that case
// alone; "Nor, Below" with 900 is under the lowest rating written and appears in none.
const std::vector<CombinedFields> Players = {
    {"Nor, Active", "NOR", "2400", "2300", "", ""},
    {"Aus, Inactive", "AUS", "2300", "", "2500", "i"},
    {"Swe, Woman", "SWE", "2200", "2100", "", "w"},
    {"Nor, Both", "NOR", "2100", "", "", "wi"},
    {"Aus, Low", "AUS", "1500", "1400", "1300", ""},
    {"Nor, Unrated", "NOR", "", "1900", "", ""},
    {"Nor, Below", "NOR", "900", "", "", ""},
};

} // namespace

TEST(ListFilters, KeepThePlayersAsked) {
    struct Case {
        const char* what;
        ListFilters filters;
        std::vector<std::string> lines;
    };
    ListFilters nor;
    nor.feds = {"NOR"};
    ListFilters norSwe;
    norSwe.feds = {"NOR", "SWE"};
    ListFilters active;
    active.activeOnly = true;
    ListFilters band;
    // Both ends of the band belong to it: the players with exactly 2100 and 2300 are kept.
    band.minRating = 2100;
    band.maxRating = 2300;
    ListFilters rapid;
    rapid.kind = RatingKind::Rapid;
    ListFilters blitzAus;
    // Filters combine, and a player must pass all of them. Two Australians have a blitz rating,
    // but the one with 2500 is inactive, which leaves 1300.
    blitzAus.kind = RatingKind::Blitz;
    blitzAus.feds = {"AUS"};
    blitzAus.activeOnly = true;
    const Case cases[] = {
        {"none",
         {},
         {"Nor, Active 2400", "Aus, Inactive 2300", "Swe, Woman 2200", "Nor, Both 2100",
          "Aus, Low 1500"}},
        {"one federation", nor, {"Nor, Active 2400", "Nor, Both 2100"}},
        {"two federations", norSwe, {"Nor, Active 2400", "Swe, Woman 2200", "Nor, Both 2100"}},
        {"active", active, {"Nor, Active 2400", "Swe, Woman 2200", "Aus, Low 1500"}},
        {"rating band", band, {"Aus, Inactive 2300", "Swe, Woman 2200", "Nor, Both 2100"}},
        {"rapid",
         rapid,
         {"Nor, Active 2300", "Swe, Woman 2100", "Nor, Unrated 1900", "Aus, Low 1400"}},
        {"blitz, AUS, active", blitzAus, {"Aus, Low 1300"}},
    };
    const std::string list = CombinedList(Players);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadResult result = ReadListBytes(list, c.filters);
        ASSERT_TRUE(result.good);
        EXPECT_EQ(result.lines, c.lines);
        const ListStats& stats = result.read.stats;
        // Every record read is counted, whatever the filters drop.
        EXPECT_EQ(stats.records, Players.size());
        // Each record must land in one of these five counts. Without filters 5 of the 7 players
        // pass, so the other counts must add up to 2, for the empty rating and the 900.
        EXPECT_EQ(stats.bad + stats.unrated + stats.outOfRange + stats.filtered + stats.passed,
                  stats.records);
    }
}

TEST(ListFilters, EqualRatingsKeepTheListsOrder) {
    std::vector<CombinedFields> players;
    std::vector<std::string> expected;
    // Falling, rising and equal ratings mixed; the expected order is by
    // rating, and by list position among equals.
    const int ratings[] = {2000, 2500, 2000, 1000, 3000, 2500, 2000, 1000, 2999};
    for (size_t i = 0; i < std::size(ratings); ++i)
        players.push_back(
            {"P, " + std::to_string(i), "NOR", std::to_string(ratings[i]), "", "", ""});
    // Builds the expected order without sorting: for each rating from the highest down, it takes
    // the players in list order. So 2500 gives P, 1 and P, 5, and 2000 gives P, 0, P, 2 and P, 6.
    // Every value used in ratings must be named here, or its players would be missing from
    // expected.
    for (int rating : {3000, 2999, 2500, 2000, 1000})
        for (size_t i = 0; i < std::size(ratings); ++i)
            if (ratings[i] == rating)
                expected.push_back("P, " + std::to_string(i) + " " + std::to_string(rating));
    ReadResult result = ReadListBytes(CombinedList(players));
    ASSERT_TRUE(result.good);
    EXPECT_EQ(result.lines, expected);
}

TEST(ListFilters, OnlyRatingsFrom1000To3000) {
    std::vector<CombinedFields> players;
    // The limits themselves and their nearest neighbours outside, then 0 and a number too large
    // for 32 bits.
    for (const char* rating : {"999", "1000", "3000", "3001", "0", "12345678901"})
        players.push_back({"P, " + std::string(rating), "NOR", rating, "", "", ""});
    ReadResult result = ReadListBytes(CombinedList(players));
    ASSERT_TRUE(result.good);
    EXPECT_EQ(result.lines, (std::vector<std::string>{"P, 3000 3000", "P, 1000 1000"}));
    // These are 999, 3001, 0 and 12345678901: the huge number counts as out of range, not as a bad
    // record, and must not wrap round to a rating that passes.
    EXPECT_EQ(result.read.stats.outOfRange, 4u);
}
