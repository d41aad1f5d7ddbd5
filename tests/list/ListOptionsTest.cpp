// The command line read into the options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list/ListOptions.h"

namespace {

// Builds the argc and argv that a main function would get. The strings stay owned by args, and
// argv only points into them, so the program's name must go in before the pointers are gathered: a
// later insertion could move the strings. The closing null pointer is not counted in argc.
bool Parse(std::vector<std::string> args, ListOptions& options, std::string& error) {
    args.insert(args.begin(), "cadmelon-list");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return ParseListOptions(static_cast<int>(args.size()), argv.data(), options, error);
}

} // namespace

TEST(ListOptions, DefaultsAndEveryOption) {
    ListOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"list.zip"}, options, error)) << error;
    EXPECT_EQ(options.list, "list.zip");
    EXPECT_EQ(options.output, "RateAll.txt");
    EXPECT_EQ(options.filters.kind, RatingKind::Standard);
    EXPECT_EQ(options.filters.limit, 16000u);
    EXPECT_EQ(options.filters.minRating, 1000);
    EXPECT_EQ(options.filters.maxRating, 3000);
    // The limit is described even at its default, while the default range 1000 to 3000 is left
    // out.
    EXPECT_EQ(DescribeFilters(options), "--limit 16000");

    // "nor,Swe" must be split at the comma and put in upper case, and the two --games must add up
    // in order.
    ASSERT_TRUE(Parse({"--kind=blitz", "--fed", "nor,Swe", "--min", "1500", "--max=2600",
                       "--active", "--games", "a.pgn", "list.txt", "--games=b.pgn", "--limit",
                       "400", "--output", "Out.txt"},
                      options, error))
        << error;
    EXPECT_EQ(options.filters.kind, RatingKind::Blitz);
    EXPECT_TRUE(options.filters.kindGiven);
    EXPECT_EQ(options.filters.feds, (std::vector<std::string>{"NOR", "SWE"}));
    EXPECT_EQ(options.filters.minRating, 1500);
    EXPECT_EQ(options.filters.maxRating, 2600);
    EXPECT_TRUE(options.filters.activeOnly);
    EXPECT_EQ(options.gameFiles, (std::vector<std::string>{"a.pgn", "b.pgn"}));
    EXPECT_EQ(options.filters.limit, 400u);
    EXPECT_EQ(options.output, "Out.txt");
    EXPECT_EQ(options.list, "list.txt");
    EXPECT_EQ(
        DescribeFilters(options),
        "--fed NOR,SWE --min 1500 --max 2600 --active --games a.pgn --games b.pgn --limit 400");

    // Reading stops at --help, so the unknown option after it is no error.
    ASSERT_TRUE(Parse({"--help", "--bogus"}, options, error));
    EXPECT_TRUE(options.help);
    ASSERT_TRUE(Parse({"--version"}, options, error));
    EXPECT_TRUE(options.version);
    // "--" ends the options: a list may be called "--active".
    ASSERT_TRUE(Parse({"--", "--active"}, options, error));
    EXPECT_EQ(options.list, "--active");
    // An earlier Parse set --active in this same object, so ParseListOptions has to start again
    // from the defaults.
    EXPECT_FALSE(options.filters.activeOnly);
}
