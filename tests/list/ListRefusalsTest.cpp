// What cadmelon-list refuses, and how: a file that is no list, a text list of
// an unknown layout, a run that would write no player, an output that is not
// a rating file, a help or version answer that cannot be written. Each
// refusal says why, ends with 1 and leaves the old rating file as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "ListTestSupport.h"
#include "RunProgram.h"
#include "SettingsFiles.h"
#include "TextLines.h"
#include "list/ListRun.h"

namespace {

// A valid rating file with one player. It may be replaced, so when it survives, the reason is the
// refusal under test and not the rule that protects files of other kinds.
const std::string OldFile = "Kept, Old 2000\r\n";
const std::string Fide = std::string(CADMELON_FIDE_DATA) + "/players_list.zip";

// One refused run: what names the case in a failure message, and args go to the program without
// its own name.
struct RefusalCase {
    const char* what;
    std::vector<std::string> args;
    std::string message; // the last line of standard error, without the program's name
};

// Runs one case and checks that it ends with 1, prints nothing on standard output and leaves
// RateAll.txt alone. The old file is written anew each time, so the cases do not depend on one
// another. Where -o names another file, the caller has to check that file itself.
void ExpectRefused(const TempFolder& folder, const RefusalCase& c) {
    SCOPED_TRACE(c.what);
    folder.Write("RateAll.txt", OldFile);
    const ListRunOutcome run = RunListBinary(folder.path, c.args);
    EXPECT_EQ(run.exitCode, 1);
    // Reports may come before the refusal, so the last one is looked for. The comparison runs to
    // the end of the text, so nothing may follow it.
    const size_t last = run.err.rfind("cadmelon-list: ");
    ASSERT_NE(last, std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(last), "cadmelon-list: " + c.message + "\n");
    EXPECT_EQ(folder.Read("RateAll.txt"), OldFile);
    EXPECT_EQ(run.out, "");
}

// An in-process run with its two streams in files, standard error taken for
// a terminal or not.
struct StreamsRun {
    // Not an exit code that the tests here expect, so a value left unset would show up.
    int exitCode = -1;
    std::string err;
};

// Calls RunListProgram inside the test process, which lets a test choose the output stream and
// claim that standard error is a terminal. The file behind err is made and closed here, while out
// stays the caller's to close. Relative paths are taken from the test's own working directory, not
// from a TempFolder.
StreamsRun RunWithStreams(std::vector<std::string> args, std::FILE* out, bool terminal) {
    std::FILE* err = std::tmpfile();
    ListStreams streams;
    streams.out = out;
    streams.err = err;
    streams.errIsTerminal = terminal;
    args.insert(args.begin(), "cadmelon-list");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    StreamsRun run;
    run.exitCode = RunListProgram(static_cast<int>(args.size()), argv.data(), streams);
    // The stream was written and is now read: C requires a flush or a repositioning between the
    // two, and reading has to start at the beginning.
    std::fflush(err);
    std::rewind(err);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, err)) > 0)
        run.err.append(buffer, got);
    std::fclose(err);
    return run;
}

} // namespace

TEST(ListRefusals, AFileThatIsNoListIsRefused) {
    TempFolder folder;
    // Six lines with the blank one, but the message speaks of 5: blank lines are not counted. The
    // header of the CSV file below is, which makes its 3.
    folder.Write("games.pgn", "[Event \"Club\"]\r\n[White \"Doe, J\"]\r\n[Black \"Roe, K\"]\r\n"
                              "[Result \"1-0\"]\r\n\r\n1. e4 e5 1-0\r\n");
    folder.Write("players.csv", "Name,Fed,Rating\r\nCarlsen,NOR,2833\r\nCaruana,USA,2805\r\n");
    folder.Write("empty.txt", "");
    // "Hidden 2000" would be a player if it did not stand between (* and *). As comments are not
    // tried as players, the message says that the file holds none, not that its lines are wrong.
    folder.Write("comments.txt", "; nothing but comments\r\n(*\r\nHidden 2000\r\n*)\r\n");
    // A page under the name of an archive: the expected message is about its document type, so the
    // file is judged by its content and not by its ending.
    folder.Write("page.zip", "<!DOCTYPE html>\n<html><head><title>FIDE</title></head>"
                             "<body>Not found</body></html>\n");
    const std::string neither = "neither a FIDE rating list nor a rating file";
    const std::string kept = "; RateAll.txt is left as it was";
    const RefusalCase cases[] = {
        {"a PGN file",
         {"games.pgn"},
         "games.pgn: " + neither +
             ": none of its 5 lines is a name and a rating (it looks like a PGN file of games)" +
             kept},
        {"a CSV file",
         {"players.csv"},
         "players.csv: " + neither + ": none of its 3 lines is a name and a rating" + kept},
        {"an empty file", {"empty.txt"}, "empty.txt: is empty: " + neither + kept},
        {"a file of comments",
         {"comments.txt"},
         "comments.txt: " + neither + ": it holds no players" + kept},
        {"a web page saved as the archive",
         {"page.zip"},
         "page.zip:1: a document type declaration: not a FIDE list (it looks like a web page "
         "saved in its place)"},
    };
    for (const RefusalCase& c : cases)
        ExpectRefused(folder, c);
}

TEST(ListRefusals, AHeaderWithoutAColumnTheLayoutReadsIsAnUnknownLayout) {
    TempFolder folder;
    // FIDE's header less its Fed column: the birth years must not become
    // ratings of a rating file.
    folder.Write("noFed.txt", "ID Number      Name                 Sex Tit  SRtng B-day Flag\r\n"
                              "1503014        Carlsen, Magnus      M   GM   2833  1990\r\n");
    // "Player" stands where the Name column is expected, and Fed is missing as well.
    folder.Write("noName.txt", "ID Number      Player               Sex Tit  FEB25 Gms B-day\r\n"
                               "1503014        Carlsen, Magnus      M   GM   2833  9   1990\r\n");
    // Missing columns are reported together, in one message. Which ones are needed depends on the
    // kind: noFed.txt has SRtng, so by default only Fed is missing, while --kind rapid needs RRtng
    // too.
    const RefusalCase cases[] = {
        {"no Fed", {"noFed.txt"}, "noFed.txt:1: an unknown layout: the header has no Fed column"},
        {"no Name and Fed",
         {"noName.txt"},
         "noName.txt:1: an unknown layout: the header has no Name and Fed columns"},
        {"no rapid rating",
         {"--kind", "rapid", "noFed.txt"},
         "noFed.txt:1: an unknown layout: the header has no Fed and RRtng columns"},
    };
    for (const RefusalCase& c : cases)
        ExpectRefused(folder, c);
}

TEST(ListRefusals, ARunThatWouldWriteNoPlayerWritesNothing) {
    TempFolder folder;
    folder.Write("Trial.txt",
                 "[Event \"Club\"]\r\n[White \"Qqqq, Xxxx\"]\r\n[Black \"Zzzz, Y\"]\r\n"
                 "[Result \"1-0\"]\r\n\r\n1. e4 e5 1-0\r\n");
    folder.Write("header.txt", CombinedList({}));
    // The message repeats the filters in force, the default limit among them, so that the user
    // sees what kept the players out. A header alone gets other words, since no filter is to
    // blame. With --min 2900 the range 1000 to 3000 is still named, because the given minimum is a
    // filter apart from it.
    const RefusalCase cases[] = {
        {"--fed XYZ",
         {"--fed", "XYZ", Fide},
         "none of the 2231 players of " + Fide +
             ":players_list_foa.txt is rated from 1000 to 3000 and passes --fed XYZ --limit "
             "16000: nothing written; RateAll.txt is left as it was"},
        {"a header alone",
         {"header.txt"},
         "header.txt: holds no players: nothing written; RateAll.txt is left as it was"},
        {"--min above every rating",
         {"--min", "2900", Fide},
         "none of the 2231 players of " + Fide +
             ":players_list_foa.txt is rated from 1000 to 3000 and passes --min 2900 --limit "
             "16000: nothing written; RateAll.txt is left as it was"},
    };
    for (const RefusalCase& c : cases)
        ExpectRefused(folder, c);
}

TEST(ListRefusals, AFileThatIsNotARatingFileIsNeverReplaced) {
    TempFolder folder;
    // The settings name a learning file and a game file, so the refusals below depend on
    // Cadmelon.INI being read and not only on the program's default names.
    RunRec rec = TestSettings();
    rec.LearningFile = "Mine.lrn";
    rec.PgnInputFile = "games.pgn";
    folder.Write("Cadmelon.INI", SettingsFileFor(rec));
    const std::string learned = "KASPAROV G|Kasparov, Garry 2851|3|9\r\n";
    folder.Write("Mine.lrn", learned);
    folder.Write("games.pgn", "[Event \"Club\"]\r\n");
    folder.Write("other.pgn", "[Event \"Club\"]\r\n[White \"Doe, J\"]\r\n\r\n1. e4 1-0\r\n");
    folder.Write("CDLog.txt", "log\r\n");
    folder.Write("notes.txt", "Remember to renew the club membership\r\n");
    // The settings file is looked for beside the output: for -o ./sub/../Mine.lrn the message
    // names ./sub/../Cadmelon.INI.
    const std::string named = " named in ./Cadmelon.INI";
    const std::string never = "; a rating file never replaces it: choose another -o";
    // Mine.bak does not exist yet. It is refused because its name follows from that of the
    // learning file, whereas other.pgn and notes.txt are named nowhere and are refused for their
    // content.
    const RefusalCase cases[] = {
        {"the settings file",
         {"-o", "Cadmelon.INI", Fide},
         "Cadmelon.INI: is the settings file of cadmelon" + never},
        {"the learning file",
         {"-o", "Mine.lrn", Fide},
         "Mine.lrn: is the learning file" + named + never},
        {"the learning file by another name",
         {"-o", "./sub/../Mine.lrn", Fide},
         "./sub/../Mine.lrn: is the learning file named in ./sub/../Cadmelon.INI" + never},
        {"the learning file not made yet",
         {"-o", "Mine.bak", Fide},
         "Mine.bak: is the backup of the learning file" + named + never},
        {"the game file", {"-o", "games.pgn", Fide}, "games.pgn: is the game file" + named + never},
        {"the log", {"-o", "CDLog.txt", Fide}, "CDLog.txt: is the log of cadmelon" + never},
        {"another PGN file",
         {"-o", "other.pgn", Fide},
         "other.pgn: is a PGN file of games" + never},
        {"a file of notes",
         {"-o", "notes.txt", Fide},
         "notes.txt: is not a rating file: none of its lines is a name and a rating" + never},
    };
    // The path ./sub/../Mine.lrn resolves only if sub exists, so the folder must be made before
    // the cases run.
    ASSERT_EQ(mkdir(folder.File("sub").c_str(), 0700), 0);
    for (const RefusalCase& c : cases)
        ExpectRefused(folder, c);
    // ExpectRefused looks only at RateAll.txt, so the learning file, the output of two of the
    // cases, is checked here.
    EXPECT_EQ(folder.Read("Mine.lrn"), learned);
    EXPECT_FALSE(folder.Exists("Mine.bak"));
    // Without settings, the program's own names are kept from the list.
    TempFolder bare;
    bare.Write("RateAll.lrn", learned);
    ExpectRefused(bare, {"the default learning file",
                         {"-o", "RateAll.lrn", Fide},
                         "RateAll.lrn: is the learning file" + never});
    EXPECT_EQ(bare.Read("RateAll.lrn"), learned);
    // A rating file made before is replaced.
    const ListRunOutcome again = RunListBinary(folder.path, {"--limit", "3", Fide});
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

TEST(ListRefusals, HelpAndVersionThatCannotBeWrittenEndWithOne) {
    // On Linux a write to /dev/full fails for want of space. As the stream is buffered, the
    // failure may show only when it is flushed, so the program has to flush and check before it
    // settles on its exit code.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    for (const char* option : {"--help", "-h", "--version"}) {
        SCOPED_TRACE(option);
        const StreamsRun run = RunWithStreams({option}, full, false);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "cadmelon-list: cannot write to standard output\n");
    }
    std::fclose(full);
    TempFolder folder;
    const ListRunOutcome help = RunListBinary(folder.path, {"-h"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, ListUsageText());
}

TEST(ListRefusals, DashWritesTheRatingFileToStandardOutput) {
    TempFolder folder;
    const ListRunOutcome run = RunListBinary(folder.path, {"--limit", "2", "-o", "-", Fide});
    EXPECT_EQ(run.exitCode, 0);
    std::vector<std::string> lines;
    ASSERT_TRUE(SplitCrLf(run.out, lines));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990");
    EXPECT_EQ(run.err, "cadmelon-list: standard output: 2 lines written from 2231 records of " +
                           Fide +
                           ":players_list_foa.txt; month 2025-02 from the date of "
                           "players_list_foa.txt in the archive\n");
    EXPECT_FALSE(folder.Exists("-"));
    EXPECT_FALSE(folder.Exists("RateAll.txt"));
}

TEST(ListRefusals, FileBytesOnATerminalShowTheirControlCharacters) {
    const std::string zip = ListFixture("control_chars_in_member_name.zip");
    TempFolder folder;
    // The run is in-process, so the output needs its path within the folder: the default name
    // would land in the test's working directory.
    const std::string output = folder.File("RateAll.txt");
    const StreamsRun terminal = RunWithStreams({"-o", output, zip}, stdout, true);
    EXPECT_EQ(terminal.exitCode, 0);
    // Escape and bell: raw, the member's name could make a terminal act on it, for example change
    // its window title. In caret notation they read ^[ and ^G.
    EXPECT_EQ(terminal.err.find('\x1b'), std::string::npos);
    EXPECT_EQ(terminal.err.find('\x07'), std::string::npos);
    EXPECT_NE(terminal.err.find(zip + ":list^[]0;owned^G.txt"), std::string::npos) << terminal.err;
    // Elsewhere the bytes go out as they are.
    const StreamsRun piped = RunWithStreams({"-o", output, zip}, stdout, false);
    EXPECT_NE(piped.err.find(zip + ":list\x1b]0;owned\x07.txt"), std::string::npos);
}
