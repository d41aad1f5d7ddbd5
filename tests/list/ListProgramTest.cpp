// Runs of build/cadmelon-list: the command line and its exit codes, the
// written file, the output that may not replace an input, and the main
// program run on the file written.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "ListTestSupport.h"
#include "RunProgram.h"
#include "TextLines.h"

namespace {

const std::string FideData = CADMELON_FIDE_DATA;

// Two names are spelled unlike the list on purpose: "Christiansen, Johan Sebastien" stands there
// as "Christiansen, Johan-Sebastian", and "Tari Aryan" lacks its comma. The games carry no Elo
// tags, so a rating found in the main program's output must come from the rating file.
const std::string TwoGames = "[Event \"Test\"]\r\n[Site \"Oslo\"]\r\n[Date \"2025.02.01\"]\r\n"
                             "[White \"Carlsen, Magnus\"]\r\n"
                             "[Black \"Christiansen, Johan Sebastien\"]\r\n[Result \"1-0\"]\r\n"
                             "\r\n1. e4 e5 1-0\r\n\r\n"
                             "[Event \"Test\"]\r\n[Site \"Oslo\"]\r\n[Date \"2025.02.02\"]\r\n"
                             "[White \"Tari Aryan\"]\r\n[Black \"Carlsen, Magnus\"]\r\n"
                             "[Result \"0-1\"]\r\n\r\n1. d4 d5 0-1\r\n";

// The summary, which ends by telling where the list's month came from.
std::string Written(const std::string& output, size_t lines, size_t records,
                    const std::string& list, const std::string& month) {
    return "cadmelon-list: " + output + ": " + std::to_string(lines) + " lines written from " +
           std::to_string(records) + " records of " + list + "; " + month + "\n";
}

} // namespace

TEST(ListProgram, HelpAndVersion) {
    TempFolder folder;
    ListRunOutcome version = RunListBinary(folder.path, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "cadmelon-list 3.5\n");
    EXPECT_EQ(version.err, "");
    ListRunOutcome help = RunListBinary(folder.path, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: cadmelon-list [OPTIONS] LIST [LIST...]\n", 0), 0u);
    EXPECT_NE(help.out.find("--games FILE"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

TEST(ListProgram, BadUsageEndsWithTwo) {
    TempFolder folder;
    const std::string list = ListFixture("players_list_foa.txt");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{}, "no LIST given"},
        {{list, list}, "LIST " + list + " given twice"},
        {{"--month", "2025-13", list}, "--month: \"2025-13\" is not a month such as 2025-02"},
        {{"--month", "2025-01", list, ListFixture("standard_rating_list.txt")},
         "--month names the month of one LIST: the lists of a history name their own"},
        {{"--kind", "bullet", list}, "--kind: \"bullet\" is not standard, rapid or blitz"},
        {{"--limit", "16001", list}, "--limit: \"16001\" is not a number from 1 to 16000"},
        {{"--limit=0", list}, "--limit: \"0\" is not a number from 1 to 16000"},
        {{"--min", "2x", list}, "--min: \"2x\" is not a rating"},
        {{"--min", "2500", "--max", "2000", list}, "--min 2500 is above --max 2000"},
        {{"--fed", "NOR,,SWE", list},
         "--fed: \"NOR,,SWE\" is not a list of federations such as NOR,SWE"},
        {{"--colour", list}, "unknown option --colour"},
        {{list, "-o"}, "option -o needs a value"},
        {{"--fed", "NOR", ListFixture("odd_rating_file.txt")},
         ListFixture("odd_rating_file.txt") + ": a rating file has no federations or flags: --fed "
                                              "and --active cannot be used on it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ListRunOutcome run = RunListBinary(folder.path, c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), "cadmelon-list: " + c.message + "\n");
        EXPECT_FALSE(folder.Exists("RateAll.txt"));
    }
}

TEST(ListProgram, WritesTheRatingFileAtomicallyWithItsComment) {
    TempFolder folder;
    // Options after LIST, shortened long options, "=" values.
    ListRunOutcome run =
        RunListBinary(folder.path, {FideData + "/players_list.zip", "--fe=nor", "--act", "--min",
                                    "2400", "--limit", "5", "-o", "Top.txt"});
    EXPECT_EQ(run.exitCode, 0);
    // Standard error is no terminal here: no progress, only the result.
    EXPECT_EQ(run.err,
              Written("Top.txt", 5, 2231, FideData + "/players_list.zip:players_list_foa.txt",
                      "month 2025-02 from the date of players_list_foa.txt in the archive"));
    std::vector<std::string> lines;
    ASSERT_TRUE(SplitCrLf(folder.Read("Top.txt"), lines));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "; cadmelon-list 3.5: players_list.zip:players_list_foa.txt (FIDE "
                        "combined text list), standard ratings; 2231 records, 0 bad, 516 "
                        "unrated, 0 outside 1000..3000, 1690 filtered out, 25 kept, 5 written; "
                        "--fed NOR --min 2400 --active --limit 5");
    // The combined list names no month: the date of its file in the archive
    // tells it. Each line tells who the player is.
    EXPECT_EQ(lines[1], ";fide-list 2025-02");
    EXPECT_EQ(lines[2], "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990");
    EXPECT_EQ(lines[3], "Christiansen, Johan-Sebastian 2658 ;fide 1512668 NOR GM 1998");
    // No temporary file is left beside it.
    EXPECT_FALSE(folder.Exists(".stderr.cadmelon-"));

    ListRunOutcome month = RunListBinary(folder.path, {FideData + "/standard_rating_list.zip"});
    EXPECT_EQ(month.exitCode, 0);
    ASSERT_TRUE(SplitCrLf(folder.Read("RateAll.txt"), lines));
    EXPECT_EQ(lines[0].substr(0, lines[0].find(';', 2)),
              "; cadmelon-list 3.5: standard_rating_list.zip:standard_rating_list.txt (FIDE text "
              "list of one kind, month FEB25), standard ratings");
    // The comment, the month line and the 1715 players.
    EXPECT_EQ(lines[1], ";fide-list 2025-02");
    EXPECT_EQ(lines.size(), 1717u);
}

TEST(ListProgram, UnreadableInputsAndUnwritableOutputsEndWithOne) {
    TempFolder folder;
    // A valid rating file that serves three ways below: as the old output that must survive, as
    // the list and as a game file.
    folder.Write("RateAll.txt", "Kept, Old 2000\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The fourth case gives no -o: the default output is then the list itself. The fifth spells
    // the same file as "./RateAll.txt", so comparing the two names as text would not be enough to
    // notice it.
    const Case cases[] = {
        {{"missing.txt"}, "missing.txt: No such file or directory"},
        {{ListFixture("not_well_formed.xml")},
         ListFixture("not_well_formed.xml") + ":4: not well-formed XML (mismatched tag)"},
        {{ListFixture("damaged.zip")},
         ListFixture("damaged.zip") + ":players_list_foa.txt: the archive is damaged or cut short"},
        {{"RateAll.txt"}, "RateAll.txt: is the list being read; choose another -o"},
        {{"RateAll.txt", "-o", "./RateAll.txt"},
         "./RateAll.txt: is the list being read; choose another -o"},
        {{ListFixture("players_list_foa.txt"), "-o", "no/such/folder.txt"},
         "no/such/folder.txt: No such file or directory"},
        {{ListFixture("players_list_foa.txt"), "--games", "RateAll.txt", "-o", "RateAll.txt"},
         "RateAll.txt: is a game file being read; choose another -o"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ListRunOutcome run = RunListBinary(folder.path, c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "cadmelon-list: " + c.message + "\n");
        EXPECT_EQ(folder.Read("RateAll.txt"), "Kept, Old 2000\r\n");
    }
    // A link to the list is the list.
    ASSERT_EQ(symlink(ListFixture("players_list_foa.txt").c_str(), folder.File("link.txt").c_str()),
              0);
    ListRunOutcome linked =
        RunListBinary(folder.path, {ListFixture("players_list_foa.txt"), "-o", "link.txt"});
    EXPECT_EQ(linked.exitCode, 1);
    // lstat looks at the link itself, where stat would follow it to the list. If the output had
    // been renamed over link.txt, a regular file would now stand in its place.
    struct stat info;
    ASSERT_EQ(lstat(folder.File("link.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST(ListProgram, BadRecordsAreReportedAndTheRestWritten) {
    TempFolder folder;
    ListRunOutcome run = RunListBinary(folder.path, {ListFixture("bad_records_foa.txt")});
    EXPECT_EQ(run.exitCode, 0);
    const std::string path = ListFixture("bad_records_foa.txt");
    EXPECT_EQ(run.err, "cadmelon-list: " + path + ":3: line too short\n" +
                           "cadmelon-list: " + path + ":4: rating \"22x0\" is not a number\n" +
                           "cadmelon-list: " + path + ":5: empty name\n" +
                           "cadmelon-list: " + path + ":7: empty name \"(NN)\"\n" +
                           Written("RateAll.txt", 2, 6, path,
                                   "the list's month is unknown (--month YYYY-MM names it)"));
}

// Checks the two programs against each other: the file cadmelon-list writes under its default name
// is the one the main program then reads its ratings from.
TEST(ListProgram, TheMainProgramRunsOnTheWrittenFile) {
    TempFolder folder;
    ListRunOutcome list = RunListBinary(
        folder.path, {"--fed", "NOR", "--limit", "300", FideData + "/players_list_xml.zip"});
    // Without the rating file the rest would prove nothing, so the test stops here.
    ASSERT_EQ(list.exitCode, 0);
    folder.Write("Trial.txt", TwoGames);
    RunOutcome run = RunCadmelon(folder, "\n\n\n\n\n\n");
    EXPECT_EQ(run.exitCode, 0);
    // Not a single report between reading and the count.
    EXPECT_NE(run.transcript.find("\n Reading ratings...\n\n 300 rated players read\n\n"),
              std::string::npos)
        << run.transcript;
    std::string games = folder.Read("TrialOut.txt");
    // "Tari Aryan" must come out with the comma of the list, and the ratings 2833 and 2621 must
    // have been added to games that had none.
    for (const char* tag : {"[WhiteElo \"2833\"]", "[White \"Tari, Aryan\"]", "[WhiteElo \"2621\"]",
                            "[Black \"Carlsen, Magnus\"]"})
        EXPECT_NE(games.find(tag), std::string::npos) << tag;
}

TEST(ListProgram, NarrowedFileDecidesTheGamesAsTheWholeList) {
    // Against the whole list and against the file narrowed to the games,
    // the main program shows the same game lines.
    std::string transcripts[2];
    for (int narrowed = 0; narrowed < 2; ++narrowed) {
        // A new folder for each round, so that the second run cannot find the rating file or the
        // games written by the first.
        TempFolder folder;
        folder.Write("Trial.txt", TwoGames);
        std::vector<std::string> args = {"--fed", "NOR", FideData + "/players_list.zip"};
        if (narrowed == 1) {
            args.push_back("--games");
            args.push_back("Trial.txt");
        }
        ListRunOutcome list = RunListBinary(folder.path, args);
        ASSERT_EQ(list.exitCode, 0) << list.err;
        RunOutcome run = RunCadmelon(folder, "\n\n\n\n\n\n");
        EXPECT_EQ(run.exitCode, 0);
        size_t from = run.transcript.find("Press Enter to continue... ");
        ASSERT_NE(from, std::string::npos);
        // Only the part from the prompt up to the count of games is compared. What comes before it
        // may differ between the rounds, since the narrowed file can hold fewer players.
        transcripts[narrowed] =
            run.transcript.substr(from, run.transcript.find(" games written") - from);
    }
    // Two runs that both matched nobody would also be equal, so the next check asks for a line
    // with both names and ratings resolved.
    EXPECT_EQ(transcripts[0], transcripts[1]);
    EXPECT_NE(transcripts[1].find("*Tari, Aryan           2621>Carlsen, Magnus      2833"),
              std::string::npos);
}

TEST(ListProgram, AListOfOneKindIsWrittenWithItsOwnRatings) {
    TempFolder folder;
    ListRunOutcome run =
        RunListBinary(folder.path, {"--kind", "rapid", ListFixture("standard_rating_list.zip")});
    EXPECT_EQ(run.exitCode, 0);
    const std::string shown = ListFixture("standard_rating_list.zip") + ":standard_rating_list.txt";
    std::string expected = "cadmelon-list: ";
    expected += shown;
    expected += ": a list of standard ratings only; its ratings are written\n";
    expected += Written("RateAll.txt", 40, 40, shown, "month 2025-02 from the list's header");
    EXPECT_EQ(run.err, expected);
    std::vector<std::string> lines;
    ASSERT_TRUE(SplitCrLf(folder.Read("RateAll.txt"), lines));
    EXPECT_NE(lines[0].find("month FEB25), standard ratings;"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], ";fide-list 2025-02");
    EXPECT_EQ(lines[2], "Agdestein, Simen 2573 ;fide 1500015 NOR GM 1967");
}
