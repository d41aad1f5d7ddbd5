/*
 * Walks the stored games and gathers their distinct months, leaving out month 0.
 */
#include "list/GameMonths.h"

#include <algorithm>

#include "pgn/GameReader.h"
#include "pgn/GameTags.h"

bool CollectGameMonths(const std::vector<std::string>& gameFiles, std::vector<MonthIndex>& months,
                       std::string& error) {
    months.clear();
    GameIdentityTags identity;
    const bool read = ForEachStoredGame(
        gameFiles,
        [&](const GameEntry& game) {
            TakeIdentityTags(game.text, identity);
            if (identity.month != 0 &&
                std::find(months.begin(), months.end(), identity.month) == months.end())
                months.push_back(identity.month);
        },
        error);
    // Reached after a failed read too, so months can hold a partial list when the result is false.
    std::sort(months.begin(), months.end());
    return read;
}
