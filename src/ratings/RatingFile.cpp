// The rating file reader.
//
// The rating file holds one player per line: the name, then the rating as the
// last blank-separated word ("Smith, John 2210"). Only the first 255
// characters of a line count. A ";" starts a comment that runs to the end of
// the line; tabs are blanks, and blanks are squeezed. A line that is nothing
// but "(*" opens a comment block and a line that is nothing but "*)" closes
// it; the markers and everything between them are ignored, as are empty
// lines. A rating is good when it has at most four characters, all digits,
// with a value from 1000 to 3000 or exactly 9999. The lines are expected in
// order of falling rating; the first rise is reported once and the check is
// off from then on, the line itself is kept.
#include "ratings/RatingFile.h"

#include <cstddef>
#include <string>

#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "driver/Console.h"

namespace {

constexpr size_t RatingLineLength = MaxShortText;
constexpr size_t MaxRatingTextLength = 4;
constexpr int LowestRating = 1000;
constexpr int HighestRating = 3000;
// Written for players whose real rating is unknown but who must sort first.
constexpr int TopRating = 9999;
constexpr char CommentStart = ';';
inline const char* const BlockOpen = "(*";
inline const char* const BlockClose = "*)";

bool IsGoodRating(const std::string& ratingText) {
    if (ratingText.size() > MaxRatingTextLength || !AllDigits(ratingText))
        return false;
    int32_t value = TextToInt(ratingText);
    return (value >= LowestRating && value <= HighestRating) || value == TopRating;
}

// The next line that is not empty after comments, blank squeezing and the
// comment blocks, or an empty line at the end of the file.
std::string ReadUsefulLine(LineReader& file, RatingReaderState& state) {
    std::string line;
    for (;;) {
        ReadTextLine(file, line, RatingLineLength);
        size_t comment = line.find(CommentStart);
        if (comment != std::string::npos)
            line.erase(comment);
        Squeeze(line);
        if (line == BlockOpen) {
            state.inComment = true;
            line.clear();
        } else if (line == BlockClose) {
            state.inComment = false;
            line.clear();
        }
        if (state.inComment)
            line.clear();
        if (!line.empty() || AtEndOfText(file))
            return line;
    }
}

// The order check: quiet while ratings do not rise; the first rise is
// reported and switches the check off for the rest of the file.
void CheckRatingOrder(Console& con, RatingReaderState& state, const std::string& ratingText,
                      const std::string& line) {
    int32_t value = TextToInt(ratingText);
    if (value <= state.previousRating) {
        state.previousRating = value;
        return;
    }
    if (state.previousRating > 0)
        WriteUserLine(con, " Rating seq. break: \"" + ratingText + "\" from Line: " + line);
    state.previousRating = 0;
}

} // namespace

void ReadRatingFile(Console& con, LineReader& file, RatingReaderState& state, RatingTable& table) {
    table.lines.clear();
    for (;;) {
        std::string line = ReadUsefulLine(file, state);
        bool accepted = false;
        int words = WordCount(line);
        if (words >= 2) {
            std::string ratingText = NthWord(line, words);
            if (IsGoodRating(ratingText)) {
                accepted = true;
                CheckRatingOrder(con, state, ratingText, line);
            } else {
                WriteUserLine(con, " Bad rating: \"" + ratingText + "\" from Line: " + line);
            }
        }
        // A short last line is dropped without a word: it is often a stray
        // end-of-file mark or a signature.
        if (words < 2 && !AtEndOfText(file))
            WriteUserLine(con, " Name? Rating? Bad line: " + line);
        if (accepted)
            table.lines.push_back(line);
        if (static_cast<int>(table.lines.size()) >= MaxRatingLines || AtEndOfText(file))
            return;
    }
}
