// The manual pages: rendered by groff and by man with every warning on, a
// page must give no warning at all, and it must tell what its users look for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandRun.h"
#include "RunProgram.h"

namespace {

struct PageCase {
    // A name in the source tree's man folder; it also labels failures through SCOPED_TRACE.
    const char* file;
    std::vector<std::string> mentions; // texts the rendered page holds (ASCII rendering)
};

// Both tests walk this table, so a page without an entry is checked by neither. Mentions are
// matched character by character after OneLine, so they are written with single blanks and plain
// ASCII quotes and dashes.
const PageCase PageCases[] = {
    {"cadmelon.1",
     {"NAME",
      "SYNOPSIS",
      "cadmelon --help | --version",
      "current folder",
      "Cadmelon.INI",
      "1 Process",
      "2 Selection",
      "3 Consider level",
      "4 Auto-select",
      "5 Log",
      "6 Learn",
      "7 PGN Input",
      "8 Rating file",
      "9 Learning file",
      "a, b",
      "KINDS OF RUN",
      "1 Normalize and assign ratings only",
      "2 Normalize, assign, and separate games by ranking",
      "3 Update/Refresh rating values in the learning file",
      "FILES",
      "RateAll.txt",
      "RateAll.lrn",
      "Trial.txt",
      "TrialOut.txt",
      "toss.txt",
      "CDLog.txt",
      "CR LF",
      "THE LEARNING FILE",
      "3 8 [Castelano Rosa] [Castellano, Rosa 2601]",
      "END OF INPUT",
      "EXIT STATUS",
      "231",
      "128+n",
      "Another run is using this folder - terminating",
      "EXAMPLES",
      "cadmelon-split big.pgn",
      "cadmelon-list(1)",
      "cadmelon-split(1)"}},
    {"cadmelon-list.1",
     {"NAME",
      "SYNOPSIS",
      "cadmelon-list [OPTIONS] LIST",
      "--kind KIND",
      "--fed LIST",
      "--min N",
      "--max N",
      "--active",
      "--games FILE",
      "--limit N",
      "-o, --output FILE",
      "--help",
      "--version",
      "cadmelon-list 3.5",
      "INPUT",
      "players_list_foa.txt",
      "<playerslist>",
      "zip",
      "OUTPUT",
      "LISTS OF ONE KIND",
      "CR LF",
      "1000..3000",
      "NARROWING",
      "could not keep all their lines",
      "cadmelon-list: FILE:LINE: what",
      "EXIT STATUS",
      "EXAMPLES",
      "cadmelon-list --fed NOR,SWE --min 1400 --active -o norsw.txt players_list.zip",
      "cadmelon(1)"}},
    {"cadmelon-split.1",
     {"NAME",
      "SYNOPSIS",
      "cadmelon-split FILE.pgn",
      "cadmelon-split -h | --help | --version",
      "DESCRIPTION",
      "at most 4000 games",
      "1.pgn",
      "2.pgn",
      "The bytes are copied as they are",
      "CR LF, CR or LF",
      "never writes over the file it reads",
      "OPTIONS",
      "cadmelon-split 3.5",
      "-- ends them",
      "DIAGNOSTICS",
      "cadmelon-split: 1.pgn would be written over the games it reads",
      "cadmelon-split: 1.pgn is a symbolic link; nothing is written",
      "cadmelon-split: removed 3.pgn, left from an earlier split",
      "a block at a time",
      "Try 'cadmelon-split --help'.",
      "EXIT STATUS",
      "cannot be written",
      "EXAMPLES",
      "cadmelon-split big.pgn",
      "cat out1.pgn out2.pgn out3.pgn > big-out.pgn",
      "SEE ALSO",
      "cadmelon(1)",
      "cadmelon-list(1)"}},
};

// The page as one line of words, so that mentions do not depend on where
// the renderer breaks its lines.
std::string OneLine(const std::string& text) {
    // Each run of blanks, tabs and newlines becomes one blank: "NAME\n     cadmelon" gives "NAME
    // cadmelon". This also undoes the extra blanks groff puts in to fill a line.
    std::string line;
    for (char ch : text) {
        if (ch == ' ' || ch == '\n' || ch == '\t') {
            // Blanks at the start are dropped, as line is still empty; one at the end may stay,
            // which does not matter to a search.
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += ch;
        }
    }
    return line;
}

} // namespace

TEST(ManualPage, RendersWithoutAnyWarning) {
    std::string groff = FindProgram("groff");
    std::string man = FindProgram("man");
    // One of the two renderers is enough: the test stops here only when both are missing, and
    // otherwise leaves out the checks of the absent one.
    ASSERT_FALSE(groff.empty() && man.empty()) << "neither groff nor man is installed";
    for (const PageCase& page : PageCases) {
        SCOPED_TRACE(page.file);
        TempFolder folder;
        const std::string path = std::string(CADMELON_SOURCE_DIR) + "/man/" + page.file;
        if (!groff.empty()) {
            // -ww turns on all of groff's warnings and -z drops the rendered page, so what is left
            // to look at is standard error.
            CommandOutcome checked = RunCommand({groff, "-ww", "-man", "-z", path}, folder.path);
            EXPECT_EQ(checked.exitCode, 0);
            // A warning leaves groff's exit status at 0, so the empty err is what shows there was
            // none.
            EXPECT_EQ(checked.err, "");
        }
        if (!man.empty()) {
            // -l has man render the file at this path instead of searching the installed pages,
            // which could turn up another copy.
            CommandOutcome shown =
                RunCommand({man, "--warnings", "-E", "UTF-8", "-l", path}, folder.path);
            EXPECT_EQ(shown.exitCode, 0);
            EXPECT_EQ(shown.err, "");
            // Guards against a run that ends well and quietly but renders nothing.
            EXPECT_NE(shown.out.find("NAME"), std::string::npos);
        }
        // lexgrog is optional: where it is missing, the form of the NAME section goes unchecked
        // and the test can still pass.
        std::string lexgrog = FindProgram("lexgrog");
        if (!lexgrog.empty()) {
            // The NAME section is what whatis and apropos find the page by.
            CommandOutcome named = RunCommand({lexgrog, path}, folder.path);
            EXPECT_EQ(named.exitCode, 0) << named.out << named.err;
        }
        // The tools ran with this folder as their current one, so this shows that they left no
        // file behind.
        EXPECT_EQ(FilesUnder(folder.path), std::vector<std::string>{});
    }
}

TEST(ManualPage, TellsWhatItsUsersLookFor) {
    std::string groff = FindProgram("groff");
    if (groff.empty())
        GTEST_SKIP() << "groff is not installed: the pages cannot be rendered";
    for (const PageCase& page : PageCases) {
        SCOPED_TRACE(page.file);
        TempFolder folder;
        const std::string path = std::string(CADMELON_SOURCE_DIR) + "/man/" + page.file;
        // Plain ASCII text: no overstriking, no hyphenation of words.
        CommandOutcome shown = RunCommand(
            {groff, "-man", "-Tascii", "-P-cbou", "-rHY=0", "-rLL=200n", path}, folder.path);
        // Without a rendered page the mentions would be reported as missing one by one, so the
        // test ends here, before the pages that follow.
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        const std::string text = OneLine(shown.out);
        // EXPECT goes on after a miss, so one run names every missing text of the page.
        for (const std::string& mention : page.mentions)
            EXPECT_NE(text.find(mention), std::string::npos) << mention;
    }
}
