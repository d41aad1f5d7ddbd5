// Narrowing a rating list to the players of a collection: the games are read
// and their players taken as the main program takes them (every game of
// every file, without the main program's limit of games per file), every name is
// scored against the whole list (NarrowScore.cpp), and the deciding lines of
// all names are kept, rank by rank, within the limit.
#include "list/Narrow.h"

#include <algorithm>
#include <unordered_set>

#include "MiscUnit/TextFile.h"
#include "list/NarrowScore.h"
#include "matching/MatchMemo.h"
#include "pgn/GameReader.h"
#include "pgn/GameTags.h"
#include "ratings/NameKey.h"

bool CollectPlayerNames(const std::vector<std::string>& gameFiles, std::vector<std::string>& names,
                        size_t& gamesRead, std::string& error, std::vector<uint64_t>* fideIds) {
    names.clear();
    gamesRead = 0;
    if (fideIds != nullptr)
        fideIds->clear();
    std::unordered_set<std::string> seen;
    std::unordered_set<uint64_t> seenIds;
    GameIdentityTags identity;
    // The games are read one at a time, every game of every file, each
    // dropped once its players are taken: a collection of any size is
    // narrowed for all of its games.
    GameTable table;
    GameTags tags;
    for (const std::string& path : gameFiles) {
        GameInput input;
        if (!OpenLineReader(input.file, path)) {
            error = path + ": " + ErrorText(input.file.error);
            return false;
        }
        while (!input.ended) {
            table.games.clear();
            if (ReadOneGame(input, table) != GameOutcome::Stored)
                continue;
            ++gamesRead;
            // The players the run resolves: the tags taken and checked as the
            // run takes them, the names keyed as the resolution keys them.
            if (!TakeGameTags(table.games.back(), nullptr, tags))
                continue;
            if (fideIds != nullptr) {
                TakeIdentityTags(table.games.back().text, identity);
                for (uint64_t id : {identity.whiteFideId, identity.blackFideId})
                    if (id != 0 && seenIds.insert(id).second)
                        fideIds->push_back(id);
            }
            for (const std::string* player : {&tags.white, &tags.black}) {
                std::string key = PlayerNameKey(*player);
                if (seen.insert(key).second)
                    names.push_back(std::move(key));
            }
        }
        CloseLineReader(input.file);
    }
    return true;
}

void NarrowToNames(const std::vector<std::string>& lines, const std::vector<std::string>& names,
                   size_t limit, const NarrowOptions& options, NarrowResult& result,
                   const NarrowProgress& progress, const std::vector<size_t>& firstLines) {
    result.kept.clear();
    result.names = names.size();
    result.namesCut = 0;
    result.linesWanted = 0;
    result.idLines = 0;
    const int workers = options.workers > 0 ? options.workers : AvailableProcessors();
    NarrowBlocks blocks;
    BuildNarrowBlocks(lines, options.blockLines, workers, blocks, options.groupBounds);
    std::vector<NameLines> found;
    ScoreNames(blocks, names, workers, found, progress);

    // Rank by rank: the best line of every name, then the second, and so on.
    std::vector<uint8_t> kept(lines.size(), 0);
    for (size_t line : firstLines) {
        if (line >= lines.size() || kept[line])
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

bool NarrowToGames(const std::vector<std::string>& lines, const std::vector<uint64_t>& lineIds,
                   const std::vector<std::string>& gameFiles, size_t limit, NarrowResult& result,
                   std::string& error, const NarrowProgress& progress) {
    result = NarrowResult{};
    std::vector<std::string> names;
    std::vector<uint64_t> ids;
    if (!CollectPlayerNames(gameFiles, names, result.gamesRead, error, &ids))
        return false;
    NarrowToNames(lines, names, limit, NarrowOptions{}, result, progress, LinesOfIds(lineIds, ids));
    return true;
}
