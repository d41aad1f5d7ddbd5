// Normalization of a selected game: its White and Black tag lines get the
// resolved names, and WhiteElo and BlackElo lines are added after the Result
// line for players rated by the rating file who had no such tag. Capture
// takes the game's own tag lines from their raw texts and makes templates in
// which the value is the marker '@'; the rewrite fills the templates, so a
// rewritten line keeps its key, its spacing and any text after the bracket.
#include "pgn/GameRewrite.h"

#include "MiscUnit/Text.h"
#include "driver/Console.h"
#include "pgn/GameReader.h"

namespace {

constexpr char LineBreak = '\r';
constexpr size_t RatingTextLength = 4;

// The line that stands for a missing Elo tag. Its value becomes the marker in
// the template, so the value itself never reaches a game.
std::string PlaceholderLine(const std::string& key) {
    return key + " \"-\"]\r";
}

// The template with its first marker replaced by value, built whole: a long
// resolved name makes a line longer than a captured line may be.
std::string FillTemplate(const std::string& templateLine, const std::string& value) {
    std::string line = templateLine;
    size_t marker = line.find(TemplateMarker);
    if (marker != std::string::npos)
        line.replace(marker, 1, value);
    return line;
}

// A rating text of four characters not starting with a space is a rating;
// four spaces (rating 9999) or three (no match) add no tag.
bool IsRatingText(const std::string& rating) {
    return rating.size() == RatingTextLength && rating[0] != ' ';
}

bool FitsField(const std::string& line, int field) {
    return line.size() <= static_cast<size_t>(field);
}

// A name as a tag value: a quote or a backslash in it is escaped by a
// backslash, so that the value ends where the name does.
std::string TagValueOf(const std::string& name) {
    if (name.find_first_of("\"\\") == std::string::npos)
        return name;
    std::string value;
    value.reserve(name.size() + 4);
    for (char ch : name) {
        if (ch == '"' || ch == '\\')
            value += '\\';
        value += ch;
    }
    return value;
}

// A line that already holds the name as the game wrote it stays as it is;
// any other name goes in as a tag value.
void ReplaceNameLine(Console& con, const std::string& templateLine, const std::string& capturedLine,
                     const std::string& name, std::string& text) {
    std::string newLine = FillTemplate(templateLine, name);
    if (newLine == capturedLine)
        return;
    newLine = FillTemplate(templateLine, TagValueOf(name));
    if (newLine != capturedLine && !StrReplaceFirst(newLine, capturedLine, text))
        Beep(con);
}

// Puts the Elo line right after the Result line; called for Black first, so
// that White's line, inserted at the same place afterwards, comes first.
void InsertEloLine(Console& con, bool missing, const std::string& templateLine,
                   const std::string& resultLine, const std::string& rating, std::string& text) {
    if (!missing || !IsRatingText(rating))
        return;
    std::string newLine = FillTemplate(templateLine, rating);
    if (!StrReplaceFirst(resultLine + newLine, resultLine, text))
        Beep(con);
}

} // namespace

bool CutAtLineBreak(const std::string& raw, std::string& line) {
    size_t lineEnd = raw.find(LineBreak);
    if (lineEnd == std::string::npos || lineEnd + 1 == raw.size()) {
        line.clear();
        return false;
    }
    line.assign(raw, 0, lineEnd + 1); // into line's own storage, kept from game to game
    return true;
}

bool MakeTemplate(std::string& line) {
    size_t open = line.find(" \"");
    size_t close = line.find("\"]");
    if (open == std::string::npos || close == std::string::npos || close < open + 2)
        return false;
    if (close == open + 2) {
        ReplaceFirst("\"@\"", "\"\"", line);
        return true;
    }
    line.replace(open + 2, close - open - 2, 1, TemplateMarker);
    return true;
}

void CaptureTagLines(TagLineState& state, const std::string& whiteRaw, const std::string& blackRaw,
                     const std::string& resultRaw, const std::string& whiteEloRaw,
                     const std::string& blackEloRaw) {
    TagLines& captured = state.captured;
    state.captured.valid = false;
    state.templates.valid = false;
    bool cut = CutAtLineBreak(whiteRaw, captured.whiteLine);
    cut = CutAtLineBreak(blackRaw, captured.blackLine) && cut;
    cut = CutAtLineBreak(resultRaw, captured.resultLine) && cut;
    // A found Elo tag has a raw text longer than the four spaces of an absent one.
    captured.whiteEloMissing = whiteEloRaw.size() <= RatingTextLength;
    if (captured.whiteEloMissing)
        captured.whiteEloLine = PlaceholderLine("[WhiteElo");
    else
        cut = CutAtLineBreak(whiteEloRaw, captured.whiteEloLine) && cut;
    captured.blackEloMissing = blackEloRaw.size() <= RatingTextLength;
    if (captured.blackEloMissing)
        captured.blackEloLine = PlaceholderLine("[BlackElo");
    else
        cut = CutAtLineBreak(blackEloRaw, captured.blackEloLine) && cut;
    // A line that does not fit its field is not rewritten: cut, it would lose
    // its CR and the rewrite would leave the rest of the old line behind.
    cut = cut && FitsField(captured.whiteLine, MaxTagLine) &&
          FitsField(captured.blackLine, MaxTagLine) &&
          FitsField(captured.resultLine, MaxResultLine) &&
          FitsField(captured.whiteEloLine, MaxTagLine) &&
          FitsField(captured.blackEloLine, MaxTagLine);
    if (!cut)
        return;
    state.templates = captured;
    TagLines& templates = state.templates;
    bool made = MakeTemplate(templates.whiteLine);
    made = MakeTemplate(templates.blackLine) && made;
    made = MakeTemplate(templates.whiteEloLine) && made;
    made = MakeTemplate(templates.blackEloLine) && made;
    if (!made)
        return;
    state.captured.valid = true;
    state.templates.valid = true;
}

void RewriteGame(Console& con, const TagLineState& state, GameEntry& game, const std::string& white,
                 const std::string& black, const std::string& whiteElo,
                 const std::string& blackElo) {
    const TagLines& captured = state.captured;
    const TagLines& templates = state.templates;
    if (!captured.valid)
        return;
    std::string text = game.text;
    ReplaceNameLine(con, templates.whiteLine, captured.whiteLine, white, text);
    ReplaceNameLine(con, templates.blackLine, captured.blackLine, black, text);
    InsertEloLine(con, captured.blackEloMissing, templates.blackEloLine, captured.resultLine,
                  blackElo, text);
    InsertEloLine(con, captured.whiteEloMissing, templates.whiteEloLine, captured.resultLine,
                  whiteElo, text);
    game.text = std::move(text);
}
