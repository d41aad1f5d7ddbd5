// The underwrite editor: correction lines typed under a text.
#include <gtest/gtest.h>

#include <string>

#include "ScriptedConsole.h"
#include "resolve/Underwrite.h"

namespace {

// Drives the line editor with scripted console input and checks the text it leaves in its
// reference argument and the exact output it prints. Most edits come from a table whose rows each
// get a new console and a new copy of the text, so no row disturbs the next. ExitCodeOf tells how
// a call ended: -1 when the editor returned, 0 when it ended the program. The later tests pin the
// columns, the hints of each pass, the length limit and the dropped bytes.
struct EditCase {
    const char* what;
    const char* text;
    // A script that is one line short runs into the end of input, which ends the program with 0
    // and fails the check for -1. Rows that expect a lone *, H or Q need no accepting line, since
    // the editor returns at once.
    const char* script; // the input lines, each ended by "\n"
    // In the first row the input blank stands at index 6, over the h of "Doe,John", so the h is
    // kept between J and L.
    const char* result;
};

// Each correction is followed by an empty line that accepts it.
const EditCase EditCases[] = {
    {"a space keeps the character above", "Doe,John", "Hart,J L\n\n", "Hart,JhL"},
    {"an asterisk blanks the character above", "Doe,John", "Hart,J*L\n\n", "Hart,J L"},
    {"a single blank between two characters stays", "Doe,John", "  *\n\n", "Do ,John"},
    {"a longer input extends the text", "Fritz 4", "COMP*Fritz 4 2300\n\n", "COMP Fritz 4 2300"},
    {"spaces as long as the text restore it", "Smith,John", "          \n\n", "Smith,John"},
    {"spaces longer than the text restore it", "Smith,John", "               \n\n", "Smith,John"},
    {"a single asterisk is returned at once", "Smith,John", "*\n", "*"},
    {"a lone h is returned in capitals", "Smith,John", "h\n", "H"},
    {"a lone H is returned", "Smith,John", "H\n", "H"},
    {"a lone q is returned in capitals", "Smith,John", "q\n", "Q"},
    {"a lone Q is returned", "Smith,John", "Q\n", "Q"},
    {"another single letter replaces the first character", "Smith,John", "x\n\n", "xmith,John"},
    {"a short input changes only the first positions", "Smith,John", "Sm\n\n", "Smith,John"},
    {"a short input overwrites the first positions", "Smith,John", "Jo\n\n", "Joith,John"},
    {"trailing spaces blank out the text above them", "Smith,John", "Smith,J   \n\n", "Smith,J"},
    {"a full stop four from the end cuts the rest", "Smith,John", ".mit\n\n", ".mit"},
    {"the full stop cut and trailing spaces together", "Smith,John", ". x \n\n", ".mx"},
    {"no full stop rule for an input as long as the text", "Ab.defg", "Xy.defg\n\n", "Xy.defg"},
    {"no full stop rule for inputs under four characters", "Smith,John", ".m\n\n", ".mith,John"},
    {"a full stop three before the end cuts", "Smith,John", "S.ith\n\n", "S.ith"},
    {"a full stop elsewhere does not cut", "Smith,John", "Smi.h\n\n", "Smi.h,John"},
    {"asterisks in the middle collapse to one blank", "Van der Berg", "    ****\n\n", "Van Berg"},
    {"leading blanks of the result are dropped", "Smith,John", "*****\n\n", ",John"},
    {"two corrections in a row", "Doe,John", "Hart\n  rr\n\n", "HarrJohn"},
    {"enter alone accepts the text unchanged", "Doe,John", "\n", "Doe,John"},
    {"an empty text grows from the input", "", "Smith,John\n\n", "Smith,John"},
    {"an asterisk on a later pass is still returned", "Doe,John", "Hart\n*\n", "*"},
};

} // namespace

TEST(Underwrite, EditsTheTextAsTyped) {
    for (const EditCase& c : EditCases) {
        SCOPED_TRACE(c.what);
        ScriptedConsole sc(c.script);
        std::string text = c.text;
        EXPECT_EQ(ExitCodeOf([&] { Underwrite(sc.con, "change as required", text); }), -1);
        // The comparison is exact, so blanks left at either end would fail. For "Van der Berg" the
        // four input blanks keep "Van ", the four asterisks blank indexes 4 to 7, and the run of
        // five blanks shrinks to one.
        EXPECT_EQ(text, c.result);
    }
}

TEST(Underwrite, ShowsTextAndInputInTheSameColumn) {
    ScriptedConsole sc("\n");
    std::string text = "Smith,John";
    Underwrite(sc.con, "change as required", text);
    // The label has 18 characters, so the input line is padded with 19 blanks: one for the blank
    // before the label and 18 for the label.
    EXPECT_EQ(sc.Output(), "\n"
                           " Underwrite with changes or press Enter to accept.\n"
                           "\n"
                           " change as required > Smith,John\n" +
                               std::string(19, ' ') + " > ");
    const std::string out = sc.Output();
    const size_t textLine = out.find(" change as required > ");
    // The scripted Enter is not part of the output, so what follows the last line break is the
    // bare input prompt, and its length gives the column where typing starts.
    const size_t inputLine = out.rfind('\n') + 1;
    EXPECT_EQ(out.find("Smith,John") - textLine, 22u); // column 23
    EXPECT_EQ(out.size() - inputLine, 22u);
}

TEST(Underwrite, ShowsNoteFromSecondPassAndHintsInPassesThreeFiveSeven) {
    // Eight corrections and one empty line make nine passes. H is left out of the letters because
    // a lone H is returned at once and would end the editing early.
    ScriptedConsole sc("A\nB\nC\nD\nE\nF\nG\nI\n\n");
    std::string text = "abc";
    Underwrite(sc.con, "L", text);
    const std::string hint = "\n (use asterisks (*) to blank-out, delete, collapse, and shorten)\n";
    const std::string restore =
        " (fill the entire field with spaces to restore the original text)\n";
    const std::string prompt = "   > ";
    std::string expected = "\n Underwrite with changes or press Enter to accept.\n";
    expected += "\n L > abc\n" + prompt;
    expected += "\n L > Abc (press Enter if ok)\n" + prompt;
    expected += hint + "\n L > Bbc (press Enter if ok)\n" + prompt;
    expected += "\n L > Cbc (press Enter if ok)\n" + prompt;
    expected += hint + restore + "\n L > Dbc (press Enter if ok)\n" + prompt;
    expected += "\n L > Ebc (press Enter if ok)\n" + prompt;
    expected += hint + restore + "\n L > Fbc (press Enter if ok)\n" + prompt;
    expected += "\n L > Gbc (press Enter if ok)\n" + prompt;
    expected += "\n L > Ibc (press Enter if ok)\n" + prompt;
    EXPECT_EQ(sc.Output(), expected);
    EXPECT_EQ(text, "Ibc");
}

TEST(Underwrite, AnEmptyLabelLeavesOneSpaceBeforeThePrompt) {
    ScriptedConsole sc("\n");
    std::string text = "x";
    Underwrite(sc.con, "", text);
    EXPECT_EQ(sc.Output(), "\n Underwrite with changes or press Enter to accept.\n\n  > x\n   > ");
}

TEST(Underwrite, CutsTextAndInputTo63Characters) {
    // Both cuts are needed for the result: with only the text cut, the input would extend it to
    // 70, and with only the input cut, seven x would remain at the end.
    ScriptedConsole sc(std::string(70, 'y') + "\n\n");
    std::string text(70, 'x');
    Underwrite(sc.con, "name", text);
    EXPECT_EQ(text, std::string(63, 'y'));
}

TEST(Underwrite, EndOfInputEndsTheProgram) {
    // The correction is read, but the next pass finds no line at all. That is not taken for an
    // empty line that accepts, hence 0 and not -1.
    ScriptedConsole sc("Hart\n");
    std::string text = "Doe,John";
    EXPECT_EQ(ExitCodeOf([&] { Underwrite(sc.con, "name", text); }), 0);
}

// A CR or Ctrl-Z typed into the line would end the name's line, or the whole
// text, of the file it is written to; they take no column and are left out.
TEST(Underwrite, LeavesOutBytesThatWouldEndALineOfAFile) {
    // A hex escape runs on through all hex digits after it, so the character behind \x1a must not
    // be 0-9 or a-f. In the third row the dropped bytes leave Hart, which covers the four
    // characters "Doe,".
    const EditCase cases[] = {
        {"a Ctrl-Z inside the name", "Castelano, Rosa", "Rosa\x1a*Castellano 2605\n\n",
         "Rosa Castellano 2605"},
        {"a CR inside the name", "Castelano, Rosa", "Rosa\r*Castellano 2605\n\n",
         "Rosa Castellano 2605"},
        {"several of them, the columns after them kept", "Doe,John", "\x1aHa\rr\x1at\n\n",
         "Hart"
         "John"},
        {"nothing but such bytes is an empty line", "Doe,John", "\x1a\r\x1a\n", "Doe,John"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedConsole sc(c.script);
        std::string text = c.text;
        EXPECT_EQ(ExitCodeOf([&] { Underwrite(sc.con, "change as required", text); }), -1);
        EXPECT_EQ(text, c.result);
        EXPECT_EQ(sc.Output().find_first_of("\r\x1a"), std::string::npos);
    }
}
