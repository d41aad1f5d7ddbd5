// The choice menu, its help and the comma inserted into typed names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Matching.h"
#include "ScriptedConsole.h"
#include "TextChecks.h"
#include "matching/NameMatch.h"
#include "resolve/ChoiceMenu.h"
#include "settings/RunRec.h"

namespace {

// Two candidates make 3 the help number: answers 1 and 2 take a candidate, 3 shows the help, 4 to
// 8 ask again and 9 types a name. The cases below that answer with 3, 5, 7 or 8 depend on this
// count.
const std::vector<std::string> TwoKasparovs = {"Kasparov, Garry 2851", "Kasparov, Sergey 2500"};
const std::vector<std::string> ThreeSmiths = {"Smith, Jane 2100", "Smith, John 2200",
                                              "Smithson, Paul 1900"};

// RunCount is the setting these tests vary. A one-word name gets the "(*Help)" line at run counts
// 0, 1 and 7 but not at 8, while a name with a comma or a space goes without it even at 0.
RunRec Settings(int16_t runCount) {
    RunRec rec;
    rec.RunCount = runCount;
    return rec;
}

// The help text up to its question, for help number n.
std::string ChoiceHelpText(int n) {
    // The help number n is one more than the number of candidates, so the bound printed is n - 1:
    // three candidates give n = 4 and "between 0 and 3". The text stops right after the question
    // because a scripted answer does not appear in the output; callers append what follows.
    return "\n"
           " Enter a choice between 0 and " +
           std::to_string(n - 1) +
           ". Pressing Enter (default) is the\n"
           " same as the ALL CAPS entry. Entering a choice joined with an asterisk\n"
           " (eg, 1*) means the original name will not be added to the Learning file\n"
           " (but it will still be used to modify or correct the current game).\n"
           "\n"
           " Special: Entering a choice of 9 (or 9*) prompts you to type in the correct\n"
           " name and (optionally) rating (eg, Smith,John 2200).\n"
           "\n"
           " New entries to the Learning file will always be found on top.\n"
           "\n"
           " Hint: Any character can be used for the above *, including a space or the\n"
           " selection number repeated twice.\n"
           "\n"
           " Do you want additional help on Option 9 entries? (y/n) > ";
}

// Comes after the question above only when the answer begins with Y. It is compared character for
// character, so the columns of its examples are part of what is tested.
const char* const OptionNineHelpText =
    "\n"
    " Option 9, which allows you to override all entries by typing a new name,\n"
    " or underwriting the original name, uses the standard \"Q7\" \"underwrite\"\n"
    " procedure:\n"
    "\n"
    "    1). an * (only) in column 1 restores the original text\n"
    "    2). an * anywhere else (or any series of **) removes text above\n"
    "\n"
    " Examples:\n"
    "           Doe,John    Doe,John    Doe,John\n"
    "           Hart,J L    Hart,J*L      *\n"
    "           --------    --------    --------\n"
    "           Hart,JhL    Hart,J L    Do,John\n"
    "\n"
    " A rating can also be included:\n"
    "\n"
    "           Fritz 4\n"
    "           COMP*Fritz 4 2300\n";

struct MenuOutcome {
    // Stays -1 when the menu returns with an answer; quitting gives 0.
    int exitCode = -1;
    bool learn = false;
    // No answer yields -1, so a menu that returned without setting its choice would fail the
    // comparison.
    int16_t choice = -1;
    std::string resolved;
    std::string output;
};

// The default run count of 20 keeps the help line out of the output. A test that wants the line
// has to pass a count below 8 together with a one-word name.
MenuOutcome RunMenu(const std::string& script, const MatchResult& match, const std::string& name,
                    int16_t runCount = 20) {
    ScriptedConsole sc(script);
    MenuOutcome outcome;
    uint32_t lastMenuTicks = 0;
    RunRec rec = Settings(runCount);
    // A quit inside the menu comes back here as an exit code instead of ending the test program.
    // In that case the assignment to learn never happens and it keeps its initial false.
    outcome.exitCode = ExitCodeOf([&] {
        outcome.learn =
            ChoiceMenu(sc.con, rec, match, name, outcome.resolved, outcome.choice, lastMenuTicks);
    });
    outcome.output = sc.Output();
    return outcome;
}

// One complete dialogue: script holds every line typed, including the answers to the help question
// and to the name editor, and the other fields describe the state once the menu has returned.
struct AnswerCase {
    const char* what;
    int16_t certainty;
    const char* script;
    int16_t choice;
    const char* resolved;
    bool learn;
};

// Differs from both candidates, so the resolved text tells a rejection from a taken candidate. It
// has a comma already, so answer 9 proposes it unchanged.
const char* const Name = "Kasparow, Garry";

// A mark counts only as the second of exactly two characters: "1x" takes candidate 1 unlearned,
// while "1**" is too long and rejects, learned. Once given, the mark survives help and a repeated
// question, as in "7x" followed by "1". In the last case 16 blanks pass under the 15 characters of
// the name and the space after it, so 2800 lands as a rating; the empty line then accepts the
// text.
const AnswerCase AnswerCases[] = {
    {"Enter below certainty 9 rejects", 3, "\n", 0, Name, true},
    {"Enter at certainty 9 takes candidate 1", 9, "\n", 1, "Kasparov, Garry 2851", true},
    {"0 rejects at certainty 9", 9, "0\n", 0, Name, true},
    {"a candidate number takes it", 3, "2\n", 2, "Kasparov, Sergey 2500", true},
    {"1* takes candidate 1 unlearned", 3, "1*\n", 1, "Kasparov, Garry 2851", false},
    {"1 and a letter takes candidate 1 unlearned", 3, "1x\n", 1, "Kasparov, Garry 2851", false},
    {"1 and a space takes candidate 1 unlearned", 3, "1 \n", 1, "Kasparov, Garry 2851", false},
    {"11 takes candidate 1 unlearned", 3, "11\n", 1, "Kasparov, Garry 2851", false},
    {"0* rejects unlearned", 3, "0*\n", 0, Name, false},
    {"a letter other than H or Q rejects, learned", 3, "x\n", 0, Name, true},
    {"a space alone rejects, learned", 3, " \n", 0, Name, true},
    {"three characters reject, learned", 3, "1**\n", 0, Name, true},
    {"a long answer rejects, learned", 3, "Kasparov\n", 0, Name, true},
    {"help then a candidate", 3, "h\nn\n2\n", 2, "Kasparov, Sergey 2500", true},
    {"H* asks for help and keeps the choice unlearned", 3, "H*\nn\n1\n", 1, "Kasparov, Garry 2851",
     false},
    {"the help number shows help", 3, "3\nn\n1\n", 1, "Kasparov, Garry 2851", true},
    {"a number above the help number asks again", 3, "5\n2\n", 2, "Kasparov, Sergey 2500", true},
    {"eight asks again", 3, "8\n0\n", 0, Name, true},
    {"a number above the help number with a mark stays unlearned", 3, "7x\n1\n", 1,
     "Kasparov, Garry 2851", false},
    {"9 types a name", 3, "9\n\n", 9, Name, true},
    {"9* types a name unlearned", 3, "9*\n\n", 9, Name, false},
    {"9 with a rating typed after the name", 3, "9\n                2800\n\n", 9,
     "Kasparow, Garry 2800", true},
};

} // namespace

TEST(ChoiceMenu, ActsOnEachKindOfAnswer) {
    const MatchResult match = MatchWith(3, TwoKasparovs);
    for (const AnswerCase& c : AnswerCases) {
        SCOPED_TRACE(c.what);
        // Each case works on its own copy and sets its own certainty, so the 3 given to MatchWith
        // above has no effect on the results.
        MatchResult m = match;
        m.Certainty = c.certainty;
        MenuOutcome outcome = RunMenu(c.script, m, Name);
        EXPECT_EQ(outcome.exitCode, -1);
        EXPECT_EQ(outcome.choice, c.choice);
        EXPECT_EQ(outcome.resolved, c.resolved);
        EXPECT_EQ(outcome.learn, c.learn);
        // Checks both directions: the closing line must be there when the answer is not learned
        // and must be missing when it is.
        EXPECT_EQ(EndsWith(outcome.output, "     not learned\n"), !c.learn);
    }
}

TEST(ChoiceMenu, ShowsCandidatesWithRejectAsDefault) {
    // The name has a comma, so neither the help line nor the asterisk before candidate 1 is
    // expected. Nothing follows the prompt, since the typed 2 is not echoed into the output.
    MenuOutcome outcome = RunMenu("2\n", MatchWith(3, TwoKasparovs), Name);
    EXPECT_EQ(outcome.output, "\n"
                              "     Kasparow, Garry 3\n"
                              "\n"
                              "   0 REJECT (default)\n"
                              "   1 Kasparov, Garry 2851\n"
                              "   2 Kasparov, Sergey 2500\n"
                              " > ");
}

TEST(ChoiceMenu, ShowsTheFirstCandidateInCapitalsAtCertaintyNine) {
    // Certainty 9 moves the default from rejecting to candidate 1, so "Reject" loses its capitals.
    // The one-word name with run count 0 also brings in the help line.
    MenuOutcome outcome = RunMenu("\n", MatchWith(9, TwoKasparovs), "Kasparov", 0);
    EXPECT_EQ(outcome.output, "\n"
                              "     Kasparov 9\n"
                              "\n"
                              "   0 Reject\n"
                              "   1 KASPAROV, GARRY 2851\n"
                              "   2 Kasparov, Sergey 2500\n"
                              "   3 (*Help)\n"
                              " > ");
    // The capitals exist only on the screen; the name handed back keeps its case.
    EXPECT_EQ(outcome.resolved, "Kasparov, Garry 2851");
}

// The asterisk needs a name with neither a comma nor a space, so "Kasparov," does not count as a
// single word. It does not depend on the run count: at 8 the help line is gone but the asterisk
// stays.
TEST(ChoiceMenu, MarksTheFirstCandidateOfASingleWordName) {
    struct Case {
        const char* name;
        int16_t runCount;
        const char* shown;
    } cases[] = {
        {"Kasparov", 7,
         "   0 REJECT (default)\n   1*Kasparov, Garry 2851\n   2 Kasparov, Sergey 2500\n"
         "   3 (*Help)\n > "},
        {"Kasparov", 8,
         "   0 REJECT (default)\n   1*Kasparov, Garry 2851\n"
         "   2 Kasparov, Sergey 2500\n > "},
        {"Kasparov,", 0,
         "   0 REJECT (default)\n   1 Kasparov, Garry 2851\n"
         "   2 Kasparov, Sergey 2500\n > "},
        {"Kasparov G", 0,
         "   0 REJECT (default)\n   1 Kasparov, Garry 2851\n"
         "   2 Kasparov, Sergey 2500\n > "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.runCount));
        MenuOutcome outcome = RunMenu("0\n", MatchWith(6, TwoKasparovs), c.name, c.runCount);
        EXPECT_EQ(outcome.output,
                  "\n     " + std::string(c.name) + " 6\n\n" + std::string(c.shown));
    }
}

TEST(ChoiceMenu, WithoutCandidatesOffersRejectAndHelp) {
    // With no candidates the help number is 1, so the first answer asks for help, "n" declines the
    // text on Option 9, and the empty line takes the default, which rejects.
    MenuOutcome outcome = RunMenu("1\nn\n\n", MatchWith(0, {}), "Nobody", 1);
    const std::string menu = "   1 (*Help)\n > ";
    EXPECT_EQ(outcome.output, "\n     Nobody 0\n\n   0 REJECT (default)\n" + menu +
                                  ChoiceHelpText(1) + "\n" + menu);
    EXPECT_EQ(outcome.choice, 0);
    EXPECT_EQ(outcome.resolved, "Nobody");
    EXPECT_TRUE(outcome.learn);
}

TEST(ChoiceMenu, HelpShowsTheMenuAgainFromTheCandidates) {
    // After the help the menu resumes at candidate 1; the name and the reject line are not written
    // a second time.
    MenuOutcome outcome = RunMenu("h\nn\n1\n", MatchWith(3, ThreeSmiths), "Smith, J.");
    const std::string candidates = "   1 Smith, Jane 2100\n"
                                   "   2 Smith, John 2200\n"
                                   "   3 Smithson, Paul 1900\n"
                                   " > ";
    EXPECT_EQ(outcome.output, "\n     Smith, J. 3\n\n   0 REJECT (default)\n" + candidates +
                                  ChoiceHelpText(4) + "\n" + candidates);
    EXPECT_EQ(outcome.resolved, "Smith, Jane 2100");
}

TEST(ChoiceMenu, TheHelpNumberAnswersWithoutItsLine) {
    // Three candidates make 4 the help number, which works even though the comma in the name keeps
    // its line off the menu.
    MenuOutcome outcome = RunMenu("4\nn\n2\n", MatchWith(3, ThreeSmiths), "Smith, J.");
    EXPECT_NE(outcome.output.find(ChoiceHelpText(4)), std::string::npos);
    EXPECT_EQ(outcome.output.find("(*Help)"), std::string::npos);
    EXPECT_EQ(outcome.resolved, "Smith, John 2200");
}

TEST(ChoiceMenu, ANumberAboveTheHelpNumberShowsTheCandidatesAgain) {
    // Unlike the help number, 6 brings no explanation, just the candidates and the prompt again.
    MenuOutcome outcome = RunMenu("6\n1\n", MatchWith(3, TwoKasparovs), Name);
    const std::string candidates = "   1 Kasparov, Garry 2851\n   2 Kasparov, Sergey 2500\n > ";
    EXPECT_EQ(outcome.output,
              "\n     Kasparow, Garry 3\n\n   0 REJECT (default)\n" + candidates + candidates);
    EXPECT_EQ(outcome.choice, 1);
}

TEST(ChoiceMenu, QuitsOnQ) {
    // A mark after the letter changes nothing, "h" then "q" quits from the question inside the
    // help, and the empty script shows that running out of input quits too.
    for (const char* script : {"Q\n", "q\n", "q*\n", "h\nq\n", ""}) {
        SCOPED_TRACE(script);
        MenuOutcome outcome = RunMenu(script, MatchWith(3, TwoKasparovs), Name);
        EXPECT_EQ(outcome.exitCode, 0);
    }
}

TEST(ChoiceMenu, MarksTheTicksWhenAnswered) {
    ScriptedConsole sc("h\nn\n0\n");
    sc.ticks = 5000;
    // Starts at a value other than the console's 5000, so a menu that left it alone would be
    // noticed.
    uint32_t lastMenuTicks = 1;
    std::string resolved;
    int16_t choice = -1;
    MatchResult match = MatchWith(3, TwoKasparovs);
    ChoiceMenu(sc.con, Settings(20), match, Name, resolved, choice, lastMenuTicks);
    EXPECT_EQ(lastMenuTicks, 5000u);
}

// The proposed text "Smith,John" has ten characters. Ten asterisks blank all of it, which brings
// the text back instead of leaving it empty. A blank and nine asterisks leave just "S"; accepting
// that opens the editor again, where "Doe" is typed and accepted.
TEST(ChoiceMenu, TypedNameUsesTheEditorRepeatedly) {
    struct Case {
        const char* what;
        const char* name;
        const char* script;
        const char* resolved;
    } cases[] = {
        {"a comma goes into a name without one", "Smith John", "9\n\n", "Smith,John"},
        {"a name with a comma is proposed as it is", "Smith, John", "9\n\n", "Smith, John"},
        {"an asterisk restores the proposed name", "Smith John", "9\nXXXXX\n*\n\n", "Smith,John"},
        {"H then a longer text is accepted", "Smith John", "9\nH\nHart,J\n\n", "Hart,J"},
        {"blanking everything restores the text", "Smith John", "9\n**********\n\n", "Smith,John"},
        {"an edit down to one character opens the editor again", "Smith John",
         "9\n *********\n\nDoe\n\n", "Doe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MenuOutcome outcome = RunMenu(c.script, MatchWith(3, TwoKasparovs), c.name);
        EXPECT_EQ(outcome.exitCode, -1);
        EXPECT_EQ(outcome.choice, 9);
        EXPECT_EQ(outcome.resolved, c.resolved);
    }
}

TEST(ChoiceMenu, TypedNameQuitsOnQ) {
    // Inside the editor a lone q still quits and is not taken as a change to the name.
    MenuOutcome outcome = RunMenu("9\nq\n", MatchWith(3, TwoKasparovs), Name);
    EXPECT_EQ(outcome.exitCode, 0);
}

TEST(ChoiceMenu, TypedNameShowsTheEditorWithItsLabel) {
    MenuOutcome outcome = RunMenu("9\n\n", MatchWith(3, TwoKasparovs), "Smith John");
    // The label " change as required" is 19 characters long, so the 19 blanks put the second
    // prompt under the first and typed characters fall below the ones they replace.
    EXPECT_TRUE(EndsWith(outcome.output, " > \n"
                                         " Underwrite with changes or press Enter to accept.\n"
                                         "\n"
                                         " change as required > Smith,John\n" +
                                             std::string(19, ' ') + " > "));
}

TEST(ShowChoiceHelp, WritesTheHelpAndAsksAboutOptionNine) {
    struct Case {
        const char* script;
        bool optionNine;
    } cases[] = {{"n\n", false}, {"\n", false}, {"x\n", false}, {"y\n", true}, {"Yes\n", true}};
    // Only an answer starting with Y brings the extra text, so Enter and other letters count as
    // no. The closing newline is written in both cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptedConsole sc(c.script);
        ShowChoiceHelp(sc.con, 3);
        EXPECT_EQ(sc.Output(), ChoiceHelpText(3) + (c.optionNine ? OptionNineHelpText : "") + "\n");
    }
}

TEST(ShowChoiceHelp, QuitsOnQ) {
    ScriptedConsole sc("q\n");
    EXPECT_EQ(ExitCodeOf([&] { ShowChoiceHelp(sc.con, 2); }), 0);
}

// One space is replaced by the comma, so the length stays the same and a second space in a row
// survives, as in "Smith, John". The first space is used except in the two rows starting with
// "Van", where it is the second: "Van der,Berg". A text without a space is left alone.
TEST(InsertNameComma, PutsTheCommaAfterTheSurname) {
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"", ""},
        {"Smith", "Smith"},
        {"Smith John", "Smith,John"},
        {"Smith J L", "Smith,J L"},
        {"Smith Jo Lee", "Smith,Jo Lee"},
        {"Van der Berg", "Van der,Berg"},
        {"Van Der Berg Jan", "Van Der,Berg Jan"},
        {"de la Cruz Juan", "de,la Cruz Juan"},
        {"Smith  John", "Smith, John"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // InsertNameComma edits its argument in place, so it gets a copy of the literal.
        std::string text = c.text;
        InsertNameComma(text);
        EXPECT_EQ(text, c.result);
    }
}
