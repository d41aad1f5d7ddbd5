// Game player resolution: both players of a game decided, shown and logged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ratings/NameKey.h"

struct Console;
struct RunRec;
struct RatingTable;
struct RatingKeys;
struct MatchResult;
struct LearnLists;
struct LearnJournal;
struct TextWriter;
struct MatchMemo;
struct GameIdentityTags;
struct IdentityState;

// What the resolution works with, owned by the run driver.
struct ResolveContext {
    const RatingTable& ratings;
    const RatingKeys& keys;
    MatchResult& match;
    LearnLists& learn;
    TextWriter* log;           // nullptr when the log is off
    uint32_t& lastMenuTicks;   // 0 until the first menu
    MatchMemo* memo = nullptr; // remembered matches of this run, when kept
    // What the game tells of who its players are; set for each game only when
    // the rating file carries identities (nullptr otherwise).
    const GameIdentityTags* identity = nullptr;
    // What the decisions by identity keep from game to game, made on first use.
    std::shared_ptr<IdentityState> identityState = nullptr;
    // Set by each game's resolution when identity is on: the FIDE IDs of the
    // rating lines its players were resolved to (0: none, or no such line).
    uint64_t whiteLineFideId = 0;
    uint64_t blackLineFideId = 0;
    // The run's journal, to which every answer given at a menu goes (nullptr:
    // the answers stay in the learned list only).
    LearnJournal* journal = nullptr;
};

// Resolves White and then Black, replaces the names and rating texts by the
// resolved ones and returns the game's selection flag (1 or 0).
int16_t ResolveGamePlayers(Console& con, ResolveContext& ctx, const RunRec& rec, int16_t selection,
                           int16_t consider, int16_t autoSelect, std::string& white,
                           std::string& black, std::string& whiteElo, std::string& blackElo,
                           const std::string& site, const std::string& year, int16_t resultCode);
