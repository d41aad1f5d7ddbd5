// Who each player is, written by cadmelon-list: the identity comment after
// each rating, the list's month line, the bare format of --no-identity, the
// lines cut for the comment, a rating file's identities kept, and --games
// keeping the line of every FIDE ID the games carry. Every file written is
// read back with the main program's own rating file reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "ListTestSupport.h"
#include "RatingBytes.h"
#include "RunProgram.h"
#include "TextLines.h"
#include "list/ListRead.h"
#include "list/Narrow.h"
#include "resolve/GamePlayers.h"

namespace {

const std::string FideData = CADMELON_FIDE_DATA;

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    EXPECT_TRUE(SplitCrLf(bytes, lines));
    return lines;
}

// The player lines of a file, without its comment lines.
std::vector<std::string> PlayerLines(const std::string& bytes) {
    std::vector<std::string> players;
    for (const std::string& line : Lines(bytes))
        if (line.rfind(";", 0) != 0)
            players.push_back(line);
    return players;
}

// A line without its identity comment.
std::string Bare(const std::string& line) {
    const size_t at = line.find(" ;fide ");
    return at == std::string::npos ? line : line.substr(0, at);
}

} // namespace

TEST(ListIdentity, ALineTellsWhoThePlayerIsAndTheListItsMonth) {
    const std::string bytes =
        ListRunOutput({"--fed", "AUS", "--min", "2480", FideData + "/standard_rating_list.zip"});
    EXPECT_EQ(bytes,
              "; cadmelon-list 3.5: standard_rating_list.zip:standard_rating_list.txt (FIDE text "
              "list of one kind, month FEB25), standard ratings; 1715 records, 0 bad, 0 unrated, "
              "0 outside 1000..3000, 1708 filtered out, 7 kept, 7 written\r\n"
              "; --fed AUS --min 2480 --limit 16000\r\n"
              ";fide-list 2025-02\r\n"
              "Cheng, Bobby 2594 ;fide 4300033 AUS GM 1997\r\n"
              "Smirnov, Anton 2586 ;fide 3208923 AUS GM 2001\r\n"
              "Kuybokarov, Temur 2550 ;fide 14203049 AUS GM 2000\r\n"
              "Rogers, Ian 2545 ;fide 3200019 AUS GM 1960\r\n"
              "Tan, Justin 2512 ;fide 3206882 AUS GM 1997\r\n"
              "Smetankin, Stanislav 2495 ;fide 13500945 AUS IM 1980\r\n"
              "Illingworth, Max 2493 ;fide 3205207 AUS GM 1992\r\n");
    // The bare format: the same lines without the comments and the month.
    const std::string bare = ListRunOutput(
        {"--no-identity", "--fed", "AUS", "--min", "2480", FideData + "/standard_rating_list.zip"});
    std::vector<std::string> expected;
    for (const std::string& line : Lines(bytes))
        if (line.rfind(";fide-list", 0) != 0)
            expected.push_back(Bare(line));
    EXPECT_EQ(Lines(bare), expected);
}

TEST(ListIdentity, EveryLayoutReadsBackAsTheBareTablePlusTheIdentities) {
    struct Case {
        std::string list;
        int year, month; // of the month line; 0: none
    };
    const Case cases[] = {
        // The combined lists name no month: their file's date in the archive does.
        {"players_list.zip", 2025, 2},
        {"players_list_xml.zip", 2025, 2},
        {"standard_rating_list.zip", 2025, 2},
    };
    std::vector<std::string> first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const std::string path = FideData + "/" + c.list;
        const RatingRead with = ReadRatingBytes(ListRunOutput({path}));
        const RatingRead bare = ReadRatingBytes(ListRunOutput({"--no-identity", path}));
        EXPECT_EQ(with.console, "");
        EXPECT_EQ(bare.console, "");
        EXPECT_EQ(with.table.lines, bare.table.lines);
        EXPECT_EQ(with.table.lines.size(), 1715u);
        EXPECT_FALSE(HasIdentities(bare.table));
        EXPECT_EQ(bare.table.month.year, 0);
        ASSERT_TRUE(HasIdentities(with.table));
        ASSERT_EQ(with.table.identities.size(), with.table.lines.size());
        for (const PlayerIdentity& identity : with.table.identities)
            EXPECT_NE(identity.fideId, 0u);
        EXPECT_EQ(with.table.month.year, c.year);
        EXPECT_EQ(with.table.month.month, c.month);
        // Found by ID: Carlsen's line, and a player FIDE gives no title and
        // no birth year.
        const int carlsen = FindLineByFideId(with.table, 1503014);
        ASSERT_GT(carlsen, 0);
        EXPECT_EQ(with.table.lines[static_cast<size_t>(carlsen) - 1], "Carlsen, Magnus 2833");
        const PlayerIdentity* identity = IdentityOfLine(with.table, carlsen);
        ASSERT_NE(identity, nullptr);
        EXPECT_EQ(identity->federation, "NOR");
        EXPECT_EQ(identity->title, "GM");
        EXPECT_EQ(identity->birthYear, 1990);
        const int none = FindLineByFideId(with.table, 3201988);
        ASSERT_GT(none, 0);
        EXPECT_EQ(with.table.lines[static_cast<size_t>(none) - 1], "Kontorovich, Michael 2385");
        EXPECT_EQ(IdentityComment(*IdentityOfLine(with.table, none)), ";fide 3201988 AUS - -");
        // The three layouts of the same players give the same lines.
        if (first.empty())
            first = with.table.lines;
        EXPECT_EQ(with.table.lines, first);
    }
}

TEST(ListIdentity, OddListsReadBackAsTheBareTablePlusTheIdentities) {
    // Bad records, names of ISO-8859-1, lines the reader reports, no IDs.
    struct Case {
        std::string file;
        size_t identities; // lines with an identity comment
    };
    const Case cases[] = {
        {"bad_records_foa.txt", 2},       {"bad_records.xml", 2},
        {"latin1_names.xml", 0},          {"odd_rating_file.txt", 0},
        {"every_bad_line_kind.txt", 0},   {"players_list_foa.txt", 40},
        {"standard_rating_list.xml", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string with = ListRunOutput({ListFixture(c.file)});
        const std::string bare = ListRunOutput({"--no-identity", ListFixture(c.file)});
        const RatingRead withRead = ReadRatingBytes(with);
        const RatingRead bareRead = ReadRatingBytes(bare);
        EXPECT_EQ(withRead.table.lines, bareRead.table.lines);
        EXPECT_EQ(withRead.console, bareRead.console);
        size_t count = 0;
        for (const PlayerIdentity& identity : withRead.table.identities)
            count += identity.fideId != 0;
        EXPECT_EQ(count, c.identities);
        // Without identities the file is the bare one, byte for byte.
        if (c.identities == 0) {
            EXPECT_EQ(with, bare);
        }
    }
}

TEST(ListIdentity, ALongNameIsCutSoThatTheWholeCommentFits) {
    TempFolder folder;
    const std::string longName = "Longname, " + std::string(300, 'x');
    folder.Write("list.xml",
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<playerslist>\n"
                 "<player><fideid>1234567890</fideid><name>" +
                     longName +
                     "</name><country>NOR</country><title>WCM</title><rating>2100</rating>"
                     "<birthday>2001</birthday><flag></flag></player>\n"
                     "<player><fideid>12</fideid><name>Short, One</name><country>NOR</country>"
                     "<title></title><rating>2000</rating><birthday></birthday><flag></flag>"
                     "</player>\n</playerslist>\n");
    const ListRunOutcome with = RunListBinary(folder.path, {"-o", "-", "list.xml"});
    const ListRunOutcome bare =
        RunListBinary(folder.path, {"--no-identity", "-o", "-", "list.xml"});
    ASSERT_EQ(with.exitCode, 0);
    ASSERT_EQ(bare.exitCode, 0);
    const std::vector<std::string> lines = Lines(with.out);
    ASSERT_EQ(lines.size(), 3u);
    const std::string cut = longName.substr(0, MaxListNameLength);
    EXPECT_EQ(lines[1], cut + " 2100 ;fide 1234567890 NOR WCM 2001");
    // A title of three letters leaves one character of the longest comment.
    EXPECT_EQ(lines[1].size(), MaxRatingLineRead - 1);
    EXPECT_EQ(lines[2], "Short, One 2000 ;fide 12 NOR - -");
    // Both formats cut the name alike, and read as the same table.
    EXPECT_EQ(Lines(bare.out)[1], cut + " 2100");
    const RatingRead withRead = ReadRatingBytes(with.out);
    EXPECT_EQ(withRead.table.lines, ReadRatingBytes(bare.out).table.lines);
    ASSERT_EQ(withRead.table.identities.size(), 2u);
    EXPECT_EQ(withRead.table.identities[0].fideId, 1234567890u);
    EXPECT_EQ(withRead.table.identities[0].title, "WCM");
    EXPECT_EQ(withRead.table.identities[0].birthYear, 2001);
}

TEST(ListIdentity, ARatingFileKeepsItsIdentitiesAndItsMonth) {
    TempFolder folder;
    folder.Write("old.txt", "; an older rating file\r\n"
                            ";fide-list 2025-01\r\n"
                            "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990\r\n"
                            "Someone, Else 2700 ; a comment of the user's\r\n"
                            "Tari, Aryan 2621 ;fide   1510045  NOR GM  1999\r\n");
    const std::vector<std::string> lines = Lines(ListRunOutput({folder.File("old.txt")}));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], ";fide-list 2025-01");
    EXPECT_EQ(lines[2], "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990");
    EXPECT_EQ(lines[3], "Someone, Else 2700");
    EXPECT_EQ(lines[4], "Tari, Aryan 2621 ;fide 1510045 NOR GM 1999");
    // A rating file without identities is written as it always was.
    folder.Write("plain.txt", "Carlsen, Magnus 2833\r\nTari, Aryan 2621\r\n");
    const std::vector<std::string> plain = Lines(ListRunOutput({folder.File("plain.txt")}));
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[1], "Carlsen, Magnus 2833");
    EXPECT_EQ(plain[2], "Tari, Aryan 2621");
}

// An ID names one player: of the lines that share one, the first written
// (the highest rated) keeps it and the others are written without identity,
// so that the file written reads without a repeated ID.
TEST(ListIdentity, NeverWritesAFideIdTwice) {
    const std::string xmlPlayer = "<player><fideid>1503014</fideid><name>%s</name>"
                                  "<country>NOR</country><title>GM</title><rating>%s</rating>"
                                  "<birthday>1990</birthday><flag></flag></player>\n";
    auto player = [&](const std::string& name, const std::string& rating) {
        std::string text = xmlPlayer;
        text.replace(text.find("%s"), 2, name);
        text.replace(text.find("%s"), 2, rating);
        return text;
    };
    struct Case {
        const char* what;
        std::string file, bytes;
        std::vector<std::string> args;
        std::vector<std::string> players; // the player lines written
        std::string err;                  // what standard error says of it
    } cases[] = {
        {"a rating file edited by hand",
         "old.txt",
         "Caruana, Fabiano 2803 ;fide 1503014 USA GM 1992\r\n"
         "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990\r\n"
         "Tari, Aryan 2621 ;fide 1510045 NOR GM 1999\r\n"
         "Someone, Else 2600 ;fide 1503014 NOR - -\r\n",
         {},
         {"Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990", "Caruana, Fabiano 2803",
          "Tari, Aryan 2621 ;fide 1510045 NOR GM 1999", "Someone, Else 2600"},
         "cadmelon-list: old.txt: 2 lines have the FIDE ID of a line above; written without "
         "identity\n"},
        {"a FIDE list that holds a record twice",
         "list.xml",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<playerslist>\n" +
             player("Carlsen, Magnus", "2833") + player("Carlsen, Magnus", "2833") +
             "</playerslist>\n",
         {},
         {"Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990", "Carlsen, Magnus 2833"},
         "cadmelon-list: list.xml: 1 line has the FIDE ID of a line above; written without "
         "identity\n"},
        {"the bare format has nothing to say",
         "old.txt",
         "Caruana, Fabiano 2803 ;fide 1503014 USA GM 1992\r\n"
         "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990\r\n",
         {"--no-identity"},
         {"Carlsen, Magnus 2833", "Caruana, Fabiano 2803"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.Write(c.file, c.bytes);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "out.txt", c.file});
        const ListRunOutcome run = RunListBinary(folder.path, args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(folder.Read(c.file), c.bytes);
        const std::string written = folder.Read("out.txt");
        EXPECT_EQ(PlayerLines(written), c.players);
        if (c.err.empty())
            EXPECT_EQ(run.err.find("FIDE ID"), std::string::npos) << run.err;
        else
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        // The main program reads the file without a word about it.
        EXPECT_EQ(ReadRatingBytes(written).console, "");
    }
}

TEST(ListIdentity, TheMonthOfAListFromItsHeaderOrFileName) {
    struct Case {
        std::string name;
        bool word; // read as a header word, else as a file name
        int year, month;
    };
    const Case cases[] = {
        {"FEB25", true, 2025, 2},
        {"DEC99", true, 1999, 12},
        {"Gms", true, 0, 0},
        {"FEB2", true, 0, 0},
        {"standard_feb25frl.zip", false, 2025, 2},
        {"blitz_jan03frl_xml.xml", false, 2003, 1},
        {"RAPID_OCT24FRL.TXT", false, 2024, 10},
        {"players_list_foa.txt", false, 0, 0},
        {"standard_rating_list.zip", false, 0, 0},
        {"xfeb25.txt", false, 0, 0},
        {"feb251.txt", false, 0, 0},
        {"fob25.txt", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListMonth month;
        const bool found =
            c.word ? ListMonthOfWord(c.name, month) : ListMonthOfFileName(c.name, month);
        EXPECT_EQ(found, c.year != 0);
        EXPECT_EQ(month.year, c.year);
        EXPECT_EQ(month.month, c.month);
    }
}

TEST(ListIdentity, AMonthlyFileNamesItsMonthInItsName) {
    TempFolder folder;
    folder.Write("standard_feb25frl_xml.xml", FileBytes(ListFixture("players_list_xml_foa.xml")));
    const std::vector<std::string> lines =
        Lines(ListRunOutput({folder.File("standard_feb25frl_xml.xml")}));
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[1], ";fide-list 2025-02");
}

TEST(ListIdentity, GamesKeepTheLineOfEveryFideIdTheyCarry) {
    TempFolder folder;
    // Sahl is named as no spelling finds him, by his ID only; an ID that is
    // not in the list keeps nothing.
    folder.Write("games.pgn", "[Event \"Test\"]\r\n[Site \"Oslo\"]\r\n[Date \"2025.02.01\"]\r\n"
                              "[White \"Carlsen, Magnus\"]\r\n[Black \"Zzyzx, Q\"]\r\n"
                              "[Result \"1-0\"]\r\n[BlackFideId \"1400231\"]\r\n"
                              "\r\n1. e4 e5 1-0\r\n\r\n"
                              "[Event \"Test\"]\r\n[Site \"Oslo\"]\r\n[Date \"2025.02.02\"]\r\n"
                              "[White \"Qqqq, W\"]\r\n[Black \"Carlsen, Magnus\"]\r\n"
                              "[Result \"0-1\"]\r\n[WhiteFideId \"99999999\"]\r\n"
                              "\r\n1. d4 d5 0-1\r\n");
    const std::string list = FideData + "/players_list.zip";
    const std::vector<std::string> lines =
        Lines(ListRunOutput({"--games", folder.File("games.pgn"), list}));
    const std::string sahl = "Sahl, Bjarke 2235 ;fide 1400231 NOR IM 1956";
    EXPECT_NE(std::find(lines.begin(), lines.end(), sahl), lines.end());
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990"),
        lines.end());
    // Within the limit the lines of the IDs come first.
    TempFolder run;
    const ListRunOutcome one = RunListBinary(
        run.path, {"--limit", "1", "-o", "-", "--games", folder.File("games.pgn"), list});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(PlayerLines(one.out), std::vector<std::string>{sahl});
    // The bare format keeps them too.
    EXPECT_EQ(PlayerLines(ListRunOutput(
                  {"--no-identity", "--limit", "1", "--games", folder.File("games.pgn"), list})),
              std::vector<std::string>{"Sahl, Bjarke 2235"});
}

TEST(ListIdentity, TheLinesOfTheIdsComeBeforeEveryNamesLines) {
    // The first line of each ID; an ID of no line finds none.
    EXPECT_EQ(LinesOfIds({5, 0, 7, 5}, {5, 7, 9}), (std::vector<size_t>{0, 2}));
    EXPECT_EQ(LinesOfIds({5, 0, 7}, {}), std::vector<size_t>{});
    const std::vector<std::string> lines = {"Aaronson, Bert 2500", "Cooper, Dan 2400",
                                            "Ellis, Fred 2300"};
    const std::vector<std::string> names = {PlayerNameKey("Aaronson, Bert")};
    NarrowResult result;
    NarrowToNames(lines, names, 1, NarrowOptions{}, result, {}, {2});
    EXPECT_EQ(result.kept, std::vector<size_t>{2});
    EXPECT_EQ(result.idLines, 1u);
    EXPECT_EQ(result.namesCut, 1u);
    NarrowToNames(lines, names, 16000, NarrowOptions{}, result, {}, {2});
    EXPECT_EQ(result.kept, (std::vector<size_t>{2, 0}));
    EXPECT_EQ(result.namesCut, 0u);
}

TEST(ListIdentity, ABirthYearThatCannotBeOneIsWrittenAsUnknown) {
    // FIDE's column sometimes holds "0988"; a year after the list's month
    // cannot be a birth year either.
    std::string list = FileBytes(ListFixture("standard_rating_list.txt"));
    const size_t first = list.find(" 1976 ");
    const size_t second = list.find(" 1983 ");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    list.replace(first + 1, 4, "0988");
    list.replace(second + 1, 4, "3000");
    TempFolder folder;
    folder.Write("list.txt", list);
    const std::vector<std::string> lines = Lines(ListRunOutput({folder.File("list.txt")}));
    bool sawStanford = false, sawRichards = false;
    for (const std::string& line : lines) {
        if (line.rfind("Stanford, Maxim Barth ", 0) == 0) {
            EXPECT_NE(line.find(" ;fide 408280 NOR IM -"), std::string::npos) << line;
            sawStanford = true;
        }
        if (line.rfind("Richards, Heather S ", 0) == 0) {
            EXPECT_NE(line.find(" ;fide 408697 AUS WIM -"), std::string::npos) << line;
            sawRichards = true;
        }
        PlayerIdentity identity;
        const size_t comment = line.find(" ;fide ");
        if (comment != std::string::npos) {
            ASSERT_TRUE(ParseIdentityComment(line.substr(comment + 2), identity)) << line;
            EXPECT_EQ(line.substr(comment + 1), IdentityComment(identity));
        }
    }
    EXPECT_TRUE(sawStanford);
    EXPECT_TRUE(sawRichards);
}
