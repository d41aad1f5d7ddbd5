// The FIDE ID kept with a decision in the learning file: read, written, taken
// from the rating file when a decision is recorded, kept through the journal,
// and followed by the refresh to the player's line under a new name.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LearningLists.h"
#include "MiscUnit/Text.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "matching/LearnedNames.h"
#include "ratings/LearnFile.h"
#include "ratings/LearnJournal.h"
#include "ratings/LearnRefresh.h"
#include "ratings/RatingFile.h"
#include "settings/RunRec.h"

namespace {

// A rating table made from rating-file lines as the reader takes them, their
// identity comments included.
RatingTable TableOf(const std::vector<std::string>& fileLines) {
    // One reader state is shared by all the lines, so they are judged in file order, as parts of
    // one file, and not each by itself.
    RatingReaderState state;
    RatingTable table;
    bool anyIdentity = false;
    std::vector<PlayerIdentity> identities;
    for (const std::string& fileLine : fileLines) {
        // The line is judged in a copy of its own. That copy, as it stands after the judgement, is
        // what goes into the table.
        std::string line = fileLine;
        const RatingLineVerdict verdict = JudgeRatingLine(state, line);
        if (verdict.kind != RatingLineKind::Accepted)
            continue;
        table.lines.push_back(line);
        // An accepted line without identity adds an empty one, so identities[i] belongs to
        // lines[i]. A skipped line adds to neither list.
        identities.push_back(verdict.hasIdentity ? verdict.identity : PlayerIdentity{});
        anyIdentity = anyIdentity || verdict.hasIdentity;
    }
    // A single identity is enough to hand over the whole list. Without any, the table's own list
    // stays empty, which is how a rating file without identities looks to IdentifyLearnedTargets.
    if (anyIdentity)
        table.identities = std::move(identities);
    // This comes last because the lines and identities must be in place before they are indexed.
    IndexIdentities(table);
    return table;
}

// Parses a whole text the way the loader's parser does, without a file or console. The halve
// result is dropped because no test here looks at it.
std::vector<LearnEntry> Parsed(const std::string& text) {
    std::vector<LearnEntry> entries;
    bool halve = false;
    ParseLearnText(text, entries, halve);
    return entries;
}

// Builds an entry as the parser would give it. A fideId of 0 stands for no ID, and an empty target
// for a rejection.
LearnEntry Entry(const std::string& variant, const std::string& target, double useCount,
                 int16_t level, uint64_t fideId) {
    LearnEntry entry;
    entry.Variant = variant;
    entry.Target = target;
    entry.UseCount = useCount;
    entry.Level = level;
    // Entries made here share one Seq, so a test cannot tell them apart or order them by it.
    entry.Seq = 1;
    entry.FideId = fideId;
    return entry;
}

// The line as the writer always wrote it, before decisions kept IDs.
std::string LineWithoutId(const LearnEntry& entry) {
    // The cast keeps decimals out of the text: std::to_string of the double 7 would give
    // "7.000000". It would also cut a fraction off, so callers pass whole counts.
    return std::to_string(static_cast<long long>(entry.UseCount)) + " " +
           std::to_string(entry.Level) + " [" + entry.Variant + "] [" + entry.Target + "]";
}

} // namespace

TEST(LoadLearnList, KeepsTheFideIdAfterTheTargetAndReadsTheRestAsBefore) {
    // The rows mark the edges of what counts as an ID: white space after the bracket, the word in
    // small letters, white space again, then one to ten digits and nothing more. 9999999999 has
    // ten digits and is kept; 12345678901 has eleven and gives 0.
    const struct {
        const char* line;
        const char* withoutTrailer; // the same entry as a reader that ignores the trailer has it
        uint64_t fideId;
    } cases[] = {
        {"0 8 [Castelano Rosa] [Castellano, Rosa 2601] fide 1503014",
         "0 8 [Castelano Rosa] [Castellano, Rosa 2601]", 1503014},
        {"3 9 [Smith J] [Smith, John 2200]   fide\t 9", "3 9 [Smith J] [Smith, John 2200]", 9},
        {"3 9 [Smith J] [Smith, John 2200] fide 9999999999", "3 9 [Smith J] [Smith, John 2200]",
         9999999999u},
        // Anything else after the target is ignored, as it always was.
        {"3 9 [Smith J] [Smith, John 2200] fide 12345678901", "3 9 [Smith J] [Smith, John 2200]",
         0},
        {"3 9 [Smith J] [Smith, John 2200] fide 0", "3 9 [Smith J] [Smith, John 2200]", 0},
        {"3 9 [Smith J] [Smith, John 2200] fide 15x", "3 9 [Smith J] [Smith, John 2200]", 0},
        {"3 9 [Smith J] [Smith, John 2200] fide 1503014 NOR", "3 9 [Smith J] [Smith, John 2200]",
         0},
        {"3 9 [Smith J] [Smith, John 2200] FIDE 1503014", "3 9 [Smith J] [Smith, John 2200]", 0},
        {"3 9 [Smith J] [Smith, John 2200]fide 1503014", "3 9 [Smith J] [Smith, John 2200]", 0},
        {"3 9 [Smith J] [Smith, John 2200] fide1503014", "3 9 [Smith J] [Smith, John 2200]", 0},
        {"3 9 [Smith J] [Smith, John 2200] fide", "3 9 [Smith J] [Smith, John 2200]", 0},
        {"3 9 [Smith J] [Smith, John 2200] note fide 1503014", "3 9 [Smith J] [Smith, John 2200]",
         0},
        {"3 9 [Smith J] fide 1503014 [Smith, John 2200]", "3 9 [Smith J] [Smith, John 2200]", 0},
        // A rejection has no player to know.
        {"2 5 [Doe John] [] fide 1503014", "2 5 [Doe John] []", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<LearnEntry> read = Parsed(std::string(c.line) + "\r\n");
        // The shortened line goes through the same parser, so the test compares two readings and
        // needs no second list of expected fields.
        const std::vector<LearnEntry> plain = Parsed(std::string(c.withoutTrailer) + "\r\n");
        // The size is asserted, not just expected, because read[0] would be out of bounds on an
        // empty result.
        ASSERT_EQ(read.size(), 1u);
        ASSERT_EQ(plain.size(), 1u);
        EXPECT_EQ(read[0].FideId, c.fideId);
        EXPECT_EQ(read[0].Variant, plain[0].Variant);
        EXPECT_EQ(read[0].Target, plain[0].Target);
        EXPECT_EQ(read[0].UseCount, plain[0].UseCount);
        EXPECT_EQ(read[0].Level, plain[0].Level);
        EXPECT_EQ(plain[0].FideId, 0u);
    }
}

TEST(LoadLearnList, ReadsAFileWithAndWithoutIds) {
    TempFolder folder;
    folder.Write("RateAll.lrn", ReadFixture("learn/with_fide_ids.lrn"));
    ScriptedConsole sc;
    LearnLists lists;
    ASSERT_EQ(LoadLearnList(sc.con, LearnRec(folder.File("RateAll.lrn")), lists), 0);
    ASSERT_EQ(lists.loadedCount, 4);
    const struct {
        const char* variant;
        const char* target;
        uint64_t fideId;
    } expected[] = {
        {"Castelano Rosa", "Castellano, Rosa 2601", 2299901},
        {"Doe John", "", 0},
        {"Lee K", "Lee, Kim 2105", 0},
        {"Smith J", "Smith, John 2200", 2299902},
    };
    // The expected rows stand in slot order, and slots are counted from 0.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].variant);
        EXPECT_EQ(lists.loaded.slots[i].Variant, expected[i].variant);
        EXPECT_EQ(lists.loaded.slots[i].Target, expected[i].target);
        EXPECT_EQ(lists.loaded.slots[i].FideId, expected[i].fideId);
    }
}

TEST(FormatLearnLine, WritesTheIdAfterTheTargetOnlyWhenThereIsOne) {
    EXPECT_EQ(FormatLearnLine(Entry("Castelano Rosa", "Castellano, Rosa 2601", 0, 8, 1503014)),
              "0 8 [Castelano Rosa] [Castellano, Rosa 2601] fide 1503014");
    // An ID of 0 writes no trailer at all, not "fide 0".
    EXPECT_EQ(FormatLearnLine(Entry("Smith J", "Smith, John 2200", 7, 9, 0)),
              "7 9 [Smith J] [Smith, John 2200]");
    // The entry does carry an ID, but its target is empty, so the writer leaves the ID out. That
    // matches the reader, which takes none from a rejection.
    EXPECT_EQ(FormatLearnLine(Entry("Doe John", "", 2, 2, 1503014)), "2 2 [Doe John] []");
}

// The reader reads 255 characters of a line: an ID that would pass them is
// not written, and none is taken from a line cut there.
TEST(FormatLearnLine, WritesNoIdThatTheReaderWouldCut) {
    const std::string prefix = "0 8 [Long Name] [";
    const std::string suffix = " 2601] fide 1503014";
    // Fills the line to exactly 255 characters: the prefix has 17 and the suffix 19, so 219 are
    // left for the x's.
    const std::string fits(255 - prefix.size() - suffix.size(), 'x');
    LearnEntry entry = Entry("Long Name", fits + " 2601", 0, 8, 1503014);
    EXPECT_EQ(FormatLearnLine(entry), prefix + fits + suffix);
    // One more x would make 256 characters with the ID. The writer drops the whole trailer and not
    // just its last digit, which leaves a line of 243.
    entry.Target = fits + "x 2601";
    EXPECT_EQ(FormatLearnLine(entry), "0 8 [Long Name] [" + fits + "x 2601]");

    // By hand: the line's 255th character falls inside the ID.
    const std::vector<LearnEntry> read =
        Parsed(prefix + fits + "xx 2601] fide 1503014\r\n" + prefix + fits + suffix + "\r\n");
    // The long line has 257 characters, so a reader that stops at 255 sees "fide 15030", which
    // looks like a sound ID of another player. It must give 0 instead. The count of two also shows
    // that the cut-off rest does not turn into an entry and that the next line is read whole.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Target, fits + "xx 2601");
    EXPECT_EQ(read[0].FideId, 0u);
    EXPECT_EQ(read[1].FideId, 1503014u);
}

// Written with IDs, read back with the same IDs; written without, byte for
// byte as the file was always written.
TEST(LearnFileRoundTrip, KeepsEveryIdAndWritesEntriesWithoutIdsAsBefore) {
    // The seed is a constant, so a failing round can be run again with the same standard library.
    // The engine gives the same numbers everywhere, but the distribution below may differ between
    // libraries.
    std::mt19937 random(20250201);
    // The range starts at 1 because 0 means no ID, and ends at the largest number of ten digits,
    // the longest the reader takes.
    std::uniform_int_distribution<uint64_t> anyId(1, 9999999999u);
    // Square brackets are left out because they mark the ends of the variant and the target in a
    // line.
    const std::string letters = "abcdefghijklmnopqrstuvwxyz ,.-'()";
    // Makes a word that starts with a capital and is at least one character long. It draws from
    // the shared engine, so adding or moving a call changes all the values that come after it.
    auto word = [&](size_t length) {
        std::string text(1, static_cast<char>('A' + random() % 26));
        while (text.size() < length)
            text += letters[random() % letters.size()];
        // A space at the end would not survive the reading. The x put in its place ends the loop
        // at once.
        while (text.back() == ' ')
            text.back() = 'x';
        return text;
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::vector<LearnEntry> entries;
        std::string withIds;
        std::string withoutIds;
        for (int i = 0; i < 20; ++i) {
            std::string variant = word(2 + random() % 12) + " " + word(1 + random() % 8);
            // The variant must be squeezed before it is stored, since it is compared with what the
            // reader gives back. A run of spaces left in it would fail the comparison.
            Squeeze(variant);
            std::string target;
            // About one entry in five stays a rejection with an empty target. The others end in a
            // number from 1000 to 2999, like a rating.
            if (random() % 5 != 0)
                target = word(3 + random() % 30) + " " + std::to_string(1000 + random() % 2000);
            // The condition covers both tests before the question mark: a rejection gets 0 because
            // its ID would not be written, and about a third of the rest get 0 to mix both kinds
            // in one file.
            const uint64_t id = target.empty() || random() % 3 == 0 ? 0 : anyId(random);
            // Whole counts from 0 to 299 and levels from 0 to 10. With these short names a line
            // stays far below 255 characters, so the length limit plays no part here.
            LearnEntry entry = Entry(variant, target, static_cast<double>(random() % 300),
                                     static_cast<int16_t>(random() % 11), id);
            // The reader squeezes what it reads: so does a real target.
            Squeeze(entry.Target);
            // The entry is stored before its ID is cleared further down, so entries keeps the IDs
            // that the reading is checked against.
            entries.push_back(entry);
            withIds += FormatLearnLine(entry) + "\r\n";
            entry.FideId = 0;
            // Compares the writer with a line put together independently of it, so a change to the
            // old format shows even if the reader would accept it.
            EXPECT_EQ(FormatLearnLine(entry), LineWithoutId(entry));
            withoutIds += FormatLearnLine(entry) + "\r\n";
        }
        const std::vector<LearnEntry> read = Parsed(withIds);
        ASSERT_EQ(read.size(), entries.size());
        std::string again;
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].Variant, entries[i].Variant);
            EXPECT_EQ(read[i].Target, entries[i].Target);
            EXPECT_EQ(read[i].FideId, entries[i].FideId);
            again += FormatLearnLine(read[i]) + "\r\n";
        }
        // Checks the text as well as the fields: the entries that were read must write the same
        // bytes again, line order included.
        EXPECT_EQ(again, withIds);
        const std::vector<LearnEntry> plain = Parsed(withoutIds);
        ASSERT_EQ(plain.size(), entries.size());
        for (const LearnEntry& entry : plain)
            EXPECT_EQ(entry.FideId, 0u);
    }
}

TEST(LearnFileRoundTrip, RewritesAFileWithoutIdsByteForByte) {
    TempFolder folder;
    const std::string bytes = ReadFixture("learn/written_by_program.lrn");
    folder.Write("RateAll.lrn", bytes);
    RunRec rec = LearnRec(folder.File("RateAll.lrn"));
    ScriptedConsole sc;
    LearnLists lists;
    ASSERT_EQ(LoadLearnList(sc.con, rec, lists), 0);
    // A rating file with identities, but none for the lines decided on.
    const RatingTable table = TableOf({"Other, Player 2500 ;fide 7 NOR - -", "Lee, Kim 2105 ;x"});
    // This must come before AddLearned, which takes the ID at the moment the decision is recorded.
    // The first line of the table has an identity, so the lookup is really in use and finds none
    // for Lee.
    IdentifyLearnedTargets(lists, table);
    AddLearned(lists, "Lee K", "Lee, Kim 2105", 1, 9);
    ASSERT_TRUE(UpdateLearningFile(sc.con, rec, lists));
    // The new decision goes on top with a use count of 0, and the old bytes follow unchanged.
    EXPECT_EQ(folder.Read("RateAll.lrn"), "0 9 [Lee K] [Lee, Kim 2105]\r\n" + bytes);
}

TEST(AddLearned, TakesTheIdOfTheTargetLineFromARatingFileWithIdentities) {
    // The pairs of equal lines matter: a target is text alone, so "Smith, John 2200" could be
    // 2299902 or 2299903, and no ID may be picked for it.
    const RatingTable table = TableOf({
        ";fide-list 2025-02",
        "Castellano, Rosa 2601 ;fide 2299901 ESP WGM 1990",
        "Smith, John 2200 ;fide 2299902 ENG - 1970",
        "Smith, John 2200 ;fide 2299903 SCO - 1985",
        "Lee, Kim 2105",
        "Park, Ann 2000 ;fide 2299904 KOR - -",
        "Park, Ann 2000",
    });
    // The last row names a target that has an ID in the table, but with storeTarget 0 it is
    // recorded as a rejection, and so without ID.
    const struct {
        const char* name;
        const char* target;
        int16_t storeTarget;
        uint64_t fideId;
    } cases[] = {
        {"Castelano, Rosa", "Castellano, Rosa 2601", 1, 2299901},
        {"Smith, J", "Smith, John 2200", 1, 0}, // two players of one line text
        {"Lee K", "Lee, Kim 2105", 1, 0},       // a line without ID
        {"Park A", "Park, Ann 2000", 1, 0},     // one with, one without
        {"Typed In", "Typed, Name 2300", 1, 0}, // no line of the table
        {"Rejected R", "Castellano, Rosa 2601", 0, 0},
    };
    LearnLists lists;
    IdentifyLearnedTargets(lists, table);
    for (const auto& c : cases)
        AddLearned(lists, c.name, c.target, c.storeTarget, 8);
    EXPECT_EQ(FormatLearnLine(lists.learned.slots[0]),
              "0 8 [Castelano Rosa] [Castellano, Rosa 2601] fide 2299901");
    // Decisions are kept in the order they were added, so slot i belongs to case i.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(lists.learned.slots[i].FideId, cases[i].fideId);
        std::string result;
        int16_t hasTarget = 0;
        int16_t level = 0;
        // Starts at a value no case expects, so a lookup that left it alone would not pass for one
        // that found no ID.
        uint64_t fideId = 77;
        // The lookup takes the name as typed, comma included, though the stored variant is
        // "Castelano Rosa".
        ASSERT_TRUE(FindLearned(lists, cases[i].name, result, hasTarget, level, fideId));
        EXPECT_EQ(fideId, cases[i].fideId);
        EXPECT_EQ(hasTarget, cases[i].storeTarget);
    }
    EXPECT_EQ(TargetFideId(lists, "Castellano, Rosa 2601"), 2299901u);
    EXPECT_EQ(TargetFideId(lists, ""), 0u);
}

TEST(AddLearned, RecordsNoIdFromARatingFileWithoutIdentities) {
    // The line has a comment, but not one that gives an identity, so the table ends up without
    // any.
    const RatingTable table = TableOf({"Castellano, Rosa 2601 ;FM 1990"});
    LearnLists lists;
    IdentifyLearnedTargets(lists, table);
    // With no identities there is nothing to look up, and the lists are left without a rating
    // table.
    EXPECT_EQ(lists.ratings, nullptr);
    AddLearned(lists, "Castelano, Rosa", "Castellano, Rosa 2601", 1, 8);
    EXPECT_EQ(lists.learned.slots[0].FideId, 0u);
    EXPECT_EQ(FormatLearnLine(lists.learned.slots[0]),
              "0 8 [Castelano Rosa] [Castellano, Rosa 2601]");
}

TEST(FindLearned, GivesTheIdKeptInTheLearningFile) {
    LearnLists lists =
        LoadedLists(Parsed("3 8 [Castelano Rosa] [Castellano, Rosa 2601] fide 2299901\r\n"
                           "2 5 [Doe John] []\r\n"
                           "4 9 [Smith J] [Smith, John 2200]\r\n"));
    // The bounds are counted from 1 and include the last entry, unlike the slots, which start at
    // 0. The names are put in order before the lookups below.
    SortLearnList(lists.loaded, 1, lists.loadedCount, LearnSortMode::ByName);
    const struct {
        const char* name;
        bool known;
        uint64_t fideId;
    } cases[] = {
        {"Castelano, Rosa", true, 2299901},
        {"Doe, John", true, 0},
        {"Smith, J.", true, 0},
        {"Nobody Here", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string result;
        int16_t hasTarget = 0;
        int16_t level = 0;
        uint64_t fideId = 77;
        EXPECT_EQ(FindLearned(lists, c.name, result, hasTarget, level, fideId), c.known);
        // Checked for the unknown name too: a failed lookup must set the ID to 0 and not leave the
        // 77 from before the call.
        EXPECT_EQ(fideId, c.fideId);
    }
}

TEST(JournalDecision, KeepsTheIdAndTheNextRunReadsItBack) {
    LearnJournal journal; // let go at the end of the test
    JournalTrouble trouble;
    TempFolder folder;
    const std::string learning = folder.File("RateAll.lrn");
    // The file holds the decision without ID: the journal's, with it, counts.
    folder.Write("RateAll.lrn", "5 8 [Castelano Rosa] [Castellano, Rosa 2601]\r\n");
    const RatingTable table = TableOf({"Castellano, Rosa 2601 ;fide 2299901 ESP WGM 1990"});
    // The lock comes before the first decision, because AddAnswered writes to the journal that it
    // opens.
    ASSERT_EQ(LockLearnFile(journal, learning, trouble), LearnLockResult::Held);
    {
        LearnLists lists;
        IdentifyLearnedTargets(lists, table);
        AddAnswered(lists, &journal, "Castelano, Rosa", "Castellano, Rosa 2601", 1, 8);
    }
    // Read while the lock is still held and before any update of the learning file: the decision
    // is on disk as soon as it is answered.
    EXPECT_EQ(folder.Read("RateAll.lrn-journal"),
              "0 8 [Castelano Rosa] [Castellano, Rosa 2601] fide 2299901\r\n");
    ReleaseLearnLock(journal);

    // Plays the next run. The journal holds a decision, so it outlived the release and can be read
    // below.
    ASSERT_EQ(LockLearnFile(journal, learning, trouble), LearnLockResult::Held);
    ScriptedConsole sc;
    LearnLists next;
    ASSERT_EQ(LoadLearnList(sc.con, LearnRec(learning), next), 0);
    // The file is loaded first because the journal's decisions are weighed against it. One that
    // the file already holds would be dropped, but here the ID makes the difference, so it stays.
    LoadLearnJournal(journal, learning, next);
    ASSERT_TRUE(next.learnedPresent);
    ASSERT_EQ(next.learned.slots.size(), 1u);
    EXPECT_EQ(next.learned.slots[0].FideId, 2299901u);
    ASSERT_TRUE(UpdateLearningFile(sc.con, LearnRec(learning), next));
    // The journal goes only after the file has been written. The other way round, a failed write
    // would lose the decision.
    ClearLearnJournal(journal);
    // The new line stands above the old one and does not replace it; the old one keeps its count
    // of 5.
    EXPECT_EQ(folder.Read("RateAll.lrn"),
              "0 8 [Castelano Rosa] [Castellano, Rosa 2601] fide 2299901\r\n"
              "5 8 [Castelano Rosa] [Castellano, Rosa 2601]\r\n");
}

// FIDE renames players under the same ID: the refresh follows the ID.
TEST(RefreshLearnedRatings, FollowsAnIdToThePlayersLineUnderItsNewName) {
    const RatingTable renamed = TableOf({
        ";fide-list 2025-03",
        "Castellano Garcia, Rosa 2611 ;fide 2299901 ESP WGM 1990",
        "Smith, John 2215 ;fide 2299905 ENG - 2001",
        "Smith, John 2195",
        "Lee, Kim 2110 ;fide 2299906 KOR - 1999",
        "Moved, Paul 2330 ;fide 2299907 USA - 1980",
    });
    LearnLists lists = LoadedLists({
        Entry("Castelano Rosa", "Castellano, Rosa 2601", 4, 8, 2299901),
        // Its ID is gone from the list: a line of another ID is another
        // player; one without ID is matched as always.
        Entry("Smith J", "Smith, John 2200", 3, 9, 2299902),
        // No ID: the line as always, whatever ID that line has.
        Entry("Lee K", "Lee, Kim 2105", 2, 7, 0),
        Entry("Gone G", "Gone, Player 2000", 1, 6, 2299908),
        Entry("Doe J", "", 1, 5, 0),
        // A Target that no refresh matched: the ID still takes the line.
        Entry("Paul M", "Moved, Paul (USA)", 1, 6, 2299907),
    });
    ScriptedConsole sc;
    RefreshLearnedRatings(sc.con, renamed, lists);
    // The names are set flush right in 31 columns: 25 spaces and "Gone G". The rejection Doe J has
    // no target to match, so it is not listed.
    EXPECT_EQ(sc.Output(), "\n unmatched .LRN items\n\n"
                           "                         Gone G  Gone, Player 2000\n");
    // The refresh changes targets and leaves IDs alone. Smith takes the line without ID but keeps
    // 2299902, and Lee moves to 2110 without picking up the 2299906 that stands there.
    const struct {
        const char* target;
        uint64_t fideId;
    } expected[] = {
        {"Castellano Garcia, Rosa 2611", 2299901},
        {"Smith, John 2195", 2299902},
        {"Lee, Kim 2110", 0},
        {"Gone, Player 2000", 2299908},
        {"", 0},
        {"Moved, Paul 2330", 2299907},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lists.loaded.slots[i].Target, expected[i].target);
        EXPECT_EQ(lists.loaded.slots[i].FideId, expected[i].fideId);
    }
    EXPECT_EQ(FormatLearnLine(lists.loaded.slots[0]),
              "4 8 [Castelano Rosa] [Castellano Garcia, Rosa 2611] fide 2299901");
}

TEST(RefreshLearnedRatings, MatchesEntriesWithIdsByTheirLineWithoutIdentities) {
    // With no IDs in the list the name alone decides. Smith goes from 2200 to 2215, while the
    // renamed player cannot be found.
    const RatingTable bare = TableOf({"Castellano Garcia, Rosa 2611", "Smith, John 2215"});
    LearnLists lists = LoadedLists({
        Entry("Castelano Rosa", "Castellano, Rosa 2601", 4, 8, 2299901),
        Entry("Smith J", "Smith, John 2200", 3, 9, 2299902),
    });
    ScriptedConsole sc;
    RefreshLearnedRatings(sc.con, bare, lists);
    EXPECT_EQ(sc.Output(), "\n unmatched .LRN items\n\n"
                           "                 Castelano Rosa  Castellano, Rosa 2601\n");
    // An entry that was not matched keeps both its old target and its ID, so a later list with
    // identities can still lead to the player.
    EXPECT_EQ(FormatLearnLine(lists.loaded.slots[0]),
              "4 8 [Castelano Rosa] [Castellano, Rosa 2601] fide 2299901");
    EXPECT_EQ(FormatLearnLine(lists.loaded.slots[1]),
              "3 9 [Smith J] [Smith, John 2215] fide 2299902");
}

// An ID that the list carries on more than one line, or a learned line that
// still stands while its ID sits on a line of another name: the entry stays
// with the player it names.
TEST(RefreshLearnedRatings, KeepsThePlayerWhoseLineStillStands) {
    // The rows go from the strongest hold to the weakest: the learned name with its ID, the
    // learned name alone, an ID on two lines that settles nothing, and last an ID on a single
    // line, which is followed. The earlier line in the first two rows catches a refresh that takes
    // the first line with the ID.
    const struct {
        const char* what;
        std::vector<std::string> list;
        const char* target; // after the refresh
        bool listed;        // shown as unmatched
    } cases[] = {
        {"the learned line with its ID, the ID on an earlier line too",
         {"Adams, Bob 2650 ;fide 2299901 ENG - 1980",
          "Castellano, Rosa 2601 ;fide 2299901 ESP WGM 1990"},
         "Castellano, Rosa 2601",
         false},
        {"a new rating on the learned line with its ID, the ID on an earlier line too",
         {"Adams, Bob 2650 ;fide 2299901 ENG - 1980",
          "Castellano, Rosa 2615 ;fide 2299901 ESP WGM 1990"},
         "Castellano, Rosa 2615",
         false},
        {"the learned line without ID, the ID on a line of another name",
         {"Adams, Bob 2650 ;fide 2299901 ENG - 1980", "Castellano, Rosa 2615"},
         "Castellano, Rosa 2615",
         false},
        {"the ID on two lines of other names: neither is known to be the player",
         {"Adams, Bob 2650 ;fide 2299901 ENG - 1980", "Brown, Al 2400 ;fide 2299901 USA - 1975"},
         "Castellano, Rosa 2601",
         true},
        {"the learned line gone, the ID on one line under a new name",
         {"Adams, Bob 2650 ;fide 2299905 ENG - 1980",
          "Castellano Garcia, Rosa 2611 ;fide 2299901 ESP WGM 1990"},
         "Castellano Garcia, Rosa 2611",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, since the refresh changes the entry in place.
        LearnLists lists =
            LoadedLists({Entry("Castelano Rosa", "Castellano, Rosa 2601", 4, 8, 2299901)});
        ScriptedConsole sc;
        RefreshLearnedRatings(sc.con, TableOf(c.list), lists);
        EXPECT_EQ(lists.loaded.slots[0].Target, c.target);
        // The ID must survive in each case, whether the entry moved, stayed or was listed as
        // unmatched.
        EXPECT_EQ(lists.loaded.slots[0].FideId, 2299901u);
        EXPECT_EQ(sc.Output(), c.listed ? "\n unmatched .LRN items\n\n"
                                          "                 Castelano Rosa  Castellano, Rosa 2601\n"
                                        : "");
    }
}

TEST(RunLearnRefresh, FollowsTheIdsOfTheFileAndOfTheJournal) {
    LearnJournal journal; // let go at the end of the test
    JournalTrouble trouble;
    TempFolder folder;
    const std::string learning = folder.File("RateAll.lrn");
    // Kept in a variable because the backup is compared with it after the file has been rewritten.
    const std::string old = "4 8 [Castelano Rosa] [Castellano, Rosa 2601] fide 2299901\r\n"
                            "2 9 [Smith J] [Smith, John 2200]\r\n";
    folder.Write("RateAll.lrn", old);
    // Written before the lock is taken, as an earlier run would have left it. Taking the lock must
    // not empty it.
    folder.Write("RateAll.lrn-journal", "0 7 [Lee K] [Lee, Kim 2105] fide 2299906\r\n");
    ASSERT_EQ(LockLearnFile(journal, learning, trouble), LearnLockResult::Held);
    ScriptedConsole sc;
    LearnLists lists;
    ASSERT_EQ(LoadLearnList(sc.con, LearnRec(learning), lists), 0);
    LoadLearnJournal(journal, learning, lists);
    const RatingTable table = TableOf({
        "Castellano Garcia, Rosa 2611 ;fide 2299901 ESP WGM 1990",
        "Smith, John 2215 ;fide 2299902 ENG - 1970",
        "Lee-Park, Kim 2120 ;fide 2299906 KOR - 1999",
    });
    EXPECT_TRUE(RunLearnRefresh(sc.con, LearnRec(learning), table, lists));
    // The three records are the journal's one and the file's two. No list of unmatched items comes
    // first, since all three found a line.
    EXPECT_EQ(sc.Output(), "\n " + learning + " backed up to " + folder.File("RateAll.bak") +
                               "\n\n 3 updated records written to " + learning + "\n");
    // The backup is the learning file as it was, without the journal's decision.
    EXPECT_EQ(folder.Read("RateAll.bak"), old);
    // The journal's decision goes on top, and its ID leads from "Lee, Kim" to "Lee-Park, Kim".
    // Smith had no ID in the file and gets none, though the line it matched has one.
    EXPECT_EQ(folder.Read("RateAll.lrn"),
              "0 7 [Lee K] [Lee-Park, Kim 2120] fide 2299906\r\n"
              "4 8 [Castelano Rosa] [Castellano Garcia, Rosa 2611] fide 2299901\r\n"
              "2 9 [Smith J] [Smith, John 2215]\r\n");
}
