// Narrowing a rating list to the players of a collection: the games are read
// and their players taken as the main program takes them (every game of
// every file, without the main program's limit of games per file), every name is
// scored against the whole list (NarrowScore.cpp), and the deciding lines of
// all names are kept, rank by rank, within the limit.
#include "list/Narrow.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "MiscUnit/TextFile.h"
#include "list/NarrowScore.h"
#include "matching/MatchMemo.h"
#include "matching/NameMatch.h"
#include "pgn/GameReader.h"
#include "pgn/GameTags.h"
#include "ratings/NameKey.h"

namespace {

// The lines of found kept rank by rank within the limit, after firstLines:
// the best line of every entry, then the second, and so on. Entry i belongs
// to name ownerOf[i] (i itself when ownerOf is empty); a name is cut when
// one of its entries could not keep what it needs.
void KeepLines(size_t lineCount, const std::vector<NameLines>& found,
               const std::vector<size_t>& ownerOf, size_t limit,
               const std::vector<size_t>& firstLines, NarrowResult& result) {
    std::vector<uint8_t> kept(lineCount, 0);
    for (size_t line : firstLines) {
        if (line >= lineCount || kept[line])
            continue;
        kept[line] = 1;
        ++result.linesWanted;
        if (result.kept.size() < limit) {
            result.kept.push_back(line);
            ++result.idLines;
        }
    }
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
    std::vector<uint8_t> written(lineCount, 0);
    for (size_t line : result.kept)
        written[line] = 1;
    std::unordered_set<size_t> cut;
    for (size_t i = 0; i < found.size(); ++i)
        for (uint32_t k = 0; k < found[i].needed; ++k)
            if (!written[found[i].lines[k]]) {
                cut.insert(ownerOf.empty() ? i : ownerOf[i]);
                break;
            }
    result.namesCut = cut.size();
}

void StartResult(const std::vector<std::string>& names, NarrowResult& result) {
    result.kept.clear();
    result.names = names.size();
    result.namesCut = 0;
    result.linesWanted = 0;
    result.idLines = 0;
}

} // namespace

void NarrowToNames(const std::vector<std::string>& lines, const std::vector<std::string>& names,
                   size_t limit, const NarrowOptions& options, NarrowResult& result,
                   const NarrowProgress& progress, const std::vector<size_t>& firstLines) {
    StartResult(names, result);
    const int workers = options.workers > 0 ? options.workers : AvailableProcessors();
    NarrowBlocks blocks;
    BuildNarrowBlocks(lines, options.blockLines, workers, blocks, options.groupBounds);
    std::vector<NameLines> found;
    ScoreNames(blocks, names, workers, found, progress);
    KeepLines(lines.size(), found, {}, limit, firstLines, result);
}

std::vector<size_t> LinesOfIds(const std::vector<uint64_t>& lineIds,
                               const std::vector<uint64_t>& ids) {
    std::vector<size_t> found;
    if (ids.empty())
        return found;
    std::unordered_set<uint64_t> wanted(ids.begin(), ids.end());
    for (size_t i = 0; i < lineIds.size() && !wanted.empty(); ++i)
        if (lineIds[i] != 0 && wanted.erase(lineIds[i]) > 0)
            found.push_back(i);
    return found;
}

std::vector<uint64_t> IdsOfPlayers(const std::vector<GamePlayer>& players,
                                   const std::vector<uint64_t>& more) {
    std::vector<uint64_t> ids;
    std::unordered_set<uint64_t> seen;
    for (const GamePlayer& player : players)
        if (player.fideId != 0 && seen.insert(player.fideId).second)
            ids.push_back(player.fideId);
    for (uint64_t id : more)
        if (id != 0 && seen.insert(id).second)
            ids.push_back(id);
    return ids;
}

bool CollectGamePlayers(const std::vector<std::string>& gameFiles, std::vector<GamePlayer>& players,
                        size_t& gamesRead, std::string& error) {
    players.clear();
    gamesRead = 0;
    std::set<std::tuple<std::string, int, uint64_t>> seen;
    GameIdentityTags identity;
    GameTags tags;
    // Every game of every file, each dropped once its players are taken: a
    // collection of any size is narrowed for all of its games.
    return ForEachStoredGame(
        gameFiles,
        [&](const GameEntry& game) {
            ++gamesRead;
            // The players the run resolves: the tags taken and checked as
            // the run takes them.
            if (!TakeGameTags(game, nullptr, tags))
                return;
            TakeIdentityTags(game.text, identity);
            const std::pair<const std::string*, uint64_t> sides[] = {
                {&tags.white, identity.whiteFideId}, {&tags.black, identity.blackFideId}};
            for (const auto& [name, id] : sides)
                if (seen.emplace(*name, identity.year, id).second)
                    players.push_back(GamePlayer{*name, identity.year, id});
        },
        error);
}

bool CollectPlayerNames(const std::vector<std::string>& gameFiles, std::vector<std::string>& names,
                        size_t& gamesRead, std::string& error, std::vector<uint64_t>* fideIds) {
    names.clear();
    if (fideIds != nullptr)
        fideIds->clear();
    std::vector<GamePlayer> players;
    if (!CollectGamePlayers(gameFiles, players, gamesRead, error))
        return false;
    std::unordered_set<std::string> seen;
    for (const GamePlayer& player : players) {
        std::string key = PlayerNameKey(player.name);
        if (seen.insert(key).second)
            names.push_back(std::move(key));
    }
    if (fideIds != nullptr)
        *fideIds = IdsOfPlayers(players, {});
    return true;
}

namespace {

// The names of the players as they are scored, and what each game adds.
struct PlayerNames {
    std::vector<std::string> keys;         // distinct, in order of first appearance
    std::vector<size_t> keyOf;             // of each player
    std::vector<uint32_t> federationLines; // a line of each federation left out of a name
};

// The name keys the players are scored under: a federation code after the
// name left out, as the program leaves it out.
void KeyPlayerNames(const NarrowBlocks& blocks, const std::vector<PlayerIdentity>& identities,
                    const std::vector<GamePlayer>& players, PlayerNames& names) {
    std::unordered_map<std::string, uint32_t> firstOfFederation;
    for (size_t i = identities.size(); i-- > 0;)
        if (!identities[i].federation.empty())
            firstOfFederation[identities[i].federation] = static_cast<uint32_t>(i);
    std::unordered_map<std::string, size_t> indexOf;
    std::set<uint32_t> federationLines;
    const auto isFederation = [&firstOfFederation](std::string_view code) {
        return firstOfFederation.count(std::string(code)) != 0;
    };
    const auto spellsLine = [&blocks](const std::string& whole) {
        uint32_t line = 0;
        return FindExactLineOfList(blocks, MatchName(PlayerNameKey(whole)), line);
    };
    for (const GamePlayer& player : players) {
        std::string without;
        const std::string code =
            TrailingFederationOf(player.name, isFederation, spellsLine, without);
        if (!code.empty())
            federationLines.insert(firstOfFederation.at(code));
        std::string key = PlayerNameKey(without);
        auto [at, fresh] = indexOf.emplace(key, names.keys.size());
        if (fresh)
            names.keys.push_back(std::move(key));
        names.keyOf.push_back(at->second);
    }
    names.federationLines.assign(federationLines.begin(), federationLines.end());
}

// The masks of game years held at once while their names are scored again.
constexpr size_t MasksAtOnce = 16;

// The lines a game year leaves out: those of players too young for it.
size_t MarkYear(const std::vector<PlayerIdentity>& identities, size_t lineCount, int year,
                std::vector<char>& marks) {
    MarkBornTooLate(identities, lineCount, year, marks);
    return static_cast<size_t>(std::count(marks.begin(), marks.end(), 1));
}

// For every class of game years that leave out the same lines, the names of
// its games whose lines hold a player too young for it are scored again
// without those players; their lines are added to found (owned by the name).
void ScoreYearsApart(const NarrowBlocks& blocks, const std::vector<PlayerIdentity>& identities,
                     const std::vector<GamePlayer>& players, const PlayerNames& names, int workers,
                     std::vector<NameLines>& found, std::vector<size_t>& ownerOf) {
    const size_t lineCount = blocks.lineCount;
    std::map<int, std::vector<size_t>> playersOfYear;
    for (size_t p = 0; p < players.size(); ++p)
        if (players[p].year != 0)
            playersOfYear[players[p].year].push_back(p);
    // Years that leave out as many lines leave out the same ones: one mask
    // for each count, the names of its years scored over it, the names of
    // several masks at once (a few masks at a time are held).
    std::map<size_t, uint32_t> maskOfCount;
    std::vector<LineMask> masks;
    std::vector<std::string> again;
    std::vector<uint32_t> maskOf;
    std::vector<size_t> againOf;
    std::set<std::pair<size_t, size_t>> met; // (count, name)
    const auto scoreAgain = [&] {
        std::vector<NameLines> apart;
        ScoreNames(blocks, again, workers, apart, {}, masks, maskOf);
        for (size_t i = 0; i < apart.size(); ++i) {
            found.push_back(std::move(apart[i]));
            ownerOf.push_back(againOf[i]);
        }
        masks.clear();
        maskOfCount.clear();
        again.clear();
        maskOf.clear();
        againOf.clear();
    };
    LineMask marks;
    for (const auto& [year, of] : playersOfYear) {
        const size_t count = MarkYear(identities, lineCount, year, marks);
        if (count == 0)
            continue;
        for (size_t p : of) {
            const size_t n = names.keyOf[p];
            const std::vector<uint32_t>& kept = found[n].lines;
            if (met.count({count, n}) != 0 ||
                std::none_of(kept.begin(), kept.end(),
                             [&marks](uint32_t line) { return marks[line] != 0; }))
                continue;
            met.emplace(count, n);
            auto [at, fresh] = maskOfCount.emplace(count, static_cast<uint32_t>(masks.size()));
            if (fresh)
                masks.push_back(marks);
            again.push_back(names.keys[n]);
            maskOf.push_back(at->second);
            againOf.push_back(n);
        }
        if (masks.size() >= MasksAtOnce)
            scoreAgain();
    }
    if (!again.empty())
        scoreAgain();
}

// Adds lines, which the name of index owner must keep all of, to found.
void KeepAllLinesOf(std::vector<uint32_t> lines, size_t owner, std::vector<NameLines>& found,
                    std::vector<size_t>& ownerOf) {
    if (lines.empty())
        return;
    NameLines all;
    all.needed = static_cast<uint32_t>(lines.size());
    all.lines = std::move(lines);
    found.push_back(std::move(all));
    ownerOf.push_back(owner);
}

// A game whose FIDE ID names a line its player's name does not spell shows
// every line the name spells: they are added to found.
void KeepSpelledApart(const NarrowBlocks& blocks, const std::vector<PlayerIdentity>& identities,
                      const std::vector<GamePlayer>& players, const PlayerNames& names,
                      std::vector<NameLines>& found, std::vector<size_t>& ownerOf) {
    std::unordered_map<uint64_t, uint32_t> lineOfId;
    for (size_t i = identities.size(); i-- > 0;)
        if (identities[i].fideId != 0)
            lineOfId[identities[i].fideId] = static_cast<uint32_t>(i);
    std::set<std::pair<size_t, uint32_t>> met;
    for (size_t p = 0; p < players.size(); ++p) {
        auto at = lineOfId.find(players[p].fideId);
        const size_t n = names.keyOf[p];
        if (players[p].fideId == 0 || at == lineOfId.end() || !met.emplace(n, at->second).second)
            continue;
        const std::string G = MatchName(names.keys[n]);
        if (KeyOfLine(blocks, at->second) == G)
            continue;
        KeepAllLinesOf(LinesSpelled(blocks, G), n, found, ownerOf);
    }
}

// A name spelled exactly as a line is asked about when other lines add given
// names or initials to it ("Short, Nigel D" beside "Short, Nigel"): those
// lines are added to found.
void KeepLongerNames(const NarrowBlocks& blocks, const PlayerNames& names,
                     std::vector<NameLines>& found, std::vector<size_t>& ownerOf) {
    for (size_t n = 0; n < names.keys.size(); ++n) {
        const std::string G = MatchName(names.keys[n]);
        uint32_t exact = 0;
        if (!G.empty() && FindExactLineOfList(blocks, G, exact))
            KeepAllLinesOf(LinesExtending(blocks, G), n, found, ownerOf);
    }
}

} // namespace

void NarrowToPlayers(const std::vector<std::string>& lines,
                     const std::vector<PlayerIdentity>& identities,
                     const std::vector<GamePlayer>& players, size_t limit,
                     const NarrowOptions& options, NarrowResult& result,
                     const NarrowProgress& progress, const std::vector<size_t>& firstLines) {
    const int workers = options.workers > 0 ? options.workers : AvailableProcessors();
    NarrowBlocks blocks;
    BuildNarrowBlocks(lines, options.blockLines, workers, blocks, options.groupBounds);
    PlayerNames names;
    KeyPlayerNames(blocks, identities, players, names);
    StartResult(names.keys, result);
    std::vector<NameLines> found;
    ScoreNames(blocks, names.keys, workers, found, progress);
    std::vector<size_t> ownerOf(found.size());
    for (size_t i = 0; i < ownerOf.size(); ++i)
        ownerOf[i] = i;
    ScoreYearsApart(blocks, identities, players, names, workers, found, ownerOf);
    KeepSpelledApart(blocks, identities, players, names, found, ownerOf);
    KeepLongerNames(blocks, names, found, ownerOf);
    // A federation left out of a name is still one of the list.
    for (uint32_t line : names.federationLines) {
        NameLines federation;
        federation.lines.push_back(line);
        found.push_back(std::move(federation));
        ownerOf.push_back(SIZE_MAX);
    }
    KeepLines(lines.size(), found, ownerOf, limit, firstLines, result);
}

bool NarrowToGames(const std::vector<std::string>& lines, const std::vector<uint64_t>& lineIds,
                   const std::vector<std::string>& gameFiles, size_t limit, NarrowResult& result,
                   std::string& error, const NarrowProgress& progress,
                   const std::vector<PlayerIdentity>& identities,
                   const std::vector<uint64_t>& moreIds) {
    result = NarrowResult{};
    std::vector<GamePlayer> players;
    if (!CollectGamePlayers(gameFiles, players, result.gamesRead, error))
        return false;
    const std::vector<size_t> idLines = LinesOfIds(lineIds, IdsOfPlayers(players, moreIds));
    const bool withIdentities =
        std::any_of(identities.begin(), identities.end(),
                    [](const PlayerIdentity& identity) { return identity.fideId != 0; });
    if (withIdentities) {
        NarrowToPlayers(lines, identities, players, limit, NarrowOptions{}, result, progress,
                        idLines);
        return true;
    }
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const GamePlayer& player : players) {
        std::string key = PlayerNameKey(player.name);
        if (seen.insert(key).second)
            names.push_back(std::move(key));
    }
    NarrowToNames(lines, names, limit, NarrowOptions{}, result, progress, idLines);
    return true;
}
