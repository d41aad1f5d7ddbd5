// Menu entries handed to the item editors: what each entry changes and what it shows.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "EditorTexts.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "SettingsFiles.h"
#include "settings/RunRec.h"
#include "settings/SettingsMenu.h"

namespace {

// Feeds menu entries to the item editor and checks what each one does to the settings and prints
// on the console. Each table row starts from the default settings, adjusts them with its setup
// step, and applies the expected change to a copy. The editor then works on the first record, and
// both are compared as text, so a change to a setting that should have stayed alone fails as well.
// Rows that end the program are judged by exit code and output only.
RunRec DefaultSettings() {
    return MenuDefaults();
}

// Every field in one line, so a mismatch shows the whole record.
std::string Describe(const RunRec& r) {
    // A setting that is missing from this line could change without any row noticing, so a field
    // added to the record has to be added here too.
    return "Process=" + std::to_string(r.Process) + " Selection=" + std::to_string(r.Selection) +
           " Consider=" + std::to_string(r.ConsiderLevel) +
           " Auto=" + std::to_string(r.AutoSelect) + " Log=" + std::to_string(r.Log) +
           " Learn=" + std::to_string(r.Learn) + " Pgn=" + r.PgnInputFile +
           " Rating=" + r.RatingFile + " Learning=" + r.LearningFile +
           " Normalized=" + r.NormalizedOutFile + " Rated=" + r.RatedOutFile +
           " Unranked=" + r.UnrankedOutFile;
}

// Printed without a further question when the entry names no item or when the current process does
// not offer that item.
const char* const Invalid = "\n invalid entry (enter a single character from list--or Q to Quit)\n";
const char* const NoNormalization = "\n no normalization can occur below 9\n";
// The numbers shown are one higher than the stored value: choice 3 stores Process 2.
const char* const ProcessList = "\n   1 Normalize & assign ratings only\n"
                                "   2 Normalize, assign, & separate games by ranking\n"
                                "   3 Update/Refresh rating values in Learning file (.LRN)\n"
                                " > ";
// Unlike the process choices, these are stored as shown: choice 2 stores Selection 2.
const char* const SelectionList = "\n   1 Select if either player matched\n"
                                  "   2 Select only if both players matched\n"
                                  " > ";
// The question is asked again after this text. Rows that join two of these constants wrap the
// first in std::string, because + cannot join two plain character pointers.
const char* const NotValid = " choice not valid\n";

struct ItemCase {
    const char* entry;
    const char* script;
    // Plain function pointers, so the lambdas in the table must not capture anything.
    void (*setup)(RunRec&);  // from the defaults
    // Runs on a copy made after setup, so it only has to state what the entry changes.
    void (*expect)(RunRec&); // the defaults after setup, changed as the entry should
    std::string output;
    int exitCode = -1; // -1: the editor returns
};

// As setup it keeps the defaults; as expectation it says that the entry changes nothing.
void Nothing(RunRec&) {}
// Serves both as the starting state of a refresh run and as the expected result of choosing it
// with "1 3".
void Refresh(RunRec& r) {
    r.Process = 2;
}
void Separate(RunRec& r) {
    r.Process = 1;
}

// An entry is an item key, optionally followed by a value. With a usable value levels and choices
// are set without a question; otherwise the editor asks and reads from the script. Enter at a
// level question gives the default, 2 for Consider and 9 for Auto Select, even if another value
// was set before.
const ItemCase ItemCases[] = {
    // Levels.
    {"3 5", "", Nothing, [](RunRec& r) { r.ConsiderLevel = 5; }, ""},
    {"3", "\n", [](RunRec& r) { r.ConsiderLevel = 6; }, [](RunRec& r) { r.ConsiderLevel = 2; },
     "\n Consider level (0 - 10) > "},
    {"3", "7\n", Nothing, [](RunRec& r) { r.ConsiderLevel = 7; }, "\n Consider level (0 - 10) > "},
    {"3 11", "", Nothing,
     [](RunRec& r) {
         // 11 is cut to the upper limit 10 with a bell. Auto Select stands at 9 by default and is
         // raised along, so that it does not lie below the Consider level.
         r.ConsiderLevel = 10;
         r.AutoSelect = 10;
     },
     "\a"},
    {"3 10", "", Nothing,
     [](RunRec& r) {
         // Auto Select is raised here too but no bell sounds: the bell in the row above belongs to
         // the cut from 11 to 10.
         r.ConsiderLevel = 10;
         r.AutoSelect = 10;
     },
     ""},
    {"3 x", "  4  \n", Nothing, [](RunRec& r) { r.ConsiderLevel = 4; },
     std::string(NotValid) + "\n Consider level (0 - 10) > "},
    {"3 -1", "0\n", Nothing, [](RunRec& r) { r.ConsiderLevel = 0; },
     std::string(NotValid) + "\n Consider level (0 - 10) > "},
    {"3", "quit\n", Nothing, Nothing, "\n Consider level (0 - 10) > ", 0},
    {"4 8", "", Nothing,
     [](RunRec& r) {
         // A level below 9 rules out normalization only, so Process moves from 0 to 1, with a bell
         // and the message.
         r.AutoSelect = 8;
         r.Process = 1;
     },
     std::string("\a") + NoNormalization},
    {"4 0", "", Nothing,
     [](RunRec& r) {
         // The 0 first pulls the Consider level down from 2 to 0, then Auto Select itself is
         // lifted to its lower limit 1. As 1 is below 9, Process changes as well.
         r.ConsiderLevel = 0;
         r.AutoSelect = 1;
         r.Process = 1;
     },
     std::string("\a\a") + NoNormalization},
    {"4 5x", "", Nothing,
     [](RunRec& r) {
         // The value 5x gives the same result as 0, not as 5.
         r.ConsiderLevel = 0;
         r.AutoSelect = 1;
         r.Process = 1;
     },
     std::string("\a\a") + NoNormalization},
    {"4 3", "", [](RunRec& r) { r.ConsiderLevel = 5; },
     [](RunRec& r) {
         // 3 is below the Consider level of 5, which therefore comes down to 3 with it.
         r.ConsiderLevel = 3;
         r.AutoSelect = 3;
         r.Process = 1;
     },
     std::string("\a") + NoNormalization},
    {"4 11", "", Nothing, [](RunRec& r) { r.AutoSelect = 10; }, "\a"},
    {"4", "\n", [](RunRec& r) { r.AutoSelect = 10; }, [](RunRec& r) { r.AutoSelect = 9; },
     "\n Auto Select (1 - 10) > "},
    // Process and Selection.
    {"01", "\n", Nothing, Nothing, ProcessList},
    {"1 2", "", Nothing, Separate, ""},
    {"1 3", "", Nothing, Refresh, ""},
    {"1", "x\n3\n", Nothing, Refresh, std::string(ProcessList) + NotValid + ProcessList},
    {"1 9", "1\n", Separate, [](RunRec& r) { r.Process = 0; }, std::string(NotValid) + ProcessList},
    {"1", "q\n", Nothing, Nothing, ProcessList, 0},
    {"2 2", "", Nothing, Nothing, "\a\n choice must be 1 for normalization only\n"},
    {"2 2", "", Separate,
     [](RunRec& r) {
         // Selection 2 is accepted because Process is 1. The row before tries the same entry with
         // Process 0 and is refused with a bell.
         r.Process = 1;
         r.Selection = 2;
     },
     ""},
    {"2", "\n",
     [](RunRec& r) {
         // Starts from 2 to show that Enter keeps the current selection, where at the level
         // questions it brings back the default.
         r.Process = 1;
         r.Selection = 2;
     },
     [](RunRec& r) {
         r.Process = 1;
         r.Selection = 2;
     },
     SelectionList},
    {"2", "3\n1\n", Separate, Separate, std::string(SelectionList) + NotValid + SelectionList},
    // Flags.
    {"5 n", "", Nothing, [](RunRec& r) { r.Log = 0; }, ""},
    {"6 No", "", Nothing, [](RunRec& r) { r.Learn = 0; }, ""},
    {"5", "\n", [](RunRec& r) { r.Log = 0; }, [](RunRec& r) { r.Log = 0; },
     "\n Write log file? y/n > "},
    {"6", "x\nY\n", [](RunRec& r) { r.Learn = 0; }, [](RunRec& r) { r.Learn = 1; },
     "\n Update Learning file? y/n > " + std::string(NotValid) + "\n Update Learning file? y/n > "},
    {"5 Q", "", Nothing, Nothing, "", 0},
    // Keys a and b and entries that name no item.
    {"a out.pgn", "\n", Nothing, [](RunRec& r) { r.NormalizedOutFile = "out.pgn"; },
     EditorOpens("Normalized games", "out.pgn")},
    {"A out.pgn", "\n", Nothing, [](RunRec& r) { r.NormalizedOutFile = "out.pgn"; },
     EditorOpens("Normalized games", "out.pgn")},
    {"a", "\n", Separate, Separate, EditorOpens("Rated players", "TrialOut.txt")},
    {"a rated.pgn", "\n", Separate,
     [](RunRec& r) {
         // Key a changes a different field depending on Process: the normalized file with 0, the
         // rated file with 1. The editor label changes with it.
         r.Process = 1;
         r.RatedOutFile = "rated.pgn";
     },
     EditorOpens("Rated players", "rated.pgn")},
    {"b rest.pgn", "\n", Nothing, [](RunRec& r) { r.UnrankedOutFile = "rest.pgn"; },
     EditorOpens("Normalized games", "rest.pgn")},
    {"B", "\n", Separate, Separate, EditorOpens("Rated players", "toss.txt")},
    {"c", "", Nothing, Nothing, Invalid},
    {"12", "", Nothing, Nothing, Invalid},
    {"0 5", "", Nothing, Nothing, Invalid},
    {"0", "", Nothing, Nothing, Invalid},
    {"3 5 6", "", Nothing, Nothing, Invalid},
    {"AB", "", Nothing, Nothing, Invalid},
    {"99999999999", "", Nothing, Nothing, Invalid},
    // A refresh run takes only items 1, 8 and 9.
    {"2 1", "", Refresh, Refresh, Invalid},
    {"3 5", "", Refresh, Refresh, Invalid},
    {"4 9", "", Refresh, Refresh, Invalid},
    {"5 n", "", Refresh, Refresh, Invalid},
    {"6 n", "", Refresh, Refresh, Invalid},
    {"7 games", "", Refresh, Refresh, Invalid},
    {"a out.pgn", "", Refresh, Refresh, Invalid},
    {"b out.pgn", "", Refresh, Refresh, Invalid},
    {"1 1", "", Refresh, [](RunRec& r) { r.Process = 0; }, ""},
    {"8", "\nn\n", Refresh, Refresh,
     EditorOpens("Rating file", "RateAll.txt") + "\n Use Learning file RateAll.lrn? y/n > "},
    {"9 new.lrn", "\n", Refresh,
     [](RunRec& r) {
         r.Process = 2;
         r.LearningFile = "new.lrn";
     },
     EditorOpens("Learning file", "new.lrn")},
    // File names: extension completion, the learning file question, defaults.
    {"7 games", "\n", Nothing, [](RunRec& r) { r.PgnInputFile = "games.txt"; },
     EditorOpens("PGN Games input file", "games.txt")},
    // A pattern is not taken for the file that it matches.
    {"7 Tri?l.txt", "\nn\ny\n", Nothing, [](RunRec&) {},
     EditorOpens("PGN Games input file", "Tri?l.txt") +
         "\n File Tri?l.txt could not be found. Try again? y/n > "
         "\n Restore default file? y/n > "},
    {"8 ratings", "\ny\n", Nothing,
     [](RunRec& r) {
         // The name is completed to ratings.rtg although ratings.doc exists too. The learning file
         // offered is the rating name with .lrn in place of its extension; y takes over both
         // names, and n in the next row only the rating file. No ratings.lrn has to exist for
         // that.
         r.RatingFile = "ratings.rtg";
         r.LearningFile = "ratings.lrn";
     },
     EditorOpens("Rating file", "ratings.rtg") + "\n Use Learning file ratings.lrn? y/n > "},
    {"8 ratings", "\nn\n", Nothing, [](RunRec& r) { r.RatingFile = "ratings.rtg"; },
     EditorOpens("Rating file", "ratings.rtg") + "\n Use Learning file ratings.lrn? y/n > "},
    {"8 ratings", "\nq\n", Nothing, Nothing,
     EditorOpens("Rating file", "ratings.rtg") + "\n Use Learning file ratings.lrn? y/n > ", 0},
    {"7 missing", "\nn\ny\n", [](RunRec& r) { r.PgnInputFile = "old.pgn"; },
     [](RunRec& r) { r.PgnInputFile = "Trial.txt"; },
     EditorOpens("PGN Games input file", "missing") +
         "\n File missing could not be found. Try again? y/n > "
         "\n Restore default file? y/n > "},
    {"7", "*\n", [](RunRec& r) { r.PgnInputFile = "games.txt"; },
     [](RunRec& r) { r.PgnInputFile = "Trial.txt"; },
     EditorOpens("PGN Games input file", "games.txt")},
    {"9 *", "", [](RunRec& r) { r.LearningFile = "other.lrn"; },
     [](RunRec& r) { r.LearningFile = "RateAll.lrn"; }, ""},
    {"a *", "", [](RunRec& r) { r.NormalizedOutFile = "x.pgn"; },
     [](RunRec& r) { r.NormalizedOutFile = "TrialOut.txt"; }, ""},
    {"b *", "", [](RunRec& r) { r.UnrankedOutFile = "x.pgn"; },
     [](RunRec& r) { r.UnrankedOutFile = "toss.txt"; }, ""},
};

} // namespace

TEST(EditItem, EntriesChangeTheirSettings) {
    WorkingFolder work;
    // The files that the input items must find. ratings is there with two extensions so that the
    // order of the search shows, and "missing" is deliberately not among them.
    for (const char* name : {"Trial.txt", "RateAll.txt", "games.txt", "ratings.rtg", "ratings.doc"})
        work.folder.Write(name, "x\r\n");
    for (const ItemCase& c : ItemCases) {
        SCOPED_TRACE(std::string("entry \"") + c.entry + "\", script \"" + c.script + "\"");
        RunRec rec = DefaultSettings();
        c.setup(rec);
        // Copied after setup and before the editor runs; taken later, the copy would already
        // contain the changes under test.
        RunRec expected = rec;
        c.expect(expected);
        ScriptedConsole sc(c.script);
        EXPECT_EQ(ExitCodeOf([&] { EditItem(sc.con, c.entry, rec); }), c.exitCode);
        // After a quit nothing is kept, so the record is looked at only when the editor returns.
        if (c.exitCode == -1) {
            EXPECT_EQ(Describe(rec), Describe(expected));
        }
        // Compared for rows that end the program too, so the last question before the exit is
        // checked as well.
        EXPECT_EQ(sc.Output(), c.output);
    }
}

TEST(EditItem, OutputNamesLeaveNoProbeBehind) {
    WorkingFolder work;
    RunRec rec = DefaultSettings();
    ScriptedConsole sc("\n");
    // The learning file does not exist yet and its name is still accepted with Enter. Checking
    // that the path can be used must leave no empty file in the folder.
    EditItem(sc.con, "9 fresh.lrn", rec);
    EXPECT_EQ(rec.LearningFile, "fresh.lrn");
    EXPECT_FALSE(work.folder.Exists("fresh.lrn"));
}
