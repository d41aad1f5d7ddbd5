// Narrowing a rating list to the players of a collection of games: the lines
// that the matcher needs to decide every White and Black name of the games as
// it would against the whole list.
//
// A name's lines are its exact line alone, or else its best-scored lines
// (the five the choice menu may list, the best two giving the certainty),
// best first with equal scores in list order, and after them up to fifteen
// more lines tied with the fifth, among which the program picks. Against the
// lines kept, a name the limit did not cut gets the same certainty and the
// same candidates as against the whole list, but for the order of equal
// scores.
//
// A game that names a player by FIDE ID (WhiteFideId, BlackFideId) keeps the
// line of that ID, whatever the spelling finds: those lines go first.
//
// When the file written carries identities, the names are scored as the
// program scores them then, with the same routines: a federation code after
// a name is left out, a game year keeps what the name scored without the
// players too young for it, and a name whose game's FIDE ID names another
// line keeps every line it spells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "list/NarrowScore.h"
#include "ratings/PlayerIdentity.h"

struct NarrowResult {
    // Indices into the lines given, the lines to keep: the best line of every
    // name first, then the second of every name, and so on, each index once;
    // at most the limit. The caller writes them in the lines' own order.
    std::vector<size_t> kept;
    size_t names = 0;       // distinct player names found in the games
    size_t gamesRead = 0;   // games read from the game files
    size_t namesCut = 0;    // names that could not keep all their lines within the limit
                            // (the tied lines after the fifth not counted)
    size_t linesWanted = 0; // distinct lines the names would keep without a limit
    size_t idLines = 0;     // lines kept first for the FIDE IDs of the games
};

// Called now and then while the names are scored: names done, names in all.
using NarrowProgress = std::function<void(size_t done, size_t total)>;

// lines: the rating-file lines ("Name Rating") of the filtered list, in the
// order in which they will be written (highest rating first); lineIds: the
// FIDE ID of each line (0: none), or empty when no line has one. gameFiles: the
// PGN files, each read as the main program reads its games (every game of
// the file, however many; a file without games adds none). False with error set ("FILE: what")
// when a game file cannot be opened.
// moreIds: FIDE IDs whose lines are kept first too, after the games' own (those
// of a learning file). identities: the identity of each line as the rating
// file will carry it
// (fideId 0: none), or empty when the file carries none; with identities the
// names are decided as the program decides them with identities (below).
bool NarrowToGames(const std::vector<std::string>& lines, const std::vector<uint64_t>& lineIds,
                   const std::vector<std::string>& gameFiles, size_t limit, NarrowResult& result,
                   std::string& error, const NarrowProgress& progress = {},
                   const std::vector<PlayerIdentity>& identities = {},
                   const std::vector<uint64_t>& moreIds = {});

// A player of a game as written (the White or Black tag), with the game's
// year (0: unknown) and the FIDE ID the game gives the player (0: none).
struct GamePlayer {
    std::string name;
    int year = 0;
    uint64_t fideId = 0;
};

// The players of the games of gameFiles, as the main program takes them,
// each (name, year, ID) once, in order of first appearance; gamesRead counts
// the games. False with error set ("FILE: what") when a file cannot be opened.
bool CollectGamePlayers(const std::vector<std::string>& gameFiles, std::vector<GamePlayer>& players,
                        size_t& gamesRead, std::string& error);

// The name keys of the White and Black players of the games of gameFiles, as
// the main program takes and keys them, each once, in order of first
// appearance; gamesRead counts the games; fideIds, when given, gets the FIDE
// IDs the games name their players by, each once. False with error set
// ("FILE: what") when a file cannot be opened.
bool CollectPlayerNames(const std::vector<std::string>& gameFiles, std::vector<std::string>& names,
                        size_t& gamesRead, std::string& error,
                        std::vector<uint64_t>* fideIds = nullptr);

// How the narrowing spreads its work: lines per block of the matcher (1 to
// 16000) and threads (0: every processor this process may use); and whether
// groups of lines that cannot reach a name's kept lines are passed over
// unscored (the lines kept are the same either way).
struct NarrowOptions {
    size_t blockLines = DefaultBlockLines;
    int workers = 0;
    bool groupBounds = true;
};

// The FIDE IDs that players are named by, each once, in their order, then
// those of more that are not among them.
std::vector<uint64_t> IdsOfPlayers(const std::vector<GamePlayer>& players,
                                   const std::vector<uint64_t>& more);

// NarrowToGames for names already keyed (distinct, as CollectPlayerNames
// gives them); fills kept, names and namesCut. firstLines (indexes into
// lines, each once) are kept before any name's lines.
void NarrowToNames(const std::vector<std::string>& lines, const std::vector<std::string>& names,
                   size_t limit, const NarrowOptions& options, NarrowResult& result,
                   const NarrowProgress& progress = {}, const std::vector<size_t>& firstLines = {});
// NarrowToNames for a rating file that carries identities (identities[i]
// of lines[i]), deciding the players as the program does then: a federation
// code after a name is left out of it (and a line of that federation kept,
// so that the code still names one), every game year whose players too young
// leave out a line the name keeps has the name scored again without them,
// a name whose game gives the FIDE ID of a line it does not spell keeps
// every line it spells exactly, and a name spelled exactly as a line keeps
// the lines that add given names or initials to it. Fills kept, names
// (distinct names as scored) and namesCut.
void NarrowToPlayers(const std::vector<std::string>& lines,
                     const std::vector<PlayerIdentity>& identities,
                     const std::vector<GamePlayer>& players, size_t limit,
                     const NarrowOptions& options, NarrowResult& result,
                     const NarrowProgress& progress = {},
                     const std::vector<size_t>& firstLines = {});
// The first line (index into lines) of each of ids in lineIds, in line order.
std::vector<size_t> LinesOfIds(const std::vector<uint64_t>& lineIds,
                               const std::vector<uint64_t>& ids);
