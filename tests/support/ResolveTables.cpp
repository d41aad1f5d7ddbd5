/*
 * Readies the tables for resolution; tables.table must be filled first, as both helpers read it.
 */
#include "ResolveTables.h"

#include "KeyedRatings.h"

void PrepareResolveTables(ResolveTables& tables) {
    KeyRatings(tables.table, tables.keys, false);
    SizeMatchFor(tables.table, tables.match);
    tables.rec.RunCount = 20;
}
