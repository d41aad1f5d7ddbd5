// The learning file: the lenient reader, the use-count adjustments, the
// sorts, the writer's line form and the end-of-run update that never loses
// the older entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LearningLists.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "matching/LearnedNames.h"
#include "ratings/LearnFile.h"
#include "settings/RunRec.h"

namespace {

// Loads bytes as the learning file of a fresh pair of lists.
LearnLists LoadBytes(const std::string& bytes) {
    // The temporary folder lives only inside this function, so the returned lists must not depend
    // on the file still being there. The console is local too: whatever the load prints is lost to
    // the caller, and tests that check output call LoadLearnList themselves.
    TempFolder folder;
    folder.Write("RateAll.lrn", bytes);
    ScriptedConsole sc;
    LearnLists lists;
    LoadLearnList(sc.con, LearnRec(folder.File("RateAll.lrn")), lists);
    return lists;
}

// Slots are numbered from 1 in the tests, as in the sort ranges, while the container counts from
// 0. i must lie between 1 and the number of slots, because i = 0 would turn into a huge index. The
// reference is good only as long as the lists it came from.
const LearnEntry& Slot(const LearnLists& lists, int i) {
    return lists.loaded.slots[static_cast<size_t>(i - 1)];
}

// The number of entries the lists once stopped at; files are read past it.
constexpr int FormerLimit = 2000;

std::string NumberedLine(int i) {
    return std::to_string(i % 50) + " 5 [Player " + std::to_string(100000 + i) + "] [Player, " +
           std::to_string(i) + " 2000]\r\n";
}

} // namespace

// One input line and the single entry it must yield. For a rejected line only the first two fields
// count, and the rest are fillers.
struct ReaderCase {
    const char* line;
    bool accepted;
    const char* variant;
    const char* target;
    // The count after the reader's adjustments, not the number on the line.
    double useCount;
    // A line without a second number gets 0; otherwise 0 to 10 is accepted.
    int level;
};

// Each line is loaded as a file of its own, so one case cannot sort, halve or displace the entry
// of another.
TEST(LoadLearnList, AcceptsAndRejectsLinesByTheReadersTests) {
    // An empty target takes 0.2 off the count, so 3 becomes 2.8. A variant of one word loses its
    // count and gets -0.1, or -0.3 with an empty target as well. 70000 passes 300 and is halved
    // less 0.01, to 34999.99. Numbers that cannot be read count as 0, and a dollar sign starts a
    // hexadecimal one, so $A is 10. An entry runs from the first opening bracket to the next
    // closing one, which is why a second opening bracket inside stays part of the name. The levels
    // 65541 and -65531 would both become 5 if cut to 16 bits, so the range must be tested on the
    // full number.
    const ReaderCase cases[] = {
        {"12 9 [Smith J] [Smith, John 2200]", true, "Smith J", "Smith, John 2200", 12, 9},
        {"3 2 [Doe John] []", true, "Doe John", "", 2.8, 2},
        {"2 5 [Smith J] []", true, "Smith J", "", 1.8, 5},
        {"4 3 [Kasparov] [Kasparov, Garry 2851]", true, "Kasparov", "Kasparov, Garry 2851", -0.1,
         3},
        {"4 3 [Kasparov] []", true, "Kasparov", "", -0.3, 3},
        {"7 [Smith J] [Smith, John 2200]", true, "Smith J", "Smith, John 2200", 7, 0},
        {"x 5 [Smith J] [y]", true, "Smith J", "y", 0, 5},
        {"$A 5 [Smith J] [y]", true, "Smith J", "y", 10, 5},
        {"0 10 [Smith J] [y]", true, "Smith J", "y", 0, 10},
        {"  1\t 5   [Smith J]\t[  Smith,   John   2200  ]  ", true, "Smith J", "Smith, John 2200",
         1, 5},
        {"1 5 [Smith J] [x] trailing words [z]", true, "Smith J", "x", 1, 5},
        {"1 5 junk[Smith J]junk[x]junk", true, "Smith J", "x", 1, 5},
        {"1 5 [Smith [J] [x]", true, "Smith [J", "x", 1, 5},
        {"1 5 [Smith J] [x [y] z]", true, "Smith J", "x [y", 1, 5},
        {"1 5 [Smith, J] [Smith, John 2200]", true, "Smith, J", "Smith, John 2200", 1, 5},
        {"70000 5 [Smith J] [y]", true, "Smith J", "y", 34999.99, 5},
        {"[Smith J] [Smith, John 2200]", false, "", "", 0, 0},
        {"   [Smith J] [Smith, John 2200]", false, "", "", 0, 0},
        {"-1 5 [Smith J] [y]", false, "", "", 0, 0},
        {"1 -1 [Smith J] [y]", false, "", "", 0, 0},
        {"1 11 [Smith J] [y]", false, "", "", 0, 0},
        {"1 65541 [Smith J] [y]", false, "", "", 0, 0},
        {"1 -65531 [Smith J] [y]", false, "", "", 0, 0},
        {"0 5 [ Smith] [x]", false, "", "", 0, 0},
        {"0 5 [Smith ] [x]", false, "", "", 0, 0},
        {"0 5 [] [x]", false, "", "", 0, 0},
        {"1 5 [Smith J]", false, "", "", 0, 0},
        {"1 5 [Smith J] [x", false, "", "", 0, 0},
        {"1 5 [Smith J [x]", false, "", "", 0, 0},
        {"1 5 Smith J] [x]", false, "", "", 0, 0},
        {"1 5 ]Smith J[ ]x[", false, "", "", 0, 0},
        {"1 5 ][][", false, "", "", 0, 0},
        {"1 5 Smith J x", false, "", "", 0, 0},
        {"", false, "", "", 0, 0},
        {"   \t  ", false, "", "", 0, 0},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.line);
        LearnLists lists = LoadBytes(std::string(c.line) + "\r\n");
        // This has to stop the test on a mismatch, since Slot would otherwise read an entry that
        // does not exist.
        ASSERT_EQ(lists.loadedPresent, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(lists.loadedCount, 0);
            continue;
        }
        ASSERT_EQ(lists.loadedCount, 1);
        const LearnEntry& e = Slot(lists, 1);
        EXPECT_EQ(e.Variant, c.variant);
        EXPECT_EQ(e.Target, c.target);
        // The adjusted counts are decimal fractions such as 2.8, which binary floating point holds
        // only approximately, so they are compared with a tolerance.
        EXPECT_NEAR(e.UseCount, c.useCount, 1e-9);
        EXPECT_EQ(e.Level, c.level);
        EXPECT_EQ(e.Seq, 1);
        EXPECT_EQ(lists.loaded.slots.size(), 1u);
    }
}

TEST(LoadLearnList, GivesNoListForMissingEmptyOrInvalidFiles) {
    ScriptedConsole sc;
    LearnLists missing;
    // A missing file gives 0, not LearnFileDamaged: a first run without a learning file is a
    // normal case.
    EXPECT_EQ(LoadLearnList(sc.con, LearnRec("/nonexistent-folder/RateAll.lrn"), missing), 0);
    EXPECT_FALSE(missing.loadedPresent);
    EXPECT_TRUE(missing.loaded.slots.empty());

    // The last literal is split after the Ctrl-Z because a hex escape takes in all hex digits that
    // follow, and the 1 of the entry would otherwise become part of it. That entry is well formed,
    // yet must not be loaded, as it stands behind the Ctrl-Z.
    for (const char* bytes : {"", "\r\n\r\n", "[a] [b]\r\nnothing here\r\n",
                              "\x1a"
                              "1 5 [A B] [c]"}) {
        SCOPED_TRACE(bytes);
        LearnLists lists = LoadBytes(bytes);
        EXPECT_FALSE(lists.loadedPresent);
        EXPECT_EQ(lists.loadedCount, 0);
        EXPECT_TRUE(lists.loaded.slots.empty());
    }
    // This console served only the load of the missing file, which must pass without a message.
    EXPECT_EQ(sc.Output(), "");
}

TEST(LoadLearnList, LeavesAnExistingLoadedListAlone) {
    TempFolder folder;
    folder.Write("RateAll.lrn", "1 5 [A B] [c]\r\n");
    ScriptedConsole sc;
    LearnLists lists;
    // The flag alone marks the list as loaded. The count is left at 0 although the file holds one
    // valid entry, so a load that went ahead would show up as a count of 1.
    lists.loadedPresent = true;
    lists.loadedCount = 0;
    LoadLearnList(sc.con, LearnRec(folder.File("RateAll.lrn")), lists);
    EXPECT_EQ(lists.loadedCount, 0);
    EXPECT_TRUE(lists.loaded.slots.empty());
}

TEST(LoadLearnList, ReadsEveryLineEndAndAFinalCtrlZ) {
    const struct {
        const char* fixture;
        int count;
    } cases[] = {{"cr_only_lines.lrn", 3},
                 {"lf_only_lines.lrn", 3},
                 {"ctrl_z_last_byte.lrn", 2},
                 {"no_final_line_end.lrn", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        LearnLists lists = LoadBytes(ReadFixture(std::string("learn/") + c.fixture));
        ASSERT_TRUE(lists.loadedPresent);
        EXPECT_EQ(lists.loadedCount, c.count);
        EXPECT_EQ(Slot(lists, 1).Variant, "Doe John");
        // The entries are sorted by name, so the second slot depends on the fixture: with three
        // entries Lee K comes between Doe John and Smith J, with two Smith J moves up.
        EXPECT_EQ(Slot(lists, 2).Variant, c.count == 3 ? "Lee K" : "Smith J");
    }
}

// A file that the reader cannot read to its end is no shorter file: it is
// refused, and says what is wrong, so that no rewrite is made from its part.
TEST(LoadLearnList, RefusesADamagedFileAndSaysWhatIsWrong) {
    const struct {
        const char* fixture;
        const char* damage;
    } cases[] = {
        {"ctrl_z_before_end.lrn", "a Ctrl-Z on line 3 ends its text before the end of the file"},
        {"zero_byte_inside.lrn", "a zero byte on line 2"},
        {"zero_filled_tail.lrn", "a zero byte on line 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string bytes = ReadFixture(std::string("learn/") + c.fixture);
        TempFolder folder;
        folder.Write("RateAll.lrn", bytes);
        ScriptedConsole sc;
        LearnLists lists;
        // Damage has its own result, distinct from the 0 of a missing file, so a caller can tell
        // that there are older entries on disk which it does not have in memory.
        EXPECT_EQ(LoadLearnList(sc.con, LearnRec(folder.File("RateAll.lrn")), lists),
                  LearnFileDamaged);
        EXPECT_EQ(lists.loadDamage, c.damage);
        EXPECT_FALSE(lists.loadedPresent);
        EXPECT_EQ(lists.loadedCount, 0);
        EXPECT_TRUE(lists.loaded.slots.empty());
        // The load must leave the damaged file byte for byte as it is, since it may be the only
        // copy of the entries.
        EXPECT_TRUE(folder.Read("RateAll.lrn") == bytes);
        // The load itself prints nothing and only leaves the reason in loadDamage. The output
        // checked below comes entirely from this call, which puts that reason behind the file
        // name.
        ReportLearnFileNotRead(sc.con, "RateAll.lrn", LearnFileDamaged, lists.loadDamage);
        EXPECT_EQ(sc.Output(),
                  std::string("\a could not read RateAll.lrn - damaged: ") + c.damage + "\n");
    }
}

// A few entries and then zero bytes up to far beyond what the entries of a
// learning file can take: refused by its size, before a byte is read.
TEST(LoadLearnList, RefusesAFileBeyondItsCapacityWithoutReadingIt) {
    // The limit is 500000 entries of at most 257 bytes, that is 255 bytes of line plus CR and LF,
    // which makes 128500000. The first size is one byte past it and the second is 1 GiB.
    for (const off_t size : {static_cast<off_t>(MaxLearnFileBytes) + 1, off_t{1} << 30}) {
        SCOPED_TRACE(size);
        TempFolder folder;
        const std::string name = folder.File("RateAll.lrn");
        folder.Write("RateAll.lrn", ReadFixture("learn/written_by_program.lrn"));
        ASSERT_EQ(truncate(name.c_str(), size), 0); // sparse: takes no room on disk
        // ru_maxrss is the peak memory of the whole process, in kilobytes on Linux, so the
        // difference is how far the load pushed that peak up. Reading the content into memory
        // would need more than 120000 kilobytes, well over the 65536 allowed below.
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        ScriptedConsole sc;
        LearnLists lists;
        EXPECT_EQ(LoadLearnList(sc.con, LearnRec(name), lists), LearnFileDamaged);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024) << "kilobytes grown";
        EXPECT_EQ(lists.loadDamage,
                  "more than the 128500000 bytes that its 500000 entries can take");
        EXPECT_FALSE(lists.loadedPresent);
        // A refused file keeps its size, so the load neither shortens nor rewrites it.
        EXPECT_EQ(std::filesystem::file_size(name), static_cast<uintmax_t>(size));
    }
}

TEST(LoadLearnList, RefusesMoreEntriesThanItsCapacity) {
    // The number makes every variant different, so no entry is dropped as a duplicate and the
    // count reaches the capacity exactly.
    std::string full;
    for (size_t i = 1; i <= MaxLearnEntries; ++i)
        full += "1 5 [P" + std::to_string(i) + " Q] [x]\r\n";
    LearnLists fits = LoadBytes(full);
    EXPECT_EQ(fits.loadedCount, static_cast<int>(MaxLearnEntries));
    EXPECT_EQ(fits.loadDamage, "");

    // One entry too many refuses the whole file instead of cutting the list at 500000. A shortened
    // list would look complete, and the next rewrite would lose the entry that was left out.
    LearnLists over = LoadBytes(full + "1 5 [One More] [x]\r\n");
    EXPECT_FALSE(over.loadedPresent);
    EXPECT_TRUE(over.loaded.slots.empty());
    EXPECT_EQ(over.loadDamage, "more than the 500000 entries that a learning file holds");
}

TEST(LoadLearnList, SortsByNameAndKeepsTheEarliestLineOfEachVariant) {
    // Seq records the position in the file before sorting. It decides which of several equal
    // variants stays: Smith J keeps the entry with Seq 1, Adams B the one with Seq 2.
    LearnLists lists = LoadBytes(ReadFixture("learn/duplicate_variants.lrn"));
    ASSERT_TRUE(lists.loadedPresent);
    ASSERT_EQ(lists.loadedCount, 3);
    EXPECT_EQ(Slot(lists, 1).Variant, "Adams B");
    EXPECT_EQ(Slot(lists, 1).Target, "Adams, Bob 1950");
    EXPECT_EQ(Slot(lists, 1).Seq, 2);
    EXPECT_EQ(Slot(lists, 2).Variant, "Cole P");
    EXPECT_EQ(Slot(lists, 2).Seq, 5);
    EXPECT_EQ(Slot(lists, 3).Variant, "Smith J");
    EXPECT_EQ(Slot(lists, 3).Target, "Smith, John 2200");
    EXPECT_EQ(Slot(lists, 3).UseCount, 2);
    EXPECT_EQ(Slot(lists, 3).Seq, 1);
    // Dropping duplicates empties their slots and moves them behind the entries that stay, but
    // does not shrink the container. loadedCount, not the number of slots, tells how many entries
    // are valid.
    for (int i = 4; i <= 5; ++i)
        EXPECT_TRUE(Slot(lists, i).Variant.empty()) << i;
}

TEST(LoadLearnList, SortsVariantsInByteOrder) {
    // Bytes must compare as unsigned values: capitals come before small letters, a name comes
    // before its own extension, and a name starting with the byte C3 sorts after all ASCII ones. A
    // signed comparison would put that one first.
    LearnLists lists = LoadBytes("1 1 [b a] [x]\r\n1 1 [B a] [x]\r\n1 1 [\xc3\x9c z] [x]\r\n"
                                 "1 1 [a b] [x]\r\n1 1 [B] [x]\r\n");
    ASSERT_EQ(lists.loadedCount, 5);
    const char* expected[] = {"B", "B a", "a b", "b a", "\xc3\x9c z"};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(Slot(lists, i).Variant, expected[i - 1]) << i;
}

TEST(LoadLearnList, HalvesEveryCountWhenAnyLinePasses300) {
    LearnLists worked = LoadBytes("301 5 [Smith J] [Smith, John 2200]\r\n");
    // Halving also takes off 0.01: 301 / 2 - 0.01 = 150.49.
    EXPECT_NEAR(Slot(worked, 1).UseCount, 150.49, 1e-9);
    EXPECT_EQ(FormatLearnLine(Slot(worked, 1)), "150 5 [Smith J] [Smith, John 2200]");

    // The marking line is rejected for its level, yet it halves the others.
    LearnLists lists = LoadBytes("400 11 [Bad L] [x]\r\n10 5 [Cole P] [y]\r\n"
                                 "2 5 [Doe J] []\r\n4 3 [Kasparov] [k]\r\n");
    ASSERT_EQ(lists.loadedCount, 3);
    // Halving comes after the other adjustments. Doe J goes from 2 to 1.8 for its empty target and
    // then to 1.8 / 2 - 0.01 = 0.89, and Kasparov from -0.1 to -0.05 - 0.01 = -0.06.
    EXPECT_NEAR(Slot(lists, 1).UseCount, 4.99, 1e-9);  // Cole P
    EXPECT_NEAR(Slot(lists, 2).UseCount, 0.89, 1e-9);  // Doe J: 1.8 halved
    EXPECT_NEAR(Slot(lists, 3).UseCount, -0.06, 1e-9); // Kasparov: -0.1 halved

    // Exactly 300 does not pass the limit, so the count stays untouched and can be compared
    // without a tolerance.
    LearnLists exact = LoadBytes("300 5 [Smith J] [x]\r\n");
    EXPECT_EQ(Slot(exact, 1).UseCount, 300);
}

TEST(LoadLearnList, ReadsEveryEntryPastTheFormerLimit) {
    std::string full;
    for (int i = 1; i <= FormerLimit + 100; ++i)
        full += NumberedLine(i);
    LearnLists lists = LoadBytes(full);
    ASSERT_EQ(lists.loadedCount, FormerLimit + 100);
    // With no duplicates the container holds just the entries read, without spare slots at its
    // end.
    EXPECT_EQ(lists.loaded.slots.size(), static_cast<size_t>(FormerLimit + 100));
    EXPECT_EQ(Slot(lists, 1).Variant, "Player 100001");
    EXPECT_EQ(Slot(lists, FormerLimit + 100).Variant, "Player 102100");

    // An invalid line anywhere is skipped, and reading goes on after it.
    std::string withBadLine;
    // This adds 1999 valid lines. The bad line takes no slot, so the entry behind it becomes
    // number 2000.
    for (int i = 1; i < FormerLimit; ++i)
        withBadLine += NumberedLine(i);
    withBadLine += "not an entry\r\n" + NumberedLine(5000);
    LearnLists tried = LoadBytes(withBadLine);
    EXPECT_EQ(tried.loadedCount, FormerLimit);
    EXPECT_EQ(Slot(tried, FormerLimit).Variant, "Player 105000");
}

TEST(LoadLearnList, CountsEntriesNotLines) {
    // Blank and invalid lines take no slot of their own.
    std::string bytes;
    for (int i = 1; i <= FormerLimit; ++i)
        bytes += "\r\n  \r\n[bad] [line]\r\n" + NumberedLine(i);
    LearnLists lists = LoadBytes(bytes + "\r\n" + NumberedLine(FormerLimit + 1));
    EXPECT_EQ(lists.loadedCount, FormerLimit + 1);
    // Seq counts accepted entries, not lines. The names are already in byte order, so sorting
    // leaves them in file order and slot and Seq agree.
    for (int i = 1; i <= FormerLimit + 1; ++i)
        EXPECT_EQ(Slot(lists, i).Seq, i);
}

TEST(LoadLearnList, ReadsAtMost255BytesOfALine) {
    // The closing bracket of the first entry lies beyond byte 255.
    std::string longTarget(260, 'x');
    std::string bytes = "1 5 [Smith J] [" + longTarget + "]\r\n2 5 [Doe J] [Doe, Jim 2000]\r\n";
    // The 14 stands for the 13 characters up to and including the second opening bracket, plus the
    // closing one. With 241 characters of target the line is exactly 255 bytes long, and its CR
    // and LF do not count towards that limit.
    std::string fits = "3 5 [Lee K] [" + std::string(255 - 14, 'y') + "]\r\n";
    ASSERT_EQ(fits.size(), 257u);
    LearnLists lists = LoadBytes(bytes + fits);
    // The first line loses its closing bracket to the cut and is rejected. The two after it must
    // still be read from their own beginnings.
    ASSERT_EQ(lists.loadedCount, 2);
    EXPECT_EQ(Slot(lists, 1).Variant, "Doe J");
    EXPECT_EQ(Slot(lists, 2).Variant, "Lee K");
    EXPECT_EQ(Slot(lists, 2).Target.size(), 241u);
}

TEST(LoadLearnList, SurvivesRandomBytesAndHugeFiles) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 40; ++round) {
        std::string bytes(static_cast<size_t>(random() % 20000), '\0');
        for (char& ch : bytes) {
            // Mostly the characters the reader looks at, so that lines get far.
            const char pick[] = "[] 0123456789\r\n\tAb-,.\x1a\xff";
            // About a quarter of the bytes can have any value and the others come from the list
            // above. The subtraction keeps the terminating zero of that literal out of the choice.
            ch = random() % 4 == 0 ? static_cast<char>(random())
                                   : pick[random() % (sizeof pick - 1)];
        }
        // A zero byte, or a Ctrl-Z before the last byte, refuses the file;
        // without them the lines are read by their rules.
        const size_t ctrlZ = bytes.find('\x1a');
        if (bytes.find('\0') != std::string::npos || ctrlZ + 1 < bytes.size()) {
            EXPECT_FALSE(LoadBytes(bytes).loadedPresent);
        }
        // With both refusing bytes removed, what is left tests the line rules alone.
        std::erase_if(bytes, [](char ch) { return ch == '\0' || ch == '\x1a'; });
        LearnLists lists = LoadBytes(bytes);
        EXPECT_EQ(lists.loaded.slots.size(), static_cast<size_t>(lists.loadedCount));
        for (int i = 1; i <= lists.loadedCount; ++i) {
            const LearnEntry& e = Slot(lists, i);
            EXPECT_FALSE(e.Variant.empty());
            EXPECT_GE(e.Level, 0);
            EXPECT_LE(e.Level, 10);
            if (i > 1) {
                // Strictly less checks two rules at once: the list is sorted, and no variant
                // occurs twice.
                EXPECT_LT(Slot(lists, i - 1).Variant, e.Variant);
            }
        }
    }

    std::string many;
    // Of the numbers 0 to 99999, 33334 are divisible by 3 and give garbage, which leaves 66666
    // entries.
    for (int i = 0; i < 100000; ++i)
        many += (i % 3 == 0) ? "garbage ] [ line\r\n" : NumberedLine(i);
    LearnLists lists = LoadBytes(many);
    EXPECT_EQ(lists.loadedCount, 66666); // every line but the garbage
}

TEST(FormatLearnLine, RoundsHalfToEvenAndWritesNegativesAsZero) {
    // Halves go to the even neighbour, so 2.5 is written as 2 but 3.5 as 4. A negative count is
    // written as 0, even -0.6, which would round to -1; the reader rejects a line with a negative
    // count, so writing one would lose the entry. The largest value equals 2147483647 / 2 - 0.01,
    // the result of halving that count.
    const struct {
        double useCount;
        const char* line;
    } cases[] = {
        {7, "7 9 [Smith J] [Smith, John 2200]"},
        {0.9, "1 9 [Smith J] [Smith, John 2200]"},
        {150.49, "150 9 [Smith J] [Smith, John 2200]"},
        {1.8, "2 9 [Smith J] [Smith, John 2200]"},
        {2.5, "2 9 [Smith J] [Smith, John 2200]"},
        {3.5, "4 9 [Smith J] [Smith, John 2200]"},
        {0.5, "0 9 [Smith J] [Smith, John 2200]"},
        {-0.1, "0 9 [Smith J] [Smith, John 2200]"},
        {-0.6, "0 9 [Smith J] [Smith, John 2200]"},
        {1073741823.49, "1073741823 9 [Smith J] [Smith, John 2200]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The values go by position: Variant, Target, UseCount, Level, Seq. A change in the order
        // of the fields would break the entries built this way throughout these tests.
        LearnEntry e{"Smith J", "Smith, John 2200", c.useCount, 9, 0};
        EXPECT_EQ(FormatLearnLine(e), c.line);
    }
    LearnEntry rejected{"Doe John", "", 3, 2, 0};
    EXPECT_EQ(FormatLearnLine(rejected), "3 2 [Doe John] []");
}

// Names and targets from games and rating files may hold bytes that would
// end the line, or the text, when read back: they are left out.
TEST(FormatLearnLine, LeavesOutBytesThatWouldBreakItsLine) {
    // The bytes are dropped and not replaced by blanks. Only CR, LF, Ctrl-Z and zero are affected:
    // the last case keeps a byte 01 and a tab, which do not end a line or the text.
    const struct {
        const char* variant;
        const char* target;
        const char* line;
    } cases[] = {
        {"Smith J", "Smith,\x1a John 2200", "0 9 [Smith J] [Smith, John 2200]"},
        {"Smi\rth J", "Smith, John\r\n 2200", "0 9 [Smith J] [Smith, John 2200]"},
        {"Smith\n J", "\x1aSmith, John 2200\x1a", "0 9 [Smith J] [Smith, John 2200]"},
        {"Smith\x01 J", "Smith, John\t2200", "0 9 [Smith\x01 J] [Smith, John\t2200]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LearnEntry entry;
        entry.Variant = c.variant;
        entry.Target = c.target;
        entry.Level = 9;
        EXPECT_EQ(FormatLearnLine(entry), c.line);
    }
    LearnEntry zero;
    // The lengths are given because a string built from a plain literal would stop at its first
    // zero byte. The 18 below takes in the zero in the middle and the literal's own terminator, so
    // that target has two zero bytes to leave out.
    zero.Variant = std::string("Smith J\0", 8);
    zero.Target = std::string("Smith, \0John 2200", 18);
    EXPECT_EQ(FormatLearnLine(zero), "0 0 [Smith J] [Smith, John 2200]");
}

// The sort is not stable, and its exact result is pinned here. D comes before B although both have
// 3 and B stood first, and the four entries with 1 end up as C, H, A, F. Another sorting method
// could order the counts correctly and still fail, because it would change the order of ties in
// the written file.
TEST(SortLearnList, OrdersByUseLeavingTiesWhereTheSortPutsThem) {
    LearnList list;
    const struct {
        const char* name;
        double count;
    } entries[] = {{"A", 1}, {"B", 3}, {"C", 1}, {"D", 3}, {"E", 2}, {"F", 1}, {"G", 2}, {"H", 1}};
    for (const auto& e : entries)
        list.slots.push_back(LearnEntry{e.name, "", e.count, 0, 0});
    SortLearnList(list, 1, 8, LearnSortMode::ByUse);
    std::string order;
    for (const LearnEntry& e : list.slots)
        order += e.Variant;
    EXPECT_EQ(order, "DBEGCHAF");
}

TEST(SortLearnList, SortsOnlyTheGivenSlots) {
    LearnList list;
    for (const char* name : {"d", "c", "b", "a"})
        list.slots.push_back(LearnEntry{name, "", 0, 0, 0});
    // Both ends of the range are slot numbers from 1 and belong to it, so 2 and 3 mean the second
    // and third entry. The d and the a outside it would move if the whole list were sorted.
    SortLearnList(list, 2, 3, LearnSortMode::ByName);
    EXPECT_EQ(list.slots[0].Variant, "d");
    EXPECT_EQ(list.slots[1].Variant, "b");
    EXPECT_EQ(list.slots[2].Variant, "c");
    EXPECT_EQ(list.slots[3].Variant, "a");
}

// The function compares neighbours, so the list must already be sorted by name. The order within a
// run of equal names decides which entry survives.
TEST(DropDuplicateVariants, KeepsTheFirstOfEachRunAndEmptiesTheRest) {
    LearnList list;
    const char* names[] = {"a", "a", "a", "b", "c", "c", "d"};
    int16_t seq = 0;
    for (const char* name : names)
        list.slots.push_back(LearnEntry{name, "", 0, 0, ++seq});
    list.slots.push_back(LearnEntry{"beyond", "", 0, 0, 99});
    // The second argument limits the work to the first 7 slots, and the result is the number of
    // different names in them. The eighth entry must stay where it is.
    EXPECT_EQ(DropDuplicateVariants(list, 7), 4);
    const struct {
        const char* name;
        int seq;
    } expected[] = {{"a", 1}, {"b", 4}, {"c", 5}, {"d", 7}};
    // The survivors close up to the front and keep their Seq: a from place 1, b from 4, c from 5
    // and d from 7.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list.slots[i].Variant, expected[i].name);
        EXPECT_EQ(list.slots[i].Seq, expected[i].seq);
    }
    for (size_t i = 4; i < 7; ++i)
        EXPECT_TRUE(list.slots[i].Variant.empty()) << i;
    EXPECT_EQ(list.slots[7].Variant, "beyond");
    // A count of 0 is allowed and changes nothing.
    EXPECT_EQ(DropDuplicateVariants(list, 0), 0);
}

TEST(WriteLearnList, ReplaceWritesSlotsUpToTheFirstEmptyOneWithCrLf) {
    TempFolder folder;
    RunRec rec = LearnRec(folder.File("RateAll.lrn"));
    LearnList list;
    // Slot index 2 stays empty on purpose. Writing stops there, so the entry behind the gap must
    // not reach the file.
    list.slots.assign(8, LearnEntry{});
    list.slots[0] = LearnEntry{"Smith J", "Smith, John 2200", 12, 9, 0};
    list.slots[1] = LearnEntry{"Doe John", "", 2.8, 2, 0};
    list.slots[3] = LearnEntry{"Beyond Gap", "x", 1, 1, 0};
    LearnUpdate update;
    // The bool says whether the list is present. The last argument is the number of entries to
    // append, and is 0 in the Replace calls here.
    ASSERT_TRUE(WriteLearnList(rec, update, list, true, LearnWriteMode::Replace, 0));
    EXPECT_FALSE(folder.Exists("RateAll.lrn")); // nothing on disk before the commit
    ScriptedConsole sc;
    CommitLearnUpdate(sc.con, update);
    // The count 2.8 is written as 3, which the reader turns back into 2.8 because the target is
    // empty. Repeated runs therefore do not wear the count down.
    EXPECT_EQ(folder.Read("RateAll.lrn"),
              "12 9 [Smith J] [Smith, John 2200]\r\n3 2 [Doe John] []\r\n");
}

TEST(WriteLearnList, FailsForAnAbsentListOrAFileThatCannotBeOpened) {
    TempFolder folder;
    LearnList list;
    list.slots.assign(8, LearnEntry{});
    list.slots[0] = LearnEntry{"Smith J", "x", 1, 1, 0};
    // One update serves all the calls below, so a single one that wrongly started it would show in
    // the check of started.
    LearnUpdate update;
    EXPECT_FALSE(WriteLearnList(LearnRec(folder.File("RateAll.lrn")), update, list, false,
                                LearnWriteMode::Replace, 0));
    EXPECT_FALSE(WriteLearnList(LearnRec(folder.File("RateAll.lrn")), update, list, false,
                                LearnWriteMode::Append, 1));
    EXPECT_FALSE(WriteLearnList(LearnRec(folder.File("no/such/RateAll.lrn")), update, list, true,
                                LearnWriteMode::Replace, 0));
    // A folder under the name of the learning file exists but cannot be opened for writing, unlike
    // the case above, where the folder around the file is missing.
    std::filesystem::create_directory(folder.File("Folder.lrn"));
    EXPECT_FALSE(WriteLearnList(LearnRec(folder.File("Folder.lrn")), update, list, true,
                                LearnWriteMode::Replace, 0));
    EXPECT_FALSE(WriteLearnList(LearnRec(""), update, list, true, LearnWriteMode::Replace, 0));
    // Appending needs the file to exist, as a fresh open for appending does.
    EXPECT_FALSE(WriteLearnList(LearnRec(folder.File("RateAll.lrn")), update, list, true,
                                LearnWriteMode::Append, 1));
    EXPECT_FALSE(update.started);
    ScriptedConsole sc;
    // Committing an update that was not started must do nothing: no empty file appears and nothing
    // is printed.
    CommitLearnUpdate(sc.con, update);
    EXPECT_FALSE(folder.Exists("RateAll.lrn"));
    EXPECT_EQ(sc.Output(), "");
}

TEST(WriteLearnList, AppendOnItsOwnAddsToTheFileAsItStands) {
    TempFolder folder;
    folder.Write("RateAll.lrn", "1 1 [Old One] []\r\n");
    LearnList list;
    list.slots.push_back(LearnEntry{"Lee K", "Lee, Kim 2105", 1, 7, 1});
    list.slots.push_back(LearnEntry{"Cole P", "", 4, 6, 2});
    LearnUpdate update;
    ASSERT_TRUE(WriteLearnList(LearnRec(folder.File("RateAll.lrn")), update, list, true,
                               LearnWriteMode::Append, 2));
    ScriptedConsole sc;
    CommitLearnUpdate(sc.con, update);
    // Appending writes the slots from the last one given down to the first, so Cole P from slot 2
    // comes before Lee K from slot 1. The old content stays in front unchanged.
    EXPECT_EQ(folder.Read("RateAll.lrn"),
              "1 1 [Old One] []\r\n4 6 [Cole P] []\r\n1 7 [Lee K] [Lee, Kim 2105]\r\n");
}

TEST(WriteLearnList, WritesAFullListWhole) {
    TempFolder folder;
    LearnList list;
    // The list has no empty slot to mark its end, so writing has to stop after the last of the
    // 6000 entries.
    constexpr int Many = 3 * FormerLimit;
    for (int i = 1; i <= Many; ++i)
        list.slots.push_back(LearnEntry{"P " + std::to_string(i), "", 1, 1, 0});
    LearnUpdate update;
    ASSERT_TRUE(WriteLearnList(LearnRec(folder.File("RateAll.lrn")), update, list, true,
                               LearnWriteMode::Replace, 0));
    ScriptedConsole sc;
    CommitLearnUpdate(sc.con, update);
    std::string bytes = folder.Read("RateAll.lrn");
    size_t lines = 0;
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(Many));
    EXPECT_EQ(bytes.substr(0, 14), "1 1 [P 1] []\r\n");
    // The last line is three bytes longer than the first, 17 against 14, because 6000 has three
    // digits more than 1.
    EXPECT_EQ(bytes.substr(bytes.size() - 17), "1 1 [P 6000] []\r\n");
}

TEST(UpdateLearningFile, WritesLearnedNamesOnTopThenLoadedOnesByUse) {
    TempFolder folder;
    RunRec rec = LearnRec(folder.File("RateAll.lrn"));
    folder.Write("RateAll.lrn", "5 9 [Smith J] [Smith, John 2200]\r\n"
                                "4 3 [Kasparov] [Kasparov, Garry 2851]\r\n"
                                "2 5 [Doe J] []\r\n"
                                "1 5 [Smith, J] [Smith, John 2200]\r\n");
    ScriptedConsole sc;
    LearnLists lists;
    LoadLearnList(sc.con, rec, lists);
    ASSERT_EQ(lists.loadedCount, 4);
    std::string result;
    int16_t hasTarget = 0;
    int16_t level = 0;
    // The lookup ignores the comma and the full stop, so this one and the next both count for
    // Smith J, which rises from 5 to 7. The separate entry Smith, J keeps its 1. Kasparov goes
    // from -0.1 to 0.9.
    ASSERT_TRUE(FindLearned(lists, "Smith, J.", result, hasTarget, level));
    ASSERT_TRUE(FindLearned(lists, "Smith J", result, hasTarget, level));
    ASSERT_TRUE(FindLearned(lists, "Kasparov", result, hasTarget, level));
    AddLearned(lists, "Lee, K.", "Lee, Kim 2105", 1, 7);
    // The 0 says that there is no target, so the text given is not stored and the line ends in
    // empty brackets.
    AddLearned(lists, "Nobody, N", "ignored", 0, 2);

    UpdateLearningFile(sc.con, rec, lists);
    // New names are stored without their punctuation and start at 0. The loaded entries follow by
    // their exact counts, not the rounded ones: Doe J with 1.8 comes before Smith, J with 1, and
    // Kasparov with 0.9 comes last although it is written as 1.
    EXPECT_EQ(folder.Read("RateAll.lrn"), "0 7 [Lee K] [Lee, Kim 2105]\r\n"
                                          "0 2 [Nobody N] []\r\n"
                                          "7 9 [Smith J] [Smith, John 2200]\r\n"
                                          "2 5 [Doe J] []\r\n"
                                          "1 5 [Smith, J] [Smith, John 2200]\r\n"
                                          "1 3 [Kasparov] [Kasparov, Garry 2851]\r\n");
    EXPECT_EQ(sc.Output(), "");
}

// The file the next run must read whole never passes the capacity: this
// run's decisions go on top and the least used older entries are left out.
TEST(UpdateLearningFile, WritesNoMoreEntriesThanTheFileHolds) {
    TempFolder folder;
    RunRec rec = LearnRec(folder.File("RateAll.lrn"));
    LearnLists lists;
    // The list is filled directly, without a file, and the count of each entry is its number. That
    // makes Player 1000001 the only one with the lowest count, so it is certain which entry must
    // give way.
    for (size_t i = 1; i <= MaxLearnEntries; ++i) {
        lists.loaded.slots.push_back(LearnEntry{"Player " + std::to_string(1000000 + i),
                                                std::string(1, 'x'), static_cast<double>(i), 5, 0,
                                                0});
    }
    // Entries put into the slots by hand become a loaded list only through these two fields.
    lists.loadedCount = static_cast<int>(MaxLearnEntries);
    lists.loadedPresent = true;
    AddLearned(lists, "New, Decision", "New, Decision 2000", 1, 8);
    ScriptedConsole sc;
    ASSERT_TRUE(UpdateLearningFile(sc.con, rec, lists));

    const std::string written = folder.Read("RateAll.lrn");
    EXPECT_EQ(static_cast<size_t>(std::count(written.begin(), written.end(), '\n')),
              MaxLearnEntries);
    // The line takes 39 characters, and the fortieth is the CR of its line end.
    EXPECT_EQ(written.substr(0, 40), "0 8 [New Decision] [New, Decision 2000]\r");
    EXPECT_EQ(written.find("[Player 1000001]"), std::string::npos) << "the least used goes";
    EXPECT_NE(written.find("[Player 1000002]"), std::string::npos);
    // and the user hears of it.
    EXPECT_NE(sc.Output().find(" 1 least used entries left out: a learning file holds 500000\n"),
              std::string::npos)
        << sc.Output();
    // Reading the result back shows that a file filled to its capacity is accepted by the next
    // run.
    LearnLists next;
    EXPECT_EQ(LoadLearnList(sc.con, rec, next), 0);
    EXPECT_EQ(next.loadedCount, static_cast<int>(MaxLearnEntries));
}

TEST(UpdateLearningFile, LeavesTheFileAsItWasWhenNothingWasLearned) {
    TempFolder folder;
    RunRec rec = LearnRec(folder.File("RateAll.lrn"));
    // The line ends are LF alone and the last one is missing. A rewrite would put CR LF
    // everywhere, so even one with the same entries would be noticed.
    const std::string old = "5 9 [Smith J] [Smith, John 2200]\n2 5 [Doe J] []";
    folder.Write("RateAll.lrn", old);
    ScriptedConsole sc;
    LearnLists lists;
    LoadLearnList(sc.con, rec, lists);
    std::string result;
    int16_t hasTarget = 0;
    int16_t level = 0;
    // The lookup raises a count in memory, but without a new name that is no reason to write the
    // file.
    ASSERT_TRUE(FindLearned(lists, "Smith J", result, hasTarget, level));
    UpdateLearningFile(sc.con, rec, lists);
    EXPECT_EQ(folder.Read("RateAll.lrn"), old);
}

// No load takes place, so loadedPresent is still false, and the file does not exist yet. The
// update has to create it.
TEST(UpdateLearningFile, WritesOnlyLearnedNamesWithoutALoadedList) {
    TempFolder folder;
    RunRec rec = LearnRec(folder.File("RateAll.lrn"));
    ScriptedConsole sc;
    LearnLists lists;
    AddLearned(lists, "Lee K", "Lee, Kim 2105", 1, 9);
    UpdateLearningFile(sc.con, rec, lists);
    EXPECT_EQ(folder.Read("RateAll.lrn"), "0 9 [Lee K] [Lee, Kim 2105]\r\n");
}

TEST(UpdateLearningFile, KeepsTheOldFileWhenTheReplacementFails) {
    TempFolder folder;
    RunRec rec = LearnRec(folder.File("RateAll.lrn"));
    const std::string old = ReadFixture("learn/written_by_program.lrn");
    folder.Write("RateAll.lrn", old);
    ScriptedConsole sc;
    LearnLists lists;
    LoadLearnList(sc.con, rec, lists);
    AddLearned(lists, "Lee K", "Lee, Kim 2105", 1, 9);

    // The replacement is offered the complete new content, then fails.
    std::string offered;
    // The replacer gets the complete new content in one call and reports failure by returning
    // false with the error number set. That number must reach the message, and this one ends the
    // run with exit code 999.
    FileReplacer failing = [&](const std::string&, const std::string& content, int& error) {
        offered = content;
        error = 28;
        return false;
    };
    EXPECT_EQ(ExitCodeOf([&] { UpdateLearningFile(sc.con, rec, lists, failing); }), 999);
    EXPECT_NE(sc.Output().find("An I/O error has occurred at 549. The result code is 28"),
              std::string::npos);
    EXPECT_EQ(folder.Read("RateAll.lrn"), old);
    // The content is finished before the old file is touched, so a failure at this point leaves a
    // whole old file.
    EXPECT_EQ(offered, "0 9 [Lee K] [Lee, Kim 2105]\r\n"
                       "7 9 [Smith J] [Smith, John 2200]\r\n"
                       "2 2 [Doe John] []\r\n");
}

// A file that takes writes in a folder that refuses its replacement: the
// old file stays, the run goes on, and the user is told which file and why.
TEST(UpdateLearningFile, SaysSoWhenTheFolderRefusesTheReplacement) {
    const struct {
        int error;
        const char* reason;
    } cases[] = {{EACCES, "Permission denied"}, {EROFS, "Read-only file system"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        TempFolder folder;
        RunRec rec = LearnRec(folder.File("RateAll.lrn"));
        const std::string old = ReadFixture("learn/written_by_program.lrn");
        folder.Write("RateAll.lrn", old);
        ScriptedConsole sc;
        LearnLists lists;
        LoadLearnList(sc.con, rec, lists);
        AddLearned(lists, "Lee K", "Lee, Kim 2105", 1, 9);
        FileReplacer refused = [&](const std::string&, const std::string&, int& error) {
            error = c.error;
            return false;
        };
        // Unlike the failure with 28 above, these two errors do not end the program: the result is
        // -1 and not 999, and a one-line message replaces the I/O error.
        EXPECT_EQ(ExitCodeOf([&] { UpdateLearningFile(sc.con, rec, lists, refused); }), -1);
        EXPECT_EQ(sc.Output(), "\a could not write " + rec.LearningFile + " - " + c.reason + "\n");
        EXPECT_EQ(folder.Read("RateAll.lrn"), old);
    }
}

TEST(UpdateLearningFile, SaysSoInAReadOnlyFolder) {
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop the superuser";
    TempFolder folder;
    RunRec rec = LearnRec(folder.File("RateAll.lrn"));
    const std::string old = ReadFixture("learn/written_by_program.lrn");
    folder.Write("RateAll.lrn", old);
    ScriptedConsole sc;
    LearnLists lists;
    LoadLearnList(sc.con, rec, lists);
    AddLearned(lists, "Lee K", "Lee, Kim 2105", 1, 9);
    // Without write permission on the folder no file can be created or renamed in it, although the
    // learning file itself stays writable.
    ASSERT_EQ(chmod(folder.path.c_str(), 0555), 0);
    UpdateLearningFile(sc.con, rec, lists);
    // The permission is restored before the checks, because files in the folder cannot be deleted
    // without it.
    chmod(folder.path.c_str(), 0755);
    EXPECT_EQ(sc.Output(), "\a could not write " + rec.LearningFile + " - Permission denied\n");
    EXPECT_EQ(folder.Read("RateAll.lrn"), old);
}

TEST(UpdateLearningFile, KeepsTheOldFileWhenTheDiskRefusesTheNewOne) {
    TempFolder folder;
    RunRec rec = LearnRec(folder.File("RateAll.lrn"));
    std::string old;
    for (int i = 1; i <= 40; ++i)
        old += NumberedLine(i);
    folder.Write("RateAll.lrn", old);
    ScriptedConsole sc;
    LearnLists lists;
    LoadLearnList(sc.con, rec, lists);
    ASSERT_EQ(lists.loadedCount, 40);
    AddLearned(lists, "Lee K", "Lee, Kim 2105", 1, 9);
    int exitCode = -1;
    {
        // The block ends the limit before the checks below. Half the old size is too little for
        // the new content, which holds all 40 old entries and one more, so the write fails
        // partway.
        FileSizeLimit limit(old.size() / 2);
        exitCode = ExitCodeOf([&] { UpdateLearningFile(sc.con, rec, lists); });
    }
    EXPECT_EQ(exitCode, 999);
    // The number itself is left open here, since it comes from the system and not from a scripted
    // replacer.
    EXPECT_NE(sc.Output().find("An I/O error has occurred at 549. The result code is "),
              std::string::npos);
    EXPECT_EQ(folder.Read("RateAll.lrn"), old);
    // Nothing but the learning file is left in its folder.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST(UpdateLearningFile, RewritesTheFileBehindASymbolicLink) {
    TempFolder folder;
    folder.Write("Real.lrn", "1 5 [Smith J] [Smith, John 2200]\r\n");
    ASSERT_EQ(symlink(folder.File("Real.lrn").c_str(), folder.File("RateAll.lrn").c_str()), 0);
    RunRec rec = LearnRec(folder.File("RateAll.lrn"));
    ScriptedConsole sc;
    LearnLists lists;
    LoadLearnList(sc.con, rec, lists);
    AddLearned(lists, "Lee K", "Lee, Kim 2105", 1, 9);
    UpdateLearningFile(sc.con, rec, lists);
    // Renaming a new file over the link's own path would turn the link into a plain file and leave
    // Real.lrn with its old content. Both are checked: the link is still a link, and its target
    // has the new entries.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("RateAll.lrn")));
    EXPECT_EQ(folder.Read("Real.lrn"),
              "0 9 [Lee K] [Lee, Kim 2105]\r\n1 5 [Smith J] [Smith, John 2200]\r\n");
}

// The variants come back in name order, not in the order they were added, and without their comma.
TEST(LearnFileRoundTrip, ReadsBackWhatItWrites) {
    TempFolder folder;
    RunRec rec = LearnRec(folder.File("RateAll.lrn"));
    ScriptedConsole sc;
    LearnLists first;
    AddLearned(first, "Smith, John", "Smith, John 2200", 1, 9);
    AddLearned(first, "Doe J", "", 0, 3);
    UpdateLearningFile(sc.con, rec, first);
    LearnLists second;
    LoadLearnList(sc.con, rec, second);
    ASSERT_EQ(second.loadedCount, 2);
    EXPECT_EQ(Slot(second, 1).Variant, "Doe J");
    // The count was written as 0, and reading takes off 0.2 for the empty target.
    EXPECT_NEAR(Slot(second, 1).UseCount, -0.2, 1e-9);
    EXPECT_EQ(Slot(second, 2).Variant, "Smith John");
    EXPECT_EQ(Slot(second, 2).Target, "Smith, John 2200");
    EXPECT_EQ(Slot(second, 2).Level, 9);
}
