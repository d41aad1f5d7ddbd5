/*
 * Builds the expected text of a game line by laying its fields side by side in fixed columns,
 * cutting or padding each text to its width so that later fields stay in place.
 */
#include "GameLines.h"

namespace {

// A text left-aligned in a field of width columns, cut to it.
std::string Field(const std::string& text, size_t width) {
    // Cutting comes first and padding second: at width 21 a name of 25 characters loses its last
    // 4, and one of 5 gains 16 blanks.
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    return field;
}

std::string Certainty(int value) {
    if (value < 0)
        return "  ";
    // Right-aligned in two columns: 7 gives " 7" and 10 gives "10".
    std::string digits = std::to_string(value);
    return digits.size() < 2 ? " " + digits : digits;
}

} // namespace

std::string GameLine(const GameLineFields& f) {
    return std::string(1, f.mark) + Field(f.white, 21) + " " + Field(f.whiteRating, 4) +
           std::string(1, f.result) + Field(f.black, 21) + Field(f.blackRating, 4) + " " +
           Field(f.site, 10) + " " + Field(f.year, 4) + " " + Certainty(f.whiteCertainty) + " " +
           Certainty(f.blackCertainty);
}
