// The tags of a game as the run takes them, and the tags read ahead found
// again game by game.
#include <gtest/gtest.h>

#include <string>

#include "KeyedRatings.h"
#include "MiscUnit/WorkerPool.h"
#include "ScriptedConsole.h"
#include "driver/ReadAhead.h"
#include "matching/MatchMemo.h"
#include "matching/NameMatch.h"
#include "pgn/GameReader.h"
#include "pgn/GameTags.h"
#include "ratings/LearnFile.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

// Values must come out as the run uses them: a missing Elo is four blanks, a missing site or year
// a single blank, and of the date 1994.03.01 only 1994 is kept. A Date value that never gets its
// closing quote counts as missing and does not spoil the game. A missing Black tag does, so there
// the call returns false and the tags are not compared.
TEST(TakeGameTags, CutsTheValuesAndBlanksWhatIsMissing) {
    struct Case {
        const char* text;
        bool parsed;
        GameTags tags;
    };
    const Case cases[] = {
        {"[Site \"Linares\"]\r[Date \"1994.03.01\"]\r[White \"Doe, J\"]\r[Black \"Roe\"]\r"
         "[WhiteElo \"2400\"]\r1.e4 1-0",
         true,
         {"Doe, J", "Roe", "2400", "    ", "Linares", "1994"}},
        {"[White \"Doe\"]\r[Black \"Roe\"]\r1.e4 1-0",
         true,
         {"Doe", "Roe", "    ", "    ", " ", " "}},
        {"[White \"Doe\"]\r[Black \"Roe\"]\r[Date \"??\r1.e4 1-0",
         true,
         {"Doe", "Roe", "    ", "    ", " ", " "}},
        {"[White \"Doe\"]\r1.e4 1-0", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GameTags tags;
        ASSERT_EQ(TakeGameTags(GameEntry{c.text, 1, false}, nullptr, tags), c.parsed);
        if (!c.parsed)
            continue;
        EXPECT_EQ(tags.white, c.tags.white);
        EXPECT_EQ(tags.black, c.tags.black);
        EXPECT_EQ(tags.whiteElo, c.tags.whiteElo);
        EXPECT_EQ(tags.blackElo, c.tags.blackElo);
        EXPECT_EQ(tags.site, c.tags.site);
        EXPECT_EQ(tags.year, c.tags.year);
    }
}

TEST(ReadAheadTagsOf, FindsEachGameInItsShare) {
    TagsReadAhead ahead;
    EXPECT_EQ(ReadAheadTagsOf(ahead, 0), nullptr) << "nothing read ahead";
    // Five games in shares of two and three, so the second share starts at game 2; game 3 is then
    // looked for at index 3 - 2 = 1 of share 1. Addresses are compared, so an equal copy of the
    // tags would not pass.
    ahead.shares = {std::vector<GameTagsReadAhead>(2), std::vector<GameTagsReadAhead>(3)};
    ahead.shareFirstGame = {0, 2};
    for (size_t g = 0; g < 5; ++g) {
        const size_t share = g < 2 ? 0 : 1;
        EXPECT_EQ(ReadAheadTagsOf(ahead, g), &ahead.shares[share][g - ahead.shareFirstGame[share]])
            << g;
    }
    EXPECT_EQ(ReadAheadTagsOf(ahead, 5), nullptr) << "past the last game";
}

namespace {

// A rating table of lines as the reader keeps them; with identities, every
// line's federation is "ARG".
void MakeRatings(bool identities, RatingTable& table, RatingKeys& keys, MatchResult& match) {
    table.lines = {"Sosa, Tomas 1990", "Sosa, Teresa 2010"};
    if (identities) {
        // One identity for each line, in the order of the lines. They must be in the table before
        // it is indexed, keyed and used to size the match.
        table.identities = {{101, "ARG", "FM", 1975}, {100, "ARG", "", 1980}};
        IndexIdentities(table);
    }
    KeyRatings(table, keys, false);
    SizeMatchFor(table, match);
}

} // namespace

// The names scored ahead are those the resolution scores: with identities, a
// name's federation code is left out; without, the name is taken as written.
TEST(ScorePlayersAhead, ScoresANameWithoutItsFederationCodeWithIdentities) {
    if (AvailableProcessors() < 2)
        GTEST_SKIP() << "names are scored ahead on several processors only";
    struct Case {
        bool identities;
        const char* scored;
        const char* notScored;
    } cases[] = {{true, "Sosa Tomas", "Sosa Tomas ARG"}, {false, "Sosa Tomas ARG", "Sosa Tomas"}};
    // White is written "Sosa,Tomas ARG", and the memo's keys have a blank in place of the comma.
    // With identities the key is "Sosa Tomas", without them "Sosa Tomas ARG"; each case also
    // checks that the other spelling was not scored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identities);
        // Everything is built anew for each case, since a memo kept from the first would still
        // hold the spelling that the second must not find.
        RatingTable table;
        RatingKeys keys;
        MatchResult match;
        MakeRatings(c.identities, table, keys, match);
        GameTable games;
        games.games.push_back(
            GameEntry{"[White \"Sosa,Tomas ARG\"]\r[Black \"Sosa, Teresa\"]\r1.e4 1-0", 1, false});
        LearnLists learn;
        MatchMemo memo;
        TagsReadAhead ahead;
        ScorePlayersAhead(games, learn, false, match, table, keys, memo, ahead, nullptr);
        EXPECT_EQ(memo.results.count(c.scored), 1u);
        EXPECT_EQ(memo.results.count(c.notScored), 0u);
        // Black carries no federation code, so its key is the same in both cases.
        EXPECT_EQ(memo.results.count("Sosa Teresa"), 1u);
    }
}
