// Normalized game text: the resolved names put into the White and Black tag
// lines, WhiteElo and BlackElo lines added after the Result line, or ratings
// put into Elo tags that hold none. Each change is made twice: in the game's
// normalized text and in its lines as they stood, which keep every other byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Console;
struct GameTable;

constexpr int MaxTagLine = 63;    // whiteLine, blackLine and the Elo lines
constexpr int MaxResultLine = 31; // resultLine
constexpr char TemplateMarker = '@';

struct TagLines {
    std::string whiteLine;
    std::string blackLine;
    std::string resultLine;
    std::string whiteEloLine;
    std::string blackEloLine;
    bool valid = false;
    bool whiteEloMissing = false;
    bool blackEloMissing = false;
    // The game's Elo tag holds no rating: its value is empty, "?", "-" or "0".
    bool whiteEloPlaceholder = false;
    bool blackEloPlaceholder = false;
};

// The captured lines of the current game and their templates with '@'.
struct TagLineState {
    TagLines captured;  // CapturedLines
    TagLines templates; // LineTemplates
};

// The line of raw through its first CR; false (line empty) when there is no
// CR or the CR is the last character of raw.
bool CutAtLineBreak(const std::string& raw, std::string& line);

// Replaces the value between the quotes of a tag line by the marker '@';
// false (line unchanged) when the line lacks a ' "' or a '"]', or when the
// first '"]' does not stand after the opening quote.
bool MakeTemplate(std::string& line);

// Captures the game's tag lines from the raw texts of White, Black, Result,
// WhiteElo and BlackElo and makes the templates; sets valid on success.
void CaptureTagLines(TagLineState& state, const std::string& whiteRaw, const std::string& blackRaw,
                     const std::string& resultRaw, const std::string& whiteEloRaw,
                     const std::string& blackEloRaw);

// True when an Elo tag's value stands for no rating: empty, "?", "-" or "0"
// (blanks around it aside).
bool IsEloPlaceholder(const std::string& value);

// Rewrites the text and the lines as they stood of the game of table at
// gameIndex (from 0) with the resolved names and rating texts (only when the
// capture was valid); beeps when a line to replace is missing. A rating goes
// into an Elo tag that holds a placeholder, where it stands.
void RewriteGame(Console& con, const TagLineState& state, GameTable& table, size_t gameIndex,
                 const std::string& white, const std::string& black, const std::string& whiteElo,
                 const std::string& blackElo);

// Adds a [WhiteFideId "N"] / [BlackFideId "N"] line for each non-zero ID
// whose tag the game lacks (an existing tag, whatever it holds, stays), right
// after the player's Elo line, or after the Result line when the game has no
// Elo line for the player; only when the capture was valid.
void AddFideIdTags(const TagLineState& state, GameTable& table, size_t gameIndex,
                   uint64_t whiteFideId, uint64_t blackFideId);
