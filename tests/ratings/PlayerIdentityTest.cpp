// Who a player is, as the rating file carries it: the identity comment and
// the list's month line, read beside the lines a reader without them keeps.
#include <gtest/gtest.h>

#include <string>

#include "RatingBytes.h"
#include "ratings/PlayerIdentity.h"
#include "ratings/RatingFile.h"

namespace {

// Checks the two comments that carry identity data in a rating file, the player's on his line and
// the one naming the list's month, both from text to fields and back. The parsers take a comment
// without its leading semicolon while the writers put one in front, so a round trip has to strip
// it. The later tests send whole files through ReadRatingBytes, and some then hand the table to
// ForgetImpossibleDates with the month of the file, the step that weeds out dates. Zero stands for
// an unknown year, month or ID.
TEST(IdentityComment, ReadsWhatItWritesAndNothingElse) {
    struct Case {
        const char* comment;
        bool identity;
        uint64_t id;
        const char* federation;
        const char* title;
        int born;
    };
    // Blanks may repeat and a dash leaves its field empty or 0, but all four fields must be there,
    // with nothing after them. An ID of 0 or of eleven digits spoils the whole comment, while an
    // implausible four-digit year costs the year alone.
    const Case cases[] = {
        {"fide 1503014 NOR GM 1990", true, 1503014, "NOR", "GM", 1990},
        {"  fide   1503014  NOR  GM  1990  ", true, 1503014, "NOR", "GM", 1990},
        {"fide 4100018 - - -", true, 4100018, "", "", 0},
        {"fide 24116068 RUS WFM 2001", true, 24116068, "RUS", "WFM", 2001},
        {"fide 0 NOR GM 1990", false, 0, "", "", 0},
        {"fide 12345678901 NOR GM 1990", false, 0, "", "", 0},
        {"fide 1503014 NOR GM", false, 0, "", "", 0},
        {"fide 1503014 NOR GM 1990 extra", false, 0, "", "", 0},
        {"fide 1503014 nor GM 1990", false, 0, "", "", 0},
        {"fide 1503014 NOR GM 90", false, 0, "", "", 0},
        // A year below 1000 is a slip of the list's column: no birth year.
        {"fide 652865 NOR - 0988", true, 652865, "NOR", "", 0},
        {"fide 652865 NOR - 0000", true, 652865, "NOR", "", 0},
        {"FIDE 1503014 NOR GM 1990", false, 0, "", "", 0},
        {"a comment of the user's", false, 0, "", "", 0},
        {"", false, 0, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        PlayerIdentity identity;
        ASSERT_EQ(ParseIdentityComment(c.comment, identity), c.identity);
        // A rejected comment has no fields to compare, so the remaining columns of its case are
        // fillers.
        if (!c.identity)
            continue;
        EXPECT_EQ(identity.fideId, c.id);
        EXPECT_EQ(identity.federation, c.federation);
        EXPECT_EQ(identity.title, c.title);
        EXPECT_EQ(identity.birthYear, c.born);
        PlayerIdentity again;
        const std::string written = IdentityComment(identity);
        ASSERT_EQ(written[0], ';');
        // The parser wants the text behind the semicolon, hence substr(1). Reading the written
        // form again shows that the writer loses nothing, even where the first text had extra
        // blanks.
        ASSERT_TRUE(ParseIdentityComment(written.substr(1), again));
        EXPECT_EQ(again.fideId, identity.fideId);
        EXPECT_EQ(again.federation, identity.federation);
        EXPECT_EQ(again.title, identity.title);
        EXPECT_EQ(again.birthYear, identity.birthYear);
    }
    EXPECT_EQ(IdentityComment({1503014, "NOR", "GM", 1990}), ";fide 1503014 NOR GM 1990");
    EXPECT_EQ(IdentityComment({4100018, "", "", 0}), ";fide 4100018 - - -");
    // The writer applies the same lower limit as the reader: 988 is below 1000 and goes out as a
    // dash, so an implausible year is not passed on to the next file.
    EXPECT_EQ(IdentityComment({652865, "NOR", "", 988}), ";fide 652865 NOR - -");
}

TEST(PlausibleDates, ABirthYearHasFourDigitsAndComesNoLaterThanTheList) {
    // The empty month has year 0 and sets no upper limit, which is why 3000 passes against it but
    // fails against February 2025. The lower limit of 1000 holds either way.
    const ListMonth feb25{2025, 2}, unknown{};
    EXPECT_TRUE(IsPlausibleBirthYear(1990, feb25));
    EXPECT_TRUE(IsPlausibleBirthYear(2025, feb25));
    EXPECT_TRUE(IsPlausibleBirthYear(1000, unknown));
    EXPECT_TRUE(IsPlausibleBirthYear(3000, unknown));
    EXPECT_FALSE(IsPlausibleBirthYear(2026, feb25));
    EXPECT_FALSE(IsPlausibleBirthYear(3000, feb25));
    EXPECT_FALSE(IsPlausibleBirthYear(988, unknown));
    EXPECT_FALSE(IsPlausibleBirthYear(0, unknown));
    EXPECT_TRUE(IsPlausibleListMonth({2025, 2}, feb25));
    // December 2024 has the higher month number but the lower year, so the year has to be compared
    // before the month.
    EXPECT_TRUE(IsPlausibleListMonth({2024, 12}, feb25));
    EXPECT_FALSE(IsPlausibleListMonth({2025, 3}, feb25));
    EXPECT_FALSE(IsPlausibleListMonth({9999, 12}, feb25));
    EXPECT_TRUE(IsPlausibleListMonth({9999, 12}, unknown));
}

TEST(PlausibleDates, TheMonthOfATime) {
    struct Case {
        long long seconds;
        int year, month;
    };
    // Seconds count from the start of 1970 in UTC. January 1970 has 31 * 86400 = 2678400 seconds,
    // so 2678399 is its last one and 2678400 opens February. 951782400 is 29 February 2000 and one
    // day more is 1 March, which checks the leap day. A negative time gives the empty month.
    const Case cases[] = {
        {0, 1970, 1},           {2678399, 1970, 1},    {2678400, 1970, 2},
        {951782400, 2000, 2},   {951868800, 2000, 3},  {1738368000, 2025, 2},
        {1735689599, 2024, 12}, {4102444800, 2100, 1}, {-1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const ListMonth month = MonthOfTime(c.seconds);
        EXPECT_EQ(month.year, c.year);
        EXPECT_EQ(month.month, c.month);
    }
}

TEST(ReadRatingFileIdentity, ForgetsDatesTheFileCannotTrulyGive) {
    const std::string bytes = ";fide-list 2025-02\r\n"
                              "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990\r\n"
                              "Later, Born 2700 ;fide 777 NOR - 3000\r\n";
    RatingRead read = ReadRatingBytes(bytes);
    // The second argument is the file's own month. February 2025 is not later than March 2025, so
    // the month line stays; of the birth years 1990 stays and 3000 is cleared to 0, while the
    // player's identity remains.
    ForgetImpossibleDates(read.table, {2025, 3});
    EXPECT_EQ(read.table.month.year, 2025);
    EXPECT_EQ(read.table.identities[0].birthYear, 1990);
    EXPECT_EQ(read.table.identities[1].birthYear, 0);
    // A month line after the file's own date names no month: the file's date
    // stands for it.
    RatingRead future = ReadRatingBytes(";fide-list 9999-12\r\n"
                                        "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990\r\n"
                                        "Young, Player 2100 ;fide 778 NOR - 2026\r\n");
    // The month 9999-12 gives way to 2025-03, and the birth years are held to that corrected
    // month. Measured against 9999, the year 2026 would have passed.
    ForgetImpossibleDates(future.table, {2025, 3});
    EXPECT_EQ(future.table.month.year, 2025);
    EXPECT_EQ(future.table.month.month, 3);
    EXPECT_EQ(future.table.identities[0].birthYear, 1990);
    EXPECT_EQ(future.table.identities[1].birthYear, 0);
}

TEST(ReadRatingFileIdentity, AListWithoutItsMonthIsAsOldAsItsFile) {
    // With identities the file's month stands for the missing month line;
    // without them the table keeps no month, as it never did.
    struct Case {
        const char* what;
        std::string bytes;
        int year, month;
    } cases[] = {
        {"identities, no month line", "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990\r\n", 2025,
         3},
        {"identities and a month line",
         ";fide-list 2024-11\r\nCarlsen, Magnus 2833 ;fide 1503014\r\n", 2024, 11},
        {"no identities", "Carlsen, Magnus 2833\r\n", 0, 0},
        {"a month line and no identities", ";fide-list 2024-11\r\nCarlsen, Magnus 2833\r\n", 2024,
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RatingRead read = ReadRatingBytes(c.bytes);
        // The file's month differs from every month line in the cases, so the result tells which
        // of the two was taken.
        ForgetImpossibleDates(read.table, {2025, 3});
        EXPECT_EQ(read.table.month.year, c.year);
        EXPECT_EQ(read.table.month.month, c.month);
    }
}

TEST(ListMonthComment, NamesTheListsMonth) {
    ListMonth month;
    EXPECT_TRUE(ParseListMonthComment("fide-list 2025-02", month));
    EXPECT_EQ(month.year, 2025);
    EXPECT_EQ(month.month, 2);
    EXPECT_EQ(ListMonthComment(month), ";fide-list 2025-02");
    // The month must be two digits from 01 to 12, the keyword must match and nothing may follow.
    for (const char* bad : {"fide-list 2025-13", "fide-list 2025-2", "fide-list FEB25",
                            "fide-list 2025-02 x", "list 2025-02"}) {
        SCOPED_TRACE(bad);
        ListMonth none;
        EXPECT_FALSE(ParseListMonthComment(bad, none));
        // A failed parse leaves the caller's month empty, so it cannot be mistaken for a known
        // one.
        EXPECT_EQ(none.year, 0);
    }
}

TEST(FideIdFromText, TakesOnlyDigits) {
    EXPECT_EQ(FideIdFromText("1503014"), 1503014u);
    // Zero is the answer for text that is no ID, so "0" itself cannot be told from a failure. Even
    // a leading blank is refused: the caller has to trim first.
    for (const char* none : {"", "?", "-", "0", " 1503014", "1503014x", "12345678901"})
        EXPECT_EQ(FideIdFromText(none), 0u) << none;
}

TEST(ReadRatingFileIdentity, KeepsTheLinesAsWithoutItAndTheIdentitiesBeside) {
    const std::string withIdentity = ";fide-list 2025-02\r\n"
                                     "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990\r\n"
                                     "Someone, Else 2700 ; a comment of the user's\r\n"
                                     "(*\r\n"
                                     "Hidden, Player 2650 ;fide 999 NOR - -\r\n"
                                     "*)\r\n"
                                     "Caruana, Fabiano 2803 ;fide 2020009 USA GM 1992\r\n"
                                     "Bad, Rating 123 ;fide 777 NOR - -\r\n";
    // What a reader without identities should be left with: the month line, the comment block and
    // the identity comments are gone, the user's own comment stays.
    const std::string plain = "Carlsen, Magnus 2833\r\n"
                              "Someone, Else 2700 ; a comment of the user's\r\n"
                              "Caruana, Fabiano 2803\r\n"
                              "Bad, Rating 123\r\n";
    const RatingRead read = ReadRatingBytes(withIdentity);
    const RatingRead bare = ReadRatingBytes(plain);
    EXPECT_EQ(read.table.lines, bare.table.lines);
    ASSERT_TRUE(HasIdentities(read.table));
    EXPECT_FALSE(HasIdentities(bare.table));
    EXPECT_EQ(bare.table.month.year, 0);
    EXPECT_EQ(read.table.month.year, 2025);
    EXPECT_EQ(read.table.month.month, 2);
    // Identities run parallel to the lines, one entry for each kept line, so the entry of line n
    // is at index n - 1.
    ASSERT_EQ(read.table.identities.size(), read.table.lines.size());
    EXPECT_EQ(FindLineByFideId(read.table, 1503014), 1);
    EXPECT_EQ(FindLineByFideId(read.table, 2020009), 3);
    EXPECT_EQ(FindLineByFideId(read.table, 999), 0); // inside a comment block
    EXPECT_EQ(FindLineByFideId(read.table, 777), 0); // a line not kept
    EXPECT_EQ(FindLineByFideId(read.table, 0), 0);
    EXPECT_EQ(IdentityOfLine(read.table, 2), nullptr);
    ASSERT_NE(IdentityOfLine(read.table, 3), nullptr);
    EXPECT_EQ(IdentityOfLine(read.table, 3)->federation, "USA");
    EXPECT_EQ(IdentityOfLine(bare.table, 1), nullptr);
}

} // namespace
