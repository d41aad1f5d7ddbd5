// Narrowing a rating list to the players of a collection: the games are read
// and their players taken as the main program takes them, every name is
// scored against the whole list (NarrowScore.cpp), and the deciding lines of
// all names are kept, rank by rank, within the limit.
#include "list/Narrow.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <unordered_set>

#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "list/NarrowScore.h"
#include "matching/MatchMemo.h"
#include "pgn/GameReader.h"
#include "pgn/TagValues.h"
#include "ratings/NameKey.h"
#include "settings/RunRec.h"

namespace {

// The raw windows the main program takes of the player and Elo tags.
constexpr int PlayerTagLength = 46;
constexpr int EloTagLength = 21;
constexpr const char* NoElo = "    ";

// The game reader stops at a bad game or at its game limit and waits for
// Enter; here every such wait is answered at once and nothing is shown.
struct EnterForever : std::streambuf {
    char enter = '\n';
    int_type underflow() override {
        setg(&enter, &enter, &enter + 1);
        return traits_type::to_int_type(enter);
    }
};

struct Discard : std::streambuf {
    int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
};

// The name keys of a game's two players when the main program resolves them:
// both player tags found, and the players and their Elo tags passing the
// checks.
bool GamePlayerKeys(const std::string& text, std::string& white, std::string& black) {
    enum : size_t { White, Black, WhiteElo, BlackElo, KeyCount };
    static constexpr std::string_view Keys[KeyCount] = {"[White", "[Black", "[WhiteElo",
                                                        "[BlackElo"};
    size_t at[KeyCount];
    FindTagKeys(text, Keys, at, KeyCount);
    if (!TagWindowAt(text, at[White], PlayerTagLength, white) ||
        !TagWindowAt(text, at[Black], PlayerTagLength, black))
        return false;
    std::string whiteElo;
    std::string blackElo;
    if (!TagWindowAt(text, at[WhiteElo], EloTagLength, whiteElo))
        whiteElo = NoElo;
    if (!TagWindowAt(text, at[BlackElo], EloTagLength, blackElo))
        blackElo = NoElo;
    if (!CheckTagValue(white, true) || !CheckTagValue(black, true) ||
        !CheckTagValue(whiteElo, false) || !CheckTagValue(blackElo, false))
        return false;
    for (std::string* player : {&white, &black}) {
        CutText(*player, MaxFileName);
        NameKey(*player);
    }
    return true;
}

} // namespace

bool CollectPlayerNames(const std::vector<std::string>& gameFiles, std::vector<std::string>& names,
                        size_t& gamesRead, std::string& error) {
    names.clear();
    gamesRead = 0;
    EnterForever enter;
    Discard discard;
    std::istream in(&enter);
    std::ostream out(&discard);
    Console con;
    con.in = &in;
    con.out = &out;
    std::unordered_set<std::string> seen;
    GameTable games;
    std::string white;
    std::string black;
    for (const std::string& path : gameFiles) {
        LineReader probe;
        if (!OpenLineReader(probe, path)) {
            error = path + ": " + std::strerror(probe.error);
            return false;
        }
        CloseLineReader(probe);
        std::string message;
        // A file without games adds none.
        if (!ReadGameFile(con, path, games, message))
            continue;
        gamesRead += games.games.size();
        for (const GameEntry& game : games.games) {
            if (!GamePlayerKeys(game.text, white, black))
                continue;
            for (const std::string* key : {&white, &black})
                if (seen.insert(*key).second)
                    names.push_back(*key);
        }
    }
    return true;
}

void NarrowToNames(const std::vector<std::string>& lines, const std::vector<std::string>& names,
                   size_t limit, const NarrowOptions& options, NarrowResult& result,
                   const NarrowProgress& progress) {
    result.kept.clear();
    result.names = names.size();
    result.namesCut = 0;
    result.linesWanted = 0;
    const int workers = options.workers > 0 ? options.workers : AvailableProcessors();
    NarrowBlocks blocks;
    BuildNarrowBlocks(lines, options.blockLines, workers, blocks);
    std::vector<NameLines> found;
    ScoreNames(blocks, names, workers, found, progress);

    // Rank by rank: the best line of every name, then the second, and so on.
    std::vector<uint8_t> kept(lines.size(), 0);
    size_t ranks = 0;
    for (const NameLines& name : found)
        ranks = std::max(ranks, name.lines.size());
    for (size_t rank = 0; rank < ranks; ++rank) {
        for (const NameLines& name : found) {
            if (rank >= name.lines.size() || kept[name.lines[rank]])
                continue;
            kept[name.lines[rank]] = 1;
            ++result.linesWanted;
            if (result.kept.size() < limit)
                result.kept.push_back(name.lines[rank]);
        }
    }
    // A name keeps what it needs only if all of it fitted.
    std::vector<uint8_t> written(lines.size(), 0);
    for (size_t line : result.kept)
        written[line] = 1;
    for (const NameLines& name : found)
        for (uint32_t k = 0; k < name.needed; ++k)
            if (!written[name.lines[k]]) {
                ++result.namesCut;
                break;
            }
}

bool NarrowToGames(const std::vector<std::string>& lines, const std::vector<std::string>& gameFiles,
                   size_t limit, NarrowResult& result, std::string& error,
                   const NarrowProgress& progress) {
    result = NarrowResult{};
    std::vector<std::string> names;
    if (!CollectPlayerNames(gameFiles, names, result.gamesRead, error))
        return false;
    NarrowToNames(lines, names, limit, NarrowOptions{}, result, progress);
    return true;
}
