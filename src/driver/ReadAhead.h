// The players of the whole collection scored ahead, on every processor the
// run may use, before the resolution goes through the games one by one. The
// tags of each game are read ahead on the same threads and kept, so that the
// resolution finds them ready; what it shows and decides is the same as when
// every name is scored and every game's tags are taken in its turn.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pgn/GameTags.h"

struct GameTable;
struct IdentityState;
struct LearnLists;
struct MatchMemo;
struct MatchResult;
struct RatingKeys;
struct RatingTable;

// The tag windows of one game as read ahead on another thread: the raw
// windows, as TakeTagWindows takes them, before the capture of the tag lines
// and the checks, which are left to the resolution of the game.
struct GameTagsReadAhead {
    bool bothFound = false; // White and Black found
    GameTags tags;          // the raw windows
    std::string result;     // the Result window, when names are normalized
};

// The tag windows read ahead for the collection: a list per share of the
// games (each made by the thread that read it), with the index of each
// share's first game; empty when the players were not scored ahead.
struct TagsReadAhead {
    std::vector<std::vector<GameTagsReadAhead>> shares;
    std::vector<size_t> shareFirstGame;
};

// Scores ahead into memo the name keys of the players of games that the
// learning file does not settle, and keeps their tag windows in ahead (the
// Result window too when normalize). With identity (given only when the
// ratings carry identities), the birth-year guard of each such player in his
// game's year is worked out ahead into it as well, for the players the game
// does not name by FIDE ID. Does nothing on a single processor or without
// ratings.
void ScorePlayersAhead(const GameTable& games, const LearnLists& learn, bool normalize,
                       const MatchResult& match, const RatingTable& ratings, const RatingKeys& keys,
                       MatchMemo& memo, TagsReadAhead& ahead, IdentityState* identity);

// The tag windows of game index g as read ahead, or nullptr when they were
// not.
GameTagsReadAhead* ReadAheadTagsOf(TagsReadAhead& ahead, size_t g);
