#include "resolve/ChoiceMenu.h"

#include <algorithm>
#include <vector>

#include "MiscUnit/Text.h"
#include "driver/Console.h"
#include "matching/NameMatch.h"
#include "resolve/IdentityGuards.h"
#include "resolve/ResolveConstants.h"
#include "resolve/Underwrite.h"
#include "settings/RunRec.h"

namespace {

// What the menu knows about the name and its candidates, fixed for one menu.
struct MenuView {
    int16_t topCertainty = 0;
    bool takeDefault = false; // Enter takes candidate 1, shown in capitals
    bool singleWord = false;  // a surname alone: the menu offers its help line
    bool showHelpLine = false;
    const MenuIdentity* identity = nullptr;
};

// The candidates shown: slots 1 up to the first empty one, at most the menu's
// numbers.
int ShownCandidates(const MatchResult& match) {
    static_assert(MaxMenuCandidates <= MaxCandidateSlots, "every menu line has a candidate slot");
    const int limit = std::min<int>(match.MaxCandidates, MaxMenuCandidates);
    int count = 0;
    while (count < limit && !match.Candidates[static_cast<size_t>(count + 1)].empty())
        ++count;
    return count;
}

// The candidate texts shown with identity columns are brought to one width,
// so that the columns stand one under the other; a text too long for the
// line loses the end of its name, never its rating.
void AlignForColumns(const MenuIdentity& identity, int count, std::vector<std::string>& shown,
                     std::vector<bool>& aligned) {
    size_t widest = 0;
    size_t widestColumns = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string& columns = identity.columns[static_cast<size_t>(i)];
        if (columns.empty())
            continue;
        widest = std::max(widest, shown[static_cast<size_t>(i)].size());
        widestColumns = std::max(widestColumns, columns.size());
    }
    if (widestColumns == 0)
        return;
    const size_t room = static_cast<size_t>(MenuLineWidth - MenuNumberWidth) -
                        static_cast<size_t>(MenuColumnsGap) - widestColumns;
    const size_t width = std::min(widest, room);
    const size_t ratingPart = static_cast<size_t>(RatingDigits) + 1;
    for (int i = 1; i <= count; ++i) {
        const std::string& columns = identity.columns[static_cast<size_t>(i)];
        if (columns.empty())
            continue;
        std::string& text = shown[static_cast<size_t>(i)];
        if (text.size() > width)
            text = width > ratingPart
                       ? text.substr(0, width - ratingPart) + text.substr(text.size() - ratingPart)
                       : text.substr(0, width);
        text.append(width - text.size(), ' ');
        text += std::string(static_cast<size_t>(MenuColumnsGap), ' ') + columns;
        aligned[static_cast<size_t>(i)] = true;
    }
}

// Writes the candidate lines, the help line and the prompt; returns the help
// number, one above the last candidate shown.
int ShowCandidates(Console& con, const MenuView& view, const MatchResult& match) {
    const int count = ShownCandidates(match);
    std::vector<std::string> shown(static_cast<size_t>(count) + 1);
    std::vector<bool> aligned(static_cast<size_t>(count) + 1, false);
    for (int i = 1; i <= count; ++i)
        shown[static_cast<size_t>(i)] = match.Candidates[static_cast<size_t>(i)];
    if (view.identity != nullptr)
        AlignForColumns(*view.identity, count, shown, aligned);
    if (count >= 1 && view.takeDefault) {
        // The default, in capitals; a line with columns is already cut to fit.
        std::string& text = shown[1];
        if (!aligned[1])
            CutText(text, MaxNameLength);
        UpperAscii(text);
    }
    int i = 1;
    for (; i <= count; ++i) {
        const std::string& text = shown[static_cast<size_t>(i)];
        if (i == 1 && view.takeDefault)
            WriteUserLine(con, "   1 " + text);
        else if (i == 1 && view.singleWord)
            WriteUserLine(con, "   1*" + text);
        else
            WriteUserLine(con, "   " + std::to_string(i) + " " + text);
    }
    if (view.showHelpLine)
        WriteLine(con, "   " + std::to_string(i) + " (*Help)");
    WriteText(con, " > ");
    return i;
}

// Choice 9: the user types the name (and a rating) over the proposed one.
void TypeName(Console& con, const std::string& name, std::string& resolved) {
    resolved = name;
    if (resolved.find(',') == std::string::npos)
        InsertNameComma(resolved);
    const std::string proposed = resolved;
    for (;;) {
        Underwrite(con, "change as required", resolved);
        if (resolved.size() != 1)
            return;
        if (resolved == "*")
            resolved = proposed;
        else if (resolved == "Q")
            QuitProgram(con);
        // Any other single character stays as the text and is edited further.
    }
}

void WriteHelpLines(Console& con, const char* const* lines, size_t count) {
    for (size_t k = 0; k < count; ++k)
        WriteLine(con, lines[k]);
}

} // namespace

bool ChoiceMenu(Console& con, const RunRec& rec, const MatchResult& match, const std::string& name,
                std::string& resolved, int16_t& choice, uint32_t& lastMenuTicks,
                const MenuIdentity* identity) {
    MenuIdentity filled;
    if (identity != nullptr && identity->ratings != nullptr) {
        filled = *identity;
        FillIdentityColumns(*identity->ratings, match, filled);
        identity = &filled;
    }
    MenuView view;
    view.topCertainty = match.Certainty;
    view.identity = identity;
    view.takeDefault =
        view.topCertainty >= DefaultTakenLevel && (identity == nullptr || !identity->rejectDefault);
    view.singleWord = WordCount(name) == 1 && name.find(',') == std::string::npos;
    view.showHelpLine = view.singleWord && rec.RunCount <= HelpLineMaxRunCount;

    WriteLineEnd(con);
    WriteUserLine(con, "     " + name + " " + std::to_string(view.topCertainty));
    if (identity != nullptr && !identity->reason.empty())
        WriteLine(con, "     " + identity->reason);
    WriteLineEnd(con);
    WriteLine(con, view.takeDefault ? "   0 Reject" : "   0 REJECT (default)");

    // Set once per menu: a two-character answer, even one that only asked for
    // help, keeps the final decision out of the learning file.
    bool learn = true;
    bool notLearned = false;
    int helpNumber = 0;
    for (;;) {
        helpNumber = ShowCandidates(con, view, match);
        const std::string answer = ReadAnswer(con, MenuAnswerLength);
        if (answer.empty()) {
            choice = view.takeDefault ? ChoiceFirst : ChoiceReject;
            break;
        }
        if (answer.size() > 2) {
            choice = ChoiceReject;
            break;
        }
        if (answer.size() == 2) {
            learn = false;
            notLearned = true;
        }
        const char ch = answer[0];
        choice = static_cast<int16_t>(IsDigitChar(ch) ? ch - '0' : 0);
        if (choice == helpNumber || ch == 'H' || ch == 'h') {
            ShowChoiceHelp(con, helpNumber);
            continue;
        }
        if (ch == 'Q' || ch == 'q')
            QuitProgram(con);
        // A number above the help number (other than 9) names nothing shown:
        // the menu is shown again for a choice that does.
        if (choice > helpNumber && choice != ChoiceTypeName)
            continue;
        break;
    }
    MarkTicks(con, lastMenuTicks);

    if (choice == ChoiceTypeName) {
        TypeName(con, name, resolved);
    } else if (choice >= ChoiceFirst && choice < helpNumber) {
        resolved = match.Candidates[static_cast<size_t>(choice)];
        CutText(resolved, MaxNameLength);
    } else {
        // A reject, or Enter taking candidate 1 when none is shown.
        choice = ChoiceReject;
        resolved = name;
    }
    if (notLearned)
        WriteLine(con, "     not learned");
    return learn;
}

void ShowChoiceHelp(Console& con, int n) {
    static const char* const choiceHelp[] = {
        " same as the ALL CAPS entry. Entering a choice joined with an asterisk",
        " (eg, 1*) means the original name will not be added to the Learning file",
        " (but it will still be used to modify or correct the current game).",
        "",
        " Special: Entering a choice of 9 (or 9*) prompts you to type in the correct",
        " name and (optionally) rating (eg, Smith,John 2200).",
        "",
        " New entries to the Learning file will always be found on top.",
        "",
        " Hint: Any character can be used for the above *, including a space or the",
        " selection number repeated twice.",
        "",
    };
    static const char* const optionNineHelp[] = {
        "",
        " Option 9, which allows you to override all entries by typing a new name,",
        " or underwriting the original name, uses the standard \"Q7\" \"underwrite\"",
        " procedure:",
        "",
        "    1). an * (only) in column 1 restores the original text",
        "    2). an * anywhere else (or any series of **) removes text above",
        "",
        " Examples:",
        "           Doe,John    Doe,John    Doe,John",
        "           Hart,J L    Hart,J*L      *",
        "           --------    --------    --------",
        "           Hart,JhL    Hart,J L    Do,John",
        "",
        " A rating can also be included:",
        "",
        "           Fritz 4",
        "           COMP*Fritz 4 2300",
    };
    WriteLineEnd(con);
    WriteLine(con, " Enter a choice between 0 and " + std::to_string(n - 1) +
                       ". Pressing Enter (default) is the");
    WriteHelpLines(con, choiceHelp, std::size(choiceHelp));
    WriteText(con, " Do you want additional help on Option 9 entries? (y/n) > ");
    if (AskYesNo(con))
        WriteHelpLines(con, optionNineHelp, std::size(optionNineHelp));
    WriteLineEnd(con);
}

void InsertNameComma(std::string& text) {
    const int words = WordCount(text);
    if (words <= 1)
        return;
    if (words == 2 || NthWord(text, 2).size() <= 2) {
        ReplaceFirst(",", " ", text);
        return;
    }
    const int second = NthCharPos(' ', text, 2);
    if (second > 0)
        text[static_cast<size_t>(second - 1)] = ',';
}
