#include "resolve/Underwrite.h"

#include <algorithm>

#include "MiscUnit/Text.h"
#include "driver/Console.h"
#include "resolve/ResolveConstants.h"

namespace {

// The single characters that end the editor at once, for the caller to act on.
bool IsEditorCommand(char ch) {
    return ch == '*' || ch == 'H' || ch == 'h' || ch == 'Q' || ch == 'q';
}

char UpperChar(char ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// Lays one correction line over the text: an asterisk blanks the character
// above it, a space keeps it, anything else replaces it.
void ApplyCorrection(std::string& text, std::string input) {
    const size_t typed = input.size();
    // A full stop three places before the end of a short input cuts the text
    // after the input: the rest is blanked out.
    if (typed >= 4 && typed < text.size() && input[typed - 4] == '.')
        SetLengthFill(input, static_cast<int>(text.size()), '*');
    // Trailing spaces would keep what is above them; the user typed them to
    // blank it out.
    for (size_t j = typed; j > 0 && input[j - 1] == ' '; --j)
        input[j - 1] = '*';
    const int m = static_cast<int>(std::max(text.size(), input.size()));
    SetLengthPad(text, m);
    SetLengthPad(input, m);
    for (size_t j = 0; j < static_cast<size_t>(m); ++j) {
        if (input[j] == '*')
            text[j] = ' ';
        else if (input[j] != ' ')
            text[j] = input[j];
    }
}

} // namespace

void Underwrite(Console& con, const std::string& label, std::string& text) {
    std::string shownLabel = label;
    CutText(shownLabel, MaxNameLength);
    CutText(text, MaxUnderwriteText);
    const std::string saved = text;
    // The input line starts under the text: a blank, as many blanks as the
    // label is long (one for no label), then " > ".
    std::string inputLead(1 + (shownLabel.empty() ? 1 : shownLabel.size()), ' ');
    inputLead += " > ";

    WriteLineEnd(con);
    WriteLine(con, " Underwrite with changes or press Enter to accept.");
    std::string note;
    for (int pass = 1;; ++pass) {
        if (pass >= FirstHintPass && pass <= LastHintPass && pass % 2 == 1) {
            WriteLineEnd(con);
            WriteLine(con, " (use asterisks (*) to blank-out, delete, collapse, and shorten)");
            if (pass >= RestoreHintPass)
                WriteLine(con, " (fill the entire field with spaces to restore the original text)");
        }
        WriteLineEnd(con);
        // The text is a name from the user's files.
        WriteUserLine(con, " " + shownLabel + " > " + text + note);
        note = " (press Enter if ok)";

        WriteText(con, inputLead);
        std::string input = ReadAnswer(con, UnderwriteInputLength);
        // A CR or Ctrl-Z typed into a name would end its line, or the whole
        // text, in the files it is written to; such bytes take no column on
        // the screen, and go.
        DropLineBreakingBytes(input);
        if (input.empty())
            return;
        if (input.size() == 1 && IsEditorCommand(input[0])) {
            text.assign(1, UpperChar(input[0]));
            return;
        }
        ApplyCorrection(text, input);
        Squeeze(text);
        if (text.empty())
            text = saved;
    }
}
