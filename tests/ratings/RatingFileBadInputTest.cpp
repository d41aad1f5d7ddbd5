// The rating file reader on files that are not rating lists at all: odd line
// ends and bytes, a huge line, far too many lines, random bytes. The reader
// reports what it must, keeps only good lines and the run goes on: the keys
// are built and names are resolved against what was kept.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "RatingBytes.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "matching/NameMatch.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

namespace {

struct Outcome {
    RatingTable table;
    RatingKeys keys;
    std::string console;
};

Outcome ReadAndKey(const std::string& bytes) {
    RatingRead read = ReadRatingBytes(bytes);
    Outcome outcome;
    outcome.table = std::move(read.table);
    ScriptedConsole sc;
    BuildRatingKeys(sc.con, outcome.table, outcome.keys);
    outcome.console = read.console + sc.Output();
    return outcome;
}

// Every kept line is squeezed, at most 255 bytes, free of comments and ends
// in a blank and a good rating.
void ExpectWellFormed(const RatingTable& table) {
    ASSERT_LE(table.lines.size(), static_cast<size_t>(MaxRatingLines));
    for (const std::string& line : table.lines) {
        SCOPED_TRACE(line);
        ASSERT_LE(line.size(), 255u);
        ASSERT_TRUE(IsSqueezed(line));
        ASSERT_EQ(line.find(';'), std::string::npos);
        ASSERT_GE(line.size(), 6u);
        const std::string rating = line.substr(line.size() - 4);
        ASSERT_EQ(line[line.size() - 5], ' ');
        ASSERT_TRUE(AllDigits(rating));
        const int value = TextToInt(rating);
        ASSERT_TRUE((value >= 1000 && value <= 3000) || value == 9999);
    }
}

// A few names resolved against the kept lines: results stay in bounds.
void ExpectResolvable(Outcome& outcome) {
    MatchResult match;
    match.RatingCount = static_cast<int16_t>(outcome.table.lines.size());
    match.MaxCandidates = DefaultMaxCandidates;
    for (std::string name : {"Smith, John", "Kasparov", "\x01\xff  x", "", "Aaaa Bbbb Cccc Dddd"}) {
        NameKey(name);
        ResolveName(match, name, outcome.table, outcome.keys);
        ASSERT_GE(match.Certainty, 0);
        ASSERT_LE(match.Certainty, 10);
        ASSERT_LE(match.CandidateCount, DefaultMaxCandidates);
        for (int k = 1; k <= match.CandidateCount; ++k)
            ASSERT_FALSE(match.Candidates[static_cast<size_t>(k)].empty());
    }
}

TEST(ReadRatingFileBadInput, KeepsNulBytesAsPartOfTheText) {
    Outcome outcome = ReadAndKey(ReadFixture("ratings/nul_bytes.txt"));
    EXPECT_EQ(outcome.table.lines,
              (std::vector<std::string>{std::string("Sm\0ith, John 2210", 17), "Brown, B 2100"}));
    const std::string nul(1, '\0');
    EXPECT_EQ(outcome.console, " Bad rating: \"22" + nul + "0\" from Line: Jones, A 22" + nul +
                                   "0\n Name? Rating? Bad line: " + nul + "\n");
    EXPECT_EQ(outcome.keys.keys[0], std::string("SM\0ITH JOHN", 11));
    ExpectResolvable(outcome);
}

TEST(ReadRatingFileBadInput, OddLineEndsAndTextEnds) {
    const struct {
        const char* fixture;
        std::vector<std::string> lines;
    } cases[] = {
        {"ratings/cr_only_lines.txt",
         {"Kasparov, Garry 2851", "Karpov, Anatoly 2700", "Tal, Mikhail 2650"}},
        {"ratings/ctrl_z_end.txt", {"Kasparov, Garry 2851", "Karpov, Anatoly 2700"}},
        {"ratings/only_comments.txt", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        Outcome outcome = ReadAndKey(ReadFixture(c.fixture));
        EXPECT_EQ(outcome.table.lines, c.lines);
        EXPECT_EQ(outcome.console, "");
        ExpectResolvable(outcome);
    }
}

TEST(ReadRatingFileBadInput, AHugeLineCountsOnlyWithItsFirst255Characters) {
    const std::string huge(100000, 'x');
    Outcome outcome = ReadAndKey(huge + " 2200\r\nSmith, John 2100\r\n" + huge + " 2000\r\n");
    EXPECT_EQ(outcome.table.lines, (std::vector<std::string>{"Smith, John 2100"}));
    // The first is one word of 255 characters; the last line is told nothing.
    EXPECT_EQ(outcome.console, " Name? Rating? Bad line: " + huge.substr(0, 255) + "\n");
    ExpectResolvable(outcome);
}

TEST(ReadRatingFileBadInput, TwentyThousandGoodLinesKeepTheFirst16000) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += "Player" + std::to_string(i) + ", Given " + std::to_string(3000 - i / 20) + "\n";
    Outcome outcome = ReadAndKey(bytes);
    ASSERT_EQ(outcome.table.lines.size(), static_cast<size_t>(MaxRatingLines));
    EXPECT_EQ(outcome.table.lines.back(), "Player15999, Given 2201");
    EXPECT_EQ(outcome.console, "");
    EXPECT_EQ(outcome.keys.keys.size(), static_cast<size_t>(MaxRatingLines));
    ExpectResolvable(outcome);

    MatchResult match;
    match.RatingCount = static_cast<int16_t>(outcome.table.lines.size());
    match.MaxCandidates = DefaultMaxCandidates;
    ResolveName(match, "Player15999 Given", outcome.table, outcome.keys);
    EXPECT_EQ(match.Certainty, 10);
    EXPECT_EQ(match.Candidates[1], "Player15999, Given 2201");
}

TEST(ReadRatingFileBadInput, RandomBytesLeaveOnlyWellFormedLines) {
    std::mt19937 random(1234);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::string bytes;
        const int size = 1 << (10 + 2 * round);
        for (int i = 0; i < size; ++i) {
            // Now and then something that looks like a rating line.
            if (random() % 40 == 0)
                bytes += "\nName " + std::to_string(1000 + random() % 2100) + "\n";
            else
                bytes += static_cast<char>(random() % 256);
            // A Ctrl-Z would end the text at once.
            if (bytes.back() == '\x1a')
                bytes.back() = '\x1b';
        }
        Outcome outcome = ReadAndKey(bytes);
        if (round >= 2) {
            EXPECT_FALSE(outcome.table.lines.empty());
        }
        ExpectWellFormed(outcome.table);
        ExpectResolvable(outcome);
    }
}

TEST(ReadRatingFileBadInput, EmptyFileLeavesAnEmptyTable) {
    Outcome outcome = ReadAndKey("");
    EXPECT_TRUE(outcome.table.lines.empty());
    EXPECT_TRUE(outcome.keys.keys.empty());
    EXPECT_EQ(outcome.console, "");
    ExpectResolvable(outcome);
}

} // namespace
