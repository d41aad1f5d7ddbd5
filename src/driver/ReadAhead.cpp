#include "driver/ReadAhead.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "MiscUnit/Text.h"
#include "matching/MatchMemo.h"
#include "matching/NameMatch.h"
#include "pgn/GameReader.h"
#include "ratings/LearnFile.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"
#include "resolve/BirthYearGuard.h"
#include "resolve/IdentityGuards.h"
#include "resolve/ResolveConstants.h"
#include "settings/RunRec.h"

namespace {

// Fewer games than this are not worth a thread of their own when the players
// are collected ahead.
constexpr size_t MinGamesPerShare = 64;

// The name key under which the resolution looks a player up.
std::string PlayerKey(const std::string& player) {
    std::string key = player;
    CutText(key, MaxNameLength);
    NameKey(key);
    return key;
}

// True when the learning file settles the name key, so it is never scored.
bool InLearningFile(const LearnLists& learn, const std::string& key) {
    if (!learn.loadedPresent)
        return false;
    auto first = learn.loaded.slots.begin();
    auto last = first + learn.loadedCount;
    auto found =
        std::lower_bound(first, last, key, [](const LearnEntry& entry, const std::string& k) {
            return entry.Variant < k;
        });
    return found != last && found->Variant == key;
}

// The name keys of the players of games first..last-1 that the learning file
// does not settle, in game order, as the resolution scores them (with
// identities, a name's federation code left out). The tag windows of those
// games are kept in share, one entry per game, for the resolution. When
// years is given, the keys of the players that the game does not name by
// FIDE ID go there too, with the game's year.
void CollectPlayerKeys(const GameTable& games, const LearnLists& learn, bool normalize,
                       const RatingTable& ratings, const RatingKeys& ratingKeys, size_t first,
                       size_t last, std::vector<GameTagsReadAhead>& share,
                       std::vector<std::string>& keys, std::vector<NameInYear>* years) {
    const bool identity = HasIdentities(ratings);
    keys.reserve(2 * (last - first));
    share.resize(last - first);
    GameTags checked; // the players checked on copies, so that the windows stay raw
    for (size_t g = first; g < last; ++g) {
        GameTagsReadAhead& game = share[g - first];
        game.bothFound =
            TakeTagWindows(games.games[g].text, game.tags, normalize ? &game.result : nullptr);
        if (!game.bothFound)
            continue;
        checked.white = game.tags.white;
        checked.black = game.tags.black;
        checked.whiteElo = game.tags.whiteElo;
        checked.blackElo = game.tags.blackElo;
        if (!CheckPlayerTags(checked))
            continue;
        GameIdentityTags identityTags;
        if (years != nullptr)
            TakeIdentityTags(games.games[g].text, identityTags);
        for (const std::string* player : {&checked.white, &checked.black}) {
            std::string key = PlayerKey(*player);
            if (InLearningFile(learn, key))
                continue;
            if (identity) {
                // The name as the resolution has it, cut to its length.
                std::string name = *player;
                CutText(name, MaxNameLength);
                IdentityGuard guard;
                key = GuardedNameKey(ratings, ratingKeys, name, guard);
            }
            const uint64_t fideId =
                player == &checked.white ? identityTags.whiteFideId : identityTags.blackFideId;
            if (years != nullptr && identityTags.year != 0 && fideId == 0)
                years->push_back({key, identityTags.year});
            keys.push_back(std::move(key));
        }
    }
}

} // namespace

void ScorePlayersAhead(const GameTable& games, const LearnLists& learn, bool normalize,
                       const MatchResult& match, const RatingTable& ratings, const RatingKeys& keys,
                       MatchMemo& memo, TagsReadAhead& ahead, IdentityState* identity) {
    const int workers = AvailableProcessors();
    if (workers < 2 || ratings.lines.empty())
        return;
    // Taking the tags of every game costs about as much as the scoring of a
    // short rating file, so the keys are collected on the same processors:
    // each share of the games on its own, the shares joined in game order.
    const size_t count = games.games.size();
    const size_t shares =
        std::clamp<size_t>(count / MinGamesPerShare, 1, static_cast<size_t>(workers));
    ahead.shares.assign(shares, {});
    ahead.shareFirstGame.clear();
    for (size_t s = 0; s < shares; ++s)
        ahead.shareFirstGame.push_back(count * s / shares);
    // With identity, the names and years for the birth-year guard, per share.
    std::vector<std::vector<NameInYear>> years(identity != nullptr ? shares : 0);
    CollectAndRememberMatches(
        memo, shares,
        [&games, &learn, normalize, &ratings, &keys, &ahead, &years, count,
         shares](size_t s, std::vector<std::string>& found) {
            CollectPlayerKeys(games, learn, normalize, ratings, keys, count * s / shares,
                              count * (s + 1) / shares, ahead.shares[s], found,
                              years.empty() ? nullptr : &years[s]);
        },
        match, ratings, keys, workers);
    if (identity == nullptr)
        return;
    std::vector<NameInYear> names;
    for (std::vector<NameInYear>& share : years)
        names.insert(names.end(), std::make_move_iterator(share.begin()),
                     std::make_move_iterator(share.end()));
    ScoreGuardedAhead(*identity, names, memo, match, ratings, keys, workers);
}

GameTagsReadAhead* ReadAheadTagsOf(TagsReadAhead& ahead, size_t g) {
    const std::vector<size_t>& firsts = ahead.shareFirstGame;
    if (firsts.empty() || g < firsts.front())
        return nullptr;
    const size_t s =
        static_cast<size_t>(std::upper_bound(firsts.begin(), firsts.end(), g) - firsts.begin() - 1);
    std::vector<GameTagsReadAhead>& share = ahead.shares[s];
    const size_t at = g - firsts[s];
    return at < share.size() ? &share[at] : nullptr;
}
