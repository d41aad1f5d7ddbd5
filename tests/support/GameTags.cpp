/*
 * Picks tag values out of written games by plain text search; EloPairs cuts the text into games
 * and uses TagValues on each.
 */
#include "GameTags.h"

std::vector<std::string> TagValues(const std::string& games, const std::string& key) {
    std::vector<std::string> values;
    // The blank and quote after the key keep White from matching WhiteElo.
    const std::string open = "[" + key + " \"";
    for (size_t at = games.find(open); at != std::string::npos; at = games.find(open, at + 1)) {
        const size_t from = at + open.size();
        values.push_back(games.substr(from, games.find('"', from) - from));
    }
    return values;
}

std::vector<std::string> EloPairs(const std::string& games) {
    std::vector<std::string> pairs;
    size_t at = 0;
    while ((at = games.find("[Event ", at)) != std::string::npos) {
        const size_t end = games.find("[Event ", at + 1);
        // The last game has no Event tag after it and runs to the end of the text.
        const std::string game = games.substr(at, end == std::string::npos ? end : end - at);
        const std::vector<std::string> white = TagValues(game, "WhiteElo");
        const std::vector<std::string> black = TagValues(game, "BlackElo");
        pairs.push_back((white.empty() ? "-" : white[0]) + "/" + (black.empty() ? "-" : black[0]));
        // After the last game this is npos, from which the next search finds nothing.
        at = end;
    }
    return pairs;
}
