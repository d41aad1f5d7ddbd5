// A rating file whose identity comments give one FIDE ID to several lines:
// the ID stays with the first of them, each later one is reported and keeps
// no identity, and a file without such repeats reads as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RatingBytes.h"
#include "ratings/RatingFile.h"

namespace {

TEST(RepeatedFideId, StaysWithTheFirstLineAndEachRepeatIsReported) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string console;        // the reader's reports
        int lineOfId;               // FindLineByFideId(1503014)
        std::vector<int> withoutId; // lines left without identity
    } cases[] = {
        {"a second line with the ID",
         "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990\r\n"
         "Caruana, Fabiano 2803 ;fide 1503014 USA GM 1992\r\n",
         " Duplicate FIDE ID: \"1503014\" from Line: Caruana, Fabiano 2803\n",
         1,
         {2}},
        {"three lines, one report for each repeat",
         "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990\r\n"
         "Nakamura, Hikaru 2802 ;fide 2016192 USA GM 1987\r\n"
         "Caruana, Fabiano 2803 ;fide 1503014 USA GM 1992\r\n"
         "Carlsen, Magnus 2700 ;fide 1503014 NOR - -\r\n",
         " Rating seq. break: \"2803\" from Line: Caruana, Fabiano 2803\n"
         " Duplicate FIDE ID: \"1503014\" from Line: Caruana, Fabiano 2803\n"
         " Duplicate FIDE ID: \"1503014\" from Line: Carlsen, Magnus 2700\n",
         1,
         {3, 4}},
        {"the first line with the ID need not be the file's first",
         "Someone, Else 2900\r\n"
         "Caruana, Fabiano 2803 ;fide 1503014 USA GM 1992\r\n"
         "Carlsen, Magnus 2800 ;fide 1503014 NOR GM 1990\r\n",
         " Duplicate FIDE ID: \"1503014\" from Line: Carlsen, Magnus 2800\n",
         2,
         {1, 3}},
        {"distinct IDs say nothing",
         "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990\r\n"
         "Caruana, Fabiano 2803 ;fide 2020009 USA GM 1992\r\n",
         "",
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RatingRead read = ReadRatingBytes(c.bytes);
        EXPECT_EQ(read.console, c.console);
        EXPECT_EQ(FindLineByFideId(read.table, 1503014), c.lineOfId);
        ASSERT_NE(IdentityOfLine(read.table, c.lineOfId), nullptr);
        EXPECT_EQ(IdentityOfLine(read.table, c.lineOfId)->fideId, 1503014u);
        for (int line : c.withoutId)
            EXPECT_EQ(IdentityOfLine(read.table, line), nullptr) << line;
        // Every line of the ID is in the table, as without the comments.
        EXPECT_EQ(read.table.lines.size(),
                  static_cast<size_t>(std::count(c.bytes.begin(), c.bytes.end(), '\n')));
    }
}

TEST(RepeatedFideId, MattersOnlyToIdentityComments) {
    // The same names and ratings twice, with no identity: nothing to report.
    const RatingRead read = ReadRatingBytes("Carlsen, Magnus 2833 ; 1503014\r\n"
                                            "Carlsen, Magnus 2833 ; 1503014\r\n");
    EXPECT_EQ(read.console, "");
    EXPECT_EQ(read.table.lines.size(), 2u);
    EXPECT_FALSE(HasIdentities(read.table));
}

} // namespace
