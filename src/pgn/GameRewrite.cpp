// Normalization of a selected game: its White and Black tag lines get the
// resolved names, and WhiteElo and BlackElo lines are added after the Result
// line for players rated by the rating file who had no such tag. Capture
// takes the game's own tag lines from their raw texts and makes templates in
// which the value is the marker '@'; the rewrite fills the templates, so a
// rewritten line keeps its key, its spacing and any text after the bracket.
//
// The game's lines as they stood (raw) get the same changes: the reader
// recorded where the raw line of each line of the normalized text begins, so
// the line changed there is found among them by its number, and its value is
// replaced where it stands. A line inserted into the text gets its raw line
// and its record too.
#include "pgn/GameRewrite.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "MiscUnit/Text.h"
#include "driver/Console.h"
#include "pgn/GameReader.h"

namespace {

constexpr char LineBreak = '\r';
constexpr std::string_view RawLineEnd = "\r\n";
constexpr size_t RatingTextLength = 4;
constexpr std::string_view WhiteFideIdKey = "[WhiteFideId";
constexpr std::string_view BlackFideIdKey = "[BlackFideId";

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

// Where a line was found in the normalized text: the number of the text's
// line (from 0) and whether the line found begins that line.
struct TextPlace {
    size_t lineNumber = 0;
    bool wholeLine = false;
};

TextPlace PlaceOf(const std::string& text, size_t at) {
    TextPlace place;
    place.lineNumber = static_cast<size_t>(
        std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), LineBreak));
    place.wholeLine = at == 0 || text[at - 1] == LineBreak;
    return place;
}

// Where line n (from 0) of the game's text stands among its lines as they
// now stand, without its CR LF, as the reader recorded it; false for a game
// made by hand.
bool RawLineBounds(const GameTable& table, const GameEntry& game, size_t n, size_t& begin,
                   size_t& end) {
    const std::string_view raw = GameLines(table, game);
    if (n >= game.rawLineStarts.size() || game.rawLineStarts[n] >= raw.size())
        return false;
    begin = game.rawLineStarts[n];
    end = raw.find(RawLineEnd, begin);
    return end != std::string_view::npos;
}

// The game's lines, to be changed: they leave the table's bytes for the
// game's own at the first change.
std::string& OwnLines(const GameTable& table, GameEntry& game) {
    if (game.rewrittenRaw.empty())
        game.rewrittenRaw.assign(GameLines(table, game));
    return game.rewrittenRaw;
}

// Puts line in the place of the bytes from begin to end of the raw line of
// text line n; the raw lines after it move with it.
void ReplaceRawBytes(const GameTable& table, GameEntry& game, size_t n, size_t begin, size_t end,
                     std::string_view line) {
    OwnLines(table, game).replace(begin, end - begin, line);
    for (size_t k = n + 1; k < game.rawLineStarts.size(); ++k)
        game.rawLineStarts[k] = game.rawLineStarts[k] - (end - begin) + line.size();
}

// Inserts line (ended by its CR, which gets its LF here) after the raw line
// of text line n, as the raw line of text line n + 1, which the caller has
// just inserted into the text.
void InsertRawLineAfter(const GameTable& table, GameEntry& game, size_t n,
                        const std::string& line) {
    size_t begin = 0;
    size_t end = 0;
    if (!RawLineBounds(table, game, n, begin, end))
        return;
    const size_t at = end + RawLineEnd.size();
    OwnLines(table, game).insert(at, line + '\n');
    std::vector<size_t>& starts = game.rawLineStarts;
    starts.insert(starts.begin() + static_cast<std::ptrdiff_t>(n) + 1, at);
    for (size_t k = n + 2; k < starts.size(); ++k)
        starts[k] += line.size() + 1;
}

// The raw tag line with value between its quotes: the key, the blanks and
// everything after the closing quote stay as they stood. False when the line
// has no blank and quote followed by a quote and ']'.
bool PutRawValue(std::string_view line, const std::string& value, std::string& out) {
    size_t open = std::string_view::npos;
    for (size_t at = line.find('"'); at != std::string_view::npos; at = line.find('"', at + 1)) {
        if (at > 0 && (line[at - 1] == ' ' || line[at - 1] == '\t')) {
            open = at;
            break;
        }
    }
    if (open == std::string_view::npos)
        return false;
    size_t close = line.find("\"]", open + 1);
    if (close == std::string_view::npos)
        return false;
    out.assign(line.substr(0, open + 1));
    out += value;
    out.append(line.substr(close));
    return true;
}

// The line number of the normalized text (from 0), without its CR.
std::string_view TextLine(const std::string& text, size_t lineNumber) {
    size_t begin = 0;
    for (size_t n = 0; n < lineNumber; ++n)
        begin = text.find(LineBreak, begin) + 1;
    size_t end = text.find(LineBreak, begin);
    return std::string_view(text).substr(begin, end == std::string::npos ? end : end - begin);
}

// The raw line of a tag line that the normalized text got at place, now
// holding value: the value put in where it stands, or, for a line the raw
// form does not show the same way, the normalized line as it now reads.
void RewriteRawLine(const GameTable& table, GameEntry& game, const std::string& text,
                    TextPlace place, const std::string& value) {
    size_t begin = 0;
    size_t end = 0;
    if (!RawLineBounds(table, game, place.lineNumber, begin, end))
        return;
    std::string line;
    if (!place.wholeLine ||
        !PutRawValue(GameLines(table, game).substr(begin, end - begin), value, line))
        line.assign(TextLine(text, place.lineNumber));
    ReplaceRawBytes(table, game, place.lineNumber, begin, end, line);
}

// Replaces the first capturedLine of text by newLine, and its raw line with
// value put in; false when text does not hold capturedLine.
bool ReplaceTagLine(const std::string& capturedLine, const std::string& newLine,
                    const std::string& value, std::string& text, const GameTable& table,
                    GameEntry& game) {
    size_t at = text.find(capturedLine);
    if (at == std::string::npos)
        return false;
    text.replace(at, capturedLine.size(), newLine);
    RewriteRawLine(table, game, text, PlaceOf(text, at), value);
    return true;
}

// A line that already holds the name as the game wrote it stays as it is;
// any other name goes in as a tag value.
void ReplaceNameLine(Console& con, const std::string& templateLine, const std::string& capturedLine,
                     const std::string& name, std::string& text, const GameTable& table,
                     GameEntry& game) {
    std::string newLine = FillTemplate(templateLine, name);
    if (newLine == capturedLine)
        return;
    const std::string value = TagValueOf(name);
    newLine = FillTemplate(templateLine, value);
    if (newLine != capturedLine && !ReplaceTagLine(capturedLine, newLine, value, text, table, game))
        Beep(con);
}

// The Elo line of a player rated by the rating file: put right after the
// Result line when the game had no such tag (called for Black first, so that
// White's line, inserted at the same place afterwards, comes first), or the
// rating put into the game's own tag when that holds a placeholder.
void AddElo(Console& con, bool missing, bool placeholder, const std::string& templateLine,
            const std::string& capturedLine, const std::string& resultLine,
            const std::string& rating, std::string& text, const GameTable& table, GameEntry& game) {
    if ((!missing && !placeholder) || !IsRatingText(rating))
        return;
    std::string newLine = FillTemplate(templateLine, rating);
    if (placeholder) {
        if (!ReplaceTagLine(capturedLine, newLine, rating, text, table, game))
            Beep(con);
        return;
    }
    size_t at = text.find(resultLine);
    if (at == std::string::npos) {
        Beep(con);
        return;
    }
    text.insert(at + resultLine.size(), newLine);
    InsertRawLineAfter(table, game, PlaceOf(text, at).lineNumber, newLine);
}

// The value between the first two quotes of a tag line.
std::string ValueOf(const std::string& line) {
    size_t open = line.find('"');
    size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
}

// Where key stands in text as a tag's key (followed by a blank or a quote):
// at the start of a line only when lineStart, else also after a blank or a
// tag before it. npos when it does not.
size_t TagKeyAt(const std::string& text, std::string_view key, bool lineStart) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const size_t after = at + key.size();
        if (after >= text.size() ||
            (text[after] != ' ' && text[after] != '\t' && text[after] != '"'))
            continue;
        if (at == 0 || text[at - 1] == LineBreak)
            return at;
        if (!lineStart && (text[at - 1] == ' ' || text[at - 1] == '\t' || text[at - 1] == ']'))
            return at;
    }
    return std::string::npos;
}

// Inserts line (ended by its CR) after the normalized text's line at at, and
// into the raw lines after the same line.
void InsertLineAfter(std::string& text, const GameTable& table, GameEntry& game, size_t at,
                     const std::string& line) {
    const size_t end = text.find(LineBreak, at);
    if (end == std::string::npos)
        return;
    const TextPlace place = PlaceOf(text, at);
    text.insert(end + 1, line);
    InsertRawLineAfter(table, game, place.lineNumber, line);
}

// One player's ID line, when the game lacks the tag: after the first of the
// lines named by after that the game has, else after the Result line.
void AddFideIdTag(const TagLines& captured, const GameTable& table, GameEntry& game,
                  std::string_view idKey, std::initializer_list<std::string_view> after,
                  uint64_t fideId) {
    if (fideId == 0 || TagKeyAt(game.text, idKey, false) != std::string::npos)
        return;
    size_t at = std::string::npos;
    for (std::string_view key : after)
        if (at == std::string::npos)
            at = TagKeyAt(game.text, key, true);
    if (at == std::string::npos)
        at = game.text.find(captured.resultLine);
    if (at == std::string::npos)
        return;
    InsertLineAfter(game.text, table, game, at,
                    std::string(idKey) + " \"" + std::to_string(fideId) + "\"]" + LineBreak);
}

} // namespace

bool IsEloPlaceholder(const std::string& value) {
    const size_t first = value.find_first_not_of(' ');
    if (first == std::string::npos)
        return true;
    const std::string_view kept =
        std::string_view(value).substr(first, value.find_last_not_of(' ') - first + 1);
    return kept == "?" || kept == "-" || kept == "0";
}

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
    captured.whiteEloPlaceholder = false;
    captured.blackEloPlaceholder = false;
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
    captured.whiteEloPlaceholder =
        !captured.whiteEloMissing && IsEloPlaceholder(ValueOf(captured.whiteEloLine));
    captured.blackEloPlaceholder =
        !captured.blackEloMissing && IsEloPlaceholder(ValueOf(captured.blackEloLine));
    templates.whiteEloPlaceholder = captured.whiteEloPlaceholder;
    templates.blackEloPlaceholder = captured.blackEloPlaceholder;
    state.captured.valid = true;
    state.templates.valid = true;
}

void RewriteGame(Console& con, const TagLineState& state, GameTable& table, size_t gameIndex,
                 const std::string& white, const std::string& black, const std::string& whiteElo,
                 const std::string& blackElo) {
    const TagLines& captured = state.captured;
    const TagLines& templates = state.templates;
    if (!captured.valid)
        return;
    GameEntry& game = table.games[gameIndex];
    std::string text = game.text;
    ReplaceNameLine(con, templates.whiteLine, captured.whiteLine, white, text, table, game);
    ReplaceNameLine(con, templates.blackLine, captured.blackLine, black, text, table, game);
    AddElo(con, captured.blackEloMissing, captured.blackEloPlaceholder, templates.blackEloLine,
           captured.blackEloLine, captured.resultLine, blackElo, text, table, game);
    AddElo(con, captured.whiteEloMissing, captured.whiteEloPlaceholder, templates.whiteEloLine,
           captured.whiteEloLine, captured.resultLine, whiteElo, text, table, game);
    game.text = std::move(text);
}

void AddFideIdTags(const TagLineState& state, GameTable& table, size_t gameIndex,
                   uint64_t whiteFideId, uint64_t blackFideId) {
    if (!state.captured.valid)
        return;
    GameEntry& game = table.games[gameIndex];
    AddFideIdTag(state.captured, table, game, WhiteFideIdKey, {"[WhiteElo"}, whiteFideId);
    // Black's follows White's when Black has no Elo line.
    AddFideIdTag(state.captured, table, game, BlackFideIdKey,
                 {"[BlackElo", WhiteFideIdKey, "[WhiteElo"}, blackFideId);
}
