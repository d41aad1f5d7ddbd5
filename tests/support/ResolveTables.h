// What a run holds while it resolves the players of its games, for tests
// that call the resolution itself: the rating table with its keys and match
// record, the learning lists, the tick of the last menu and the settings.
#pragma once

#include <cstdint>

#include "matching/NameMatch.h"
#include "ratings/LearnFile.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"
#include "settings/RunRec.h"

struct ResolveTables {
    RatingTable table;
    RatingKeys keys;
    MatchResult match;
    LearnLists learn;
    uint32_t lastMenuTicks = 0; // 0 until the first menu
    RunRec rec;
};

// Keys tables.table, sizes tables.match for it and gives tables.rec the run
// count of an earlier run (20, past the help hints).
void PrepareResolveTables(ResolveTables& tables);
