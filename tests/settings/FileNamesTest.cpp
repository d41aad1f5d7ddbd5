// File name entry: extension completion, the file search, the path probe and
// the dialogues for files to read and files to write.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "EditorTexts.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "settings/FileNames.h"

namespace {

// Checks file name handling against real files, folders, links, a pipe and a device, mostly inside
// a temporary working folder. The lower tests call the completion, the search and the path probe
// directly and compare their answers with tables. The two dialogues share one runner, which plays
// scripted answers and compares the final name, the way the call ended and the whole output. Since
// probing must not change the disk, the tests also look at the files again afterwards. The last
// test compares names by the file they lead to.
bool IsCharDevice(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

// Uses lstat because it looks at the link itself. stat would follow the link and fail on one whose
// target is missing, which is the case this is needed for.
bool IsLink(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

TEST(CompleteExtension, TakesTheFirstExtensionWithAFile) {
    // The working folder has to be set up before the first mkdir, because the relative names here
    // are resolved in the current folder.
    WorkingFolder work;
    mkdir("sub.d", 0755);
    // A folder with the extension that is tried first. The search must pass over it and go on to
    // folder.gam, the third extension in the list.
    mkdir("folder.pgn", 0755);
    for (const char* name :
         {"games.txt", "games.doc", "both.pgn", "both.txt", "folder.gam", "sub.d/games.pgn"})
        work.folder.Write(name, "x");
    // 61 characters and ".pgn" make 65, and the cut to 63 leaves the stem with ".p". That file
    // exists, so the shortened name is what the search finds.
    const std::string longStem(61, 'x');
    work.folder.Write(longStem + ".p", "x");

    // The extensions are run together, three letters each, and tried from left to right:
    // "pgntxtgamdoc" finds games.txt before games.doc, while "doctxt" finds games.doc first. If
    // none fits, the name comes back unchanged.
    struct Case {
        std::string name;
        std::string extensions;
        std::string expected;
    } cases[] = {
        {"games", "pgntxtgamdoc", "games.txt"},
        {"both", "pgntxtgamdoc", "both.pgn"},
        {"games", "doctxt", "games.doc"},
        {"folder", "pgntxtgamdoc", "folder.gam"}, // a folder is no file
        {"games.x", "pgntxtgamdoc", "games.x"},
        {"sub.d/games", "pgntxtgamdoc", "sub.d/games"}, // a period in the folder part counts
        {"nothing", "pgntxtgamdoc", "nothing"},
        {"games", "", "games"},
        {longStem, "pgn", longStem + ".p"}, // the completed name is cut to 63
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " with " + c.extensions);
        ScriptedConsole sc;
        EXPECT_EQ(CompleteExtension(sc.con, c.name, c.extensions), c.expected);
        EXPECT_EQ(sc.Output(), "");
    }
}

TEST(CompleteExtension, ListNotMadeOfThreeLetterExtensionsIsFatal) {
    // The Enter in the script answers the halt prompt. The list "pgntx" has five letters and so
    // cannot be split into threes, which stops the program with 999 before any name is tried.
    ScriptedConsole sc("\n");
    EXPECT_EQ(ExitCodeOf([&] { CompleteExtension(sc.con, "games", "pgntx"); }), 999);
    EXPECT_EQ(sc.Output(), "\nTerminating Error: Logic MiscUnit 397\nPress Enter to Halt...");
}

TEST(FileExists, FindsOrdinaryFilesByTheirNameOnly) {
    WorkingFolder work;
    mkdir("adir", 0755);
    // These names give the patterns below something to match: Tri?l.txt would fit Trial.txt, and
    // a*r would fit the folder adir. Read as a pattern, a[1].txt would stand for a1.txt and miss
    // the file of its own name.
    for (const char* name : {"Trial.txt", ".hidden.txt", "a[1].txt", "adir/inner.txt"})
        work.folder.Write(name, "x");
    struct Case {
        std::string name;
        bool expected;
    } cases[] = {
        {"Trial.txt", true},
        // A name is never taken for the other files it matches as a pattern.
        {"Tri?l.txt", false},
        {"T*.txt", false},
        {"[ST]rial.txt", false},
        {"missing.txt", false},
        {"adir", false}, // folders do not count
        {"a*r", false},
        {"adir/*.txt", false},
        {"adir/inner.txt", true},
        {"nodir/Trial.txt", false},
        {".hidden.txt", true}, // a hidden name given in full is found
        {".h*", false},
        {"a[1].txt", true}, // pattern characters are part of the name
        {work.folder.path + "/Trial.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedConsole sc;
        EXPECT_EQ(FileExists(sc.con, c.name), c.expected);
    }
}

TEST(FileExists, DevicesDoNotCount) {
    ScriptedConsole sc;
    EXPECT_FALSE(FileExists(sc.con, "/dev/null"));
}

TEST(FileExists, EmptyOrBlankOrStarNameIsNoFileAndNoFatalStop) {
    WorkingFolder work;
    // Even when files of these very names exist.
    for (const char* name : {" x.txt", "*.txt", "*"})
        work.folder.Write(name, "x");
    // The empty name is added only here because no file can be created under it. The inner check
    // covers the answer, the outer one that the call returns instead of stopping the program.
    for (const char* name : {"", " x.txt", "*.txt", "*"}) {
        SCOPED_TRACE(name);
        ScriptedConsole sc;
        EXPECT_EQ(ExitCodeOf([&] { EXPECT_FALSE(FileExists(sc.con, name)); }), -1);
        EXPECT_EQ(sc.Output(), "");
    }
}

TEST(PathIsUsable, ProbesNewNamesAndLeavesNothingBehind) {
    WorkingFolder work;
    ScriptedConsole sc;
    // Starts out as true, so the false expected below can only come from the call itself.
    bool exists = true;
    EXPECT_TRUE(PathIsUsable(sc.con, "new.txt", exists));
    EXPECT_FALSE(exists);
    EXPECT_FALSE(work.folder.Exists("new.txt"));
}

TEST(PathIsUsable, NeverDestroysWhatIsThere) {
    WorkingFolder work;
    mkdir("adir", 0755);
    // Opening a pipe for writing normally waits until something reads from it, so a probe that
    // simply opened this name could hang the test.
    mkfifo("pipe", 0644);
    // The link leads to a file that does not exist. Creating a file through it would make
    // nowhere.txt, which is checked for at the end.
    if (symlink("nowhere.txt", "dangling") != 0)
        ADD_FAILURE() << "cannot make a link";
    const std::string content = "keep me\r\n";
    for (const char* name : {"Trial.txt", ".hidden", "a[1].txt"})
        work.folder.Write(name, content);

    struct Case {
        std::string name;
        bool usable;
        // Compared only in rows where the path is usable. In the other rows it merely sets the
        // starting value of the variable passed in.
        bool exists;
    } cases[] = {
        {"Trial.txt", true, true},
        {".hidden", true, true},
        {"a[1].txt", true, true},
        {"Tri*.txt", true, false}, // only the name as written counts, which is new
        {"*x", false, false},
        {" x", false, false},
        {"adir", false, false},
        {"adir/", false, false},
        {"pipe", false, false},
        {"dangling", false, false},
        {"nodir/out.txt", false, false},
        {"/dev/null", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedConsole sc;
        // Begins with the opposite of the expected value, so a call that forgets to set it fails
        // in the usable rows.
        bool exists = !c.exists;
        EXPECT_EQ(PathIsUsable(sc.con, c.name, exists), c.usable);
        if (c.usable) {
            EXPECT_EQ(exists, c.exists);
        }
        EXPECT_EQ(sc.Output(), "");
    }
    // An existing file must come through the probe byte for byte. Opening it in a mode that
    // truncates would already show here as empty content.
    for (const char* name : {"Trial.txt", ".hidden", "a[1].txt"})
        EXPECT_EQ(work.folder.Read(name), content) << name;
    // The refused names must be unharmed too: the link is still a link, its target was not made,
    // and the device was not replaced by an ordinary file.
    EXPECT_TRUE(IsLink("dangling"));
    EXPECT_FALSE(work.folder.Exists("nowhere.txt"));
    EXPECT_FALSE(work.folder.Exists("Tri*.txt"));
    EXPECT_TRUE(IsCharDevice("/dev/null"));
}

namespace {

// One run of a dialogue. The proposed name goes in and the same variable is compared with
// expectedName afterwards, also when the program was ended.
struct DialogueCase {
    const char* what;
    std::string name;   // the proposed name
    const char* script; // answers to the editor and the questions
    std::string expectedName;
    std::string output;
    int exitCode = -1; // -1: the dialogue returns
};

// The labels must stay above the tables: strings at namespace scope are built in the order of
// their definition, and the table rows use them while they are being built.
const std::string InputLabel = "PGN Games input file";
const std::string OutputLabel = "Normalized games";
const char* const RestoreQuestion = "\n Restore default file? y/n > ";

// The name appears as it was left in the editor, not as first proposed. Answering n leads on to
// the restore question.
std::string NotFound(const std::string& name) {
    return "\n File " + name + " could not be found. Try again? y/n > ";
}

std::string BadPath(const std::string& name) {
    return "\n File " + name + " has bad path. Try again? y/n > ";
}

// The scripts answer editor and questions in turn. In "\nn\ny\n" the empty line accepts the name,
// n declines another try and y restores the default, which is handed back as "*". A second n
// instead of y ends the program with 0.
const DialogueCase InputCases[] = {
    {"an existing file is accepted", "Trial.txt", "\n", "Trial.txt",
     EditorOpens(InputLabel, "Trial.txt")},
    {"a pattern is no name of the files it matches", "T*l.txt", "\nn\ny\n", "*",
     EditorOpens(InputLabel, "T*l.txt") + NotFound("T*l.txt") + RestoreQuestion},
    {"a default request returns at once", "*", "", "*", ""},
    {"an asterisk typed in the editor asks nothing more", "Trial.txt", "*\n", "*",
     EditorOpens(InputLabel, "Trial.txt")},
    {"try again reopens the editor on the name as left", "gmaes.txt", "\ny\ngames.txt\n\n",
     "games.txt",
     EditorOpens(InputLabel, "gmaes.txt") + NotFound("gmaes.txt") +
         EditorOpens(InputLabel, "gmaes.txt") + EditorShowsAgain(InputLabel, "games.txt")},
    {"restoring the default gives the asterisk", "missing.txt", "\nn\ny\n", "*",
     EditorOpens(InputLabel, "missing.txt") + NotFound("missing.txt") + RestoreQuestion},
    {"no to both questions ends the program", "missing.txt", "\nn\nn\n", "missing.txt",
     EditorOpens(InputLabel, "missing.txt") + NotFound("missing.txt") + RestoreQuestion, 0},
    {"q at the try-again question ends the program", "missing.txt", "\nq\n", "missing.txt",
     EditorOpens(InputLabel, "missing.txt") + NotFound("missing.txt"), 0},
    {"q at the restore question ends the program", "missing.txt", "\nn\nq\n", "missing.txt",
     EditorOpens(InputLabel, "missing.txt") + NotFound("missing.txt") + RestoreQuestion, 0},
    {"a folder is not an input file", "adir", "\nn\ny\n", "*",
     EditorOpens(InputLabel, "adir") + NotFound("adir") + RestoreQuestion},
    {"a name that starts with an asterisk is tried again", "*.pgn", "\ny\nTrial.txt\n\n",
     "Trial.txt",
     EditorOpens(InputLabel, "*.pgn") + NotFound("*.pgn") + EditorOpens(InputLabel, "*.pgn") +
         EditorShowsAgain(InputLabel, "Trial.txt")},
};

// An existing file brings a bell and a warning but no question. In the corrected bad path,
// "adir/out.pgn" is one character shorter than "nodir/out.pgn"; its full stop, four from the end,
// cuts the rest, or a second n would remain.
const DialogueCase OutputCases[] = {
    {"a new file is accepted", "out.pgn", "\n", "out.pgn", EditorOpens(OutputLabel, "out.pgn")},
    {"an existing file is accepted with a warning", "old.pgn", "\n", "old.pgn",
     EditorOpens(OutputLabel, "old.pgn") + "\a\n Warning: file old.pgn already exists\n"},
    {"a default request returns at once", "*", "", "*", ""},
    {"an asterisk typed in the editor asks nothing more", "old.pgn", "*\n", "*",
     EditorOpens(OutputLabel, "old.pgn")},
    {"a missing folder is a bad path, corrected on try again", "nodir/out.pgn",
     "\ny\nadir/out.pgn\n\n", "adir/out.pgn",
     EditorOpens(OutputLabel, "nodir/out.pgn") + BadPath("nodir/out.pgn") +
         EditorOpens(OutputLabel, "nodir/out.pgn") + EditorShowsAgain(OutputLabel, "adir/out.pgn")},
    {"a bad path restored to the default", "nodir/out.pgn", "\nn\ny\n", "*",
     EditorOpens(OutputLabel, "nodir/out.pgn") + BadPath("nodir/out.pgn") + RestoreQuestion},
    {"a bad path refused twice ends the program", "nodir/out.pgn", "\nn\nn\n", "nodir/out.pgn",
     EditorOpens(OutputLabel, "nodir/out.pgn") + BadPath("nodir/out.pgn") + RestoreQuestion, 0},
    {"a device is a bad path", "/dev/null", "\nn\ny\n", "*",
     EditorOpens(OutputLabel, "/dev/null") + BadPath("/dev/null") + RestoreQuestion},
    {"an empty name asks for an asterisk", "", "\nn\ny\n", "*",
     EditorOpens(OutputLabel, "") + "\n Type an * to clear a file name. Try again ? y/n > " +
         RestoreQuestion},
    {"q at the bad-path question ends the program", "adir", "\nquit\n", "adir",
     EditorOpens(OutputLabel, "adir") + BadPath("adir"), 0},
    {"a name that starts with an asterisk is a bad path", "*x", "\nn\ny\n", "*",
     EditorOpens(OutputLabel, "*x") + BadPath("*x") + RestoreQuestion},
};

// Takes the table by reference to keep its length N, so the loop can run over tables of different
// sizes. The flag picks the dialogue for reading or for writing.
template <size_t N> void RunDialogues(const DialogueCase (&cases)[N], bool input) {
    // One folder serves all rows of a table, so a file left behind by one row could change the
    // outcome of a later one.
    WorkingFolder work;
    mkdir("adir", 0755);
    for (const char* name : {"Trial.txt", "games.txt", "old.pgn"})
        work.folder.Write(name, "keep\r\n");
    for (const DialogueCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedConsole sc(c.script);
        // The dialogue changes the name in place, so it works on a copy and leaves the constant
        // table alone.
        std::string name = c.name;
        int code = ExitCodeOf([&] {
            if (input)
                EnterInputFileName(sc.con, InputLabel, name);
            else
                EnterOutputFileName(sc.con, OutputLabel, name);
        });
        EXPECT_EQ(code, c.exitCode);
        EXPECT_EQ(name, c.expectedName);
        EXPECT_EQ(sc.Output(), c.output);
    }
    // Accepting an output name only settles the name: the old file keeps its content, and the
    // accepted new names are not created.
    EXPECT_EQ(work.folder.Read("old.pgn"), "keep\r\n");
    EXPECT_FALSE(work.folder.Exists("out.pgn"));
    EXPECT_FALSE(work.folder.Exists("adir/out.pgn"));
}

} // namespace

TEST(EnterInputFileName, DialoguesEndAsAnswered) {
    RunDialogues(InputCases, true);
}

TEST(EnterOutputFileName, DialoguesEndAsAnswered) {
    RunDialogues(OutputCases, false);
}

TEST(IdentityOf, TellsFilesApartByWhatTheyAreNotByTheirNames) {
    WorkingFolder work;
    mkdir("sub", 0755);
    work.folder.Write("Trial.txt", "x");
    work.folder.Write("Other.txt", "x");
    // The links are asserted because the rows below mean nothing without them. A hard link is a
    // second name of the same file, while a soft link is a file of its own that has to be
    // followed.
    ASSERT_EQ(link("Trial.txt", "Hard.txt"), 0);
    ASSERT_EQ(symlink("Trial.txt", "Soft.txt"), 0);
    ASSERT_EQ(symlink("sub/new.txt", "ToNew.txt"), 0);
    // A chain of two links: ToToNew.txt leads to ToNew.txt and that to sub/new.txt, which does not
    // exist. Following just one link would not reach the name that the row expects.
    ASSERT_EQ(symlink("ToNew.txt", "ToToNew.txt"), 0);
    // The rows that differ only in capitals rely on a file system that tells upper and lower case
    // apart.
    struct Case {
        std::string first;
        std::string second;
        bool same;
    } cases[] = {
        {"Trial.txt", "./Trial.txt", true},
        {"Trial.txt", "sub/../Trial.txt", true},
        {"Trial.txt", work.folder.path + "/Trial.txt", true},
        {"Trial.txt", "Hard.txt", true},
        {"Trial.txt", "Soft.txt", true},
        {"Trial.txt", "Other.txt", false},
        {"Trial.txt", "TRIAL.txt", false},
        // Names of files still to be made: the folder and the own name.
        {"new.txt", "./new.txt", true},
        {"sub/new.txt", "./sub/new.txt", true},
        {"sub/new.txt", "ToNew.txt", true}, // a link to nothing makes its target
        {"sub/new.txt", "ToToNew.txt", true},
        {"new.txt", "sub/new.txt", false},
        {"new.txt", "New.txt", false},
        {"gone/new.txt", "gone/new.txt", true},
        {"gone/new.txt", "new.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " and " + c.second);
        EXPECT_EQ(SameFile(IdentityOf(c.first), IdentityOf(c.second)), c.same);
    }
    // The two flags differ for a folder, which exists but is not ordinary. A link to nothing
    // counts as not existing, although the link itself is there.
    EXPECT_TRUE(IdentityOf("Trial.txt").ordinary);
    EXPECT_TRUE(IdentityOf("sub").exists);
    EXPECT_FALSE(IdentityOf("sub").ordinary);
    EXPECT_FALSE(IdentityOf("ToNew.txt").exists);
    // Working out the identity of a name still to be made must not make the file.
    EXPECT_FALSE(work.folder.Exists("sub/new.txt"));
}
