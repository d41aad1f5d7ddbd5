// The game line that resolution shows and logs for each game, built from its
// fields, for comparison with what the program writes.
#pragma once

#include <string>

// One game line: 75 columns of mark, players, ratings, result, site, year
// and certainties. A certainty below 0 leaves its two columns blank.
struct GameLineFields {
    char mark;
    std::string white;
    std::string whiteRating;
    char result;
    std::string black;
    std::string blackRating;
    std::string site;
    std::string year;
    int whiteCertainty;
    int blackCertainty;
};
std::string GameLine(const GameLineFields& fields);
