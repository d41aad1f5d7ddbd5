// Players in the layouts of FIDE's rating-list downloads, made up from a seed:
// the combined text list, the text list of one kind, and the two XML lists.
// The same seed and index always give the same player.
#pragma once

#include <cstdint>
#include <string>

struct FideGenPlayer {
    long id = 0;
    std::string name; // "Surname, Given"
    std::string fed;
    char sex = 'M';
    int standard = 0; // 0: no rating of that kind
    int rapid = 0;
    int blitz = 0;
    int birth = 0;
    std::string flag; // "", "i", "w" or "wi"
};

enum class FideGenLayout { CombinedText, StandardText, CombinedXml, StandardXml };

// Player number index (from 0) of the list made from seed. About half of
// them have a standard rating, as in FIDE's list.
FideGenPlayer MakeFideGenPlayer(uint64_t seed, long index);

// The text of one layout: its head (header line, or XML declaration and
// root), one player (nothing for a list of one kind when the player has no
// standard rating) and its end. Text lines end with CR LF.
std::string FideGenHead(FideGenLayout layout);
std::string FideGenRecord(FideGenLayout layout, const FideGenPlayer& player);
std::string FideGenTail(FideGenLayout layout);

// Writes a list of count players; false with error set when it cannot.
bool WriteFideGenList(const std::string& path, FideGenLayout layout, long count, uint64_t seed,
                      std::string& error);
