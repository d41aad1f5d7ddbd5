// Game player resolution at the edges of the automatic choice: a player
// written with a single name word is never taken without asking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResolveTables.h"
#include "ScriptedConsole.h"
#include "matching/LearnedNames.h"
#include "matching/NameMatch.h"
#include "ratings/LearnFile.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"
#include "resolve/GamePlayers.h"
#include "settings/RunRec.h"

namespace {

// The run's tables over the given rating lines, with the default levels.
struct Tables : ResolveTables {
    explicit Tables(const std::vector<std::string>& lines) {
        table.lines = lines;
        PrepareResolveTables(*this);
    }
};

} // namespace

TEST(ResolveGamePlayers, NeverTakesAOneWordNameAutomatically) {
    // Against these lines the similarity stage alone would give "Kasparov"
    // certainty 9; a name of one word is held at 8, so the default
    // Auto-select level of 9 asks instead of taking the candidate.
    Tables t({"Kasparov, Garry 2851", "Tal, Mikhail 2700"});
    ScriptedConsole sc("1\n");
    std::string white = "Kasparov", black = "Tal, Mikhail";
    std::string whiteElo = "    ", blackElo = "    ";
    ResolveContext ctx{t.table, t.keys, t.match, t.learn, nullptr, t.lastMenuTicks};
    int16_t selected = -1;
    ASSERT_EQ(ExitCodeOf([&] {
                  selected = ResolveGamePlayers(sc.con, ctx, t.rec, 1, 2, 9, white, black, whiteElo,
                                                blackElo, "Tallinn", "1971", 2);
              }),
              -1);
    const std::string out = sc.Output();
    EXPECT_NE(out.find("\n     Kasparov 8\n\n   0 REJECT (default)\n   1*Kasparov, Garry 2851\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(white, "Kasparov, Garry");
    EXPECT_EQ(whiteElo, "2851");
    // The answer of the menu is learned with the lowered certainty.
    ASSERT_TRUE(t.learn.learnedPresent);
    EXPECT_EQ(t.learn.learned.slots[0].Variant, "Kasparov");
    EXPECT_EQ(t.learn.learned.slots[0].Level, 8);
}
