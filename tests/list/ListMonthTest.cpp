// The month of the list: told by the rating column's header, FIDE's file
// name, the date of the list's file in its zip archive (FIDE's combined
// download names no month), a rating file's month line, or --month, which
// overrides all of them. The month line names it and the summary says what
// told it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListTestSupport.h"
#include "RunProgram.h"
#include "TextLines.h"

TEST(ListMonth, TheSummarySaysWhatToldTheMonthAndTheMonthLineNamesIt) {
    struct Case {
        std::vector<std::string> args;
        std::string shown; // the list as the summary names it
        int records;
        std::string monthLine; // empty: none
        std::string told;
    };
    const std::string zip = ListFixture("players_list.zip");
    const std::string header = ListFixture("standard_rating_list.zip");
    const Case cases[] = {
        {{zip},
         zip + ":players_list_foa.txt",
         46,
         ";fide-list 2025-02",
         "month 2025-02 from the date of players_list_foa.txt in the archive"},
        {{header},
         header + ":standard_rating_list.txt",
         40,
         ";fide-list 2025-02",
         "month 2025-02 from the list's header"},
        {{"mar24frl.txt"},
         "mar24frl.txt",
         46,
         ";fide-list 2024-03",
         "month 2024-03 from the file name"},
        {{"--month", "2024-11", zip},
         zip + ":players_list_foa.txt",
         46,
         ";fide-list 2024-11",
         "month 2024-11 from --month"},
        {{"Made.txt"},
         "Made.txt",
         40,
         ";fide-list 2025-02",
         "month 2025-02 from the rating file's month line"},
        {{"plain.txt"},
         "plain.txt",
         46,
         "",
         "the list's month is unknown (--month YYYY-MM names it)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        TempFolder folder;
        const std::string combined = ReadFixture("list/players_list_foa.txt");
        folder.Write("mar24frl.txt", combined);
        folder.Write("plain.txt", combined);
        const ListRunOutcome made = RunListBinary(folder.path, {"-o", "Made.txt", zip});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const std::string madeBytes = folder.Read("Made.txt");
        std::vector<std::string> args = {"-o", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ListRunOutcome run = RunListBinary(folder.path, args);
        EXPECT_EQ(run.exitCode, 0);
        std::vector<std::string> lines;
        ASSERT_TRUE(SplitCrLf(run.out, lines));
        ASSERT_GT(lines.size(), 2u);
        EXPECT_EQ(lines[1].rfind(";fide-list", 0) == 0 ? lines[1] : "", c.monthLine);
        EXPECT_EQ(run.err, "cadmelon-list: standard output: " +
                               std::to_string(lines.size() - 1 - !c.monthLine.empty()) +
                               " lines written from " + std::to_string(c.records) + " records of " +
                               c.shown + "; " + c.told + "\n");
        // What was read is as it was.
        EXPECT_EQ(folder.Read("mar24frl.txt"), combined);
        EXPECT_EQ(folder.Read("plain.txt"), combined);
        EXPECT_EQ(folder.Read("Made.txt"), madeBytes);
    }
}
