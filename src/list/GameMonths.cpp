#include "list/GameMonths.h"

#include <algorithm>

#include "MiscUnit/TextFile.h"
#include "pgn/GameReader.h"
#include "pgn/GameTags.h"

bool CollectGameMonths(const std::vector<std::string>& gameFiles, std::vector<MonthIndex>& months,
                       std::string& error) {
    months.clear();
    // One game at a time, each dropped once its month is taken.
    GameTable table;
    GameIdentityTags identity;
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
            TakeIdentityTags(table.games.back().text, identity);
            if (identity.month != 0 &&
                std::find(months.begin(), months.end(), identity.month) == months.end())
                months.push_back(identity.month);
        }
        CloseLineReader(input.file);
    }
    std::sort(months.begin(), months.end());
    return true;
}
