/*
 * Writes the given bytes to a temporary file, runs the program's rating reader over it, and
 * returns the table, the console text and whether the reader reached the end.
 */
#include "RatingBytes.h"

#include <gtest/gtest.h>

#include "MiscUnit/TextFile.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"

RatingRead ReadRatingBytes(const std::string& bytes) {
    TempFolder folder;
    folder.Write("RateAll.txt", bytes);
    LineReader file;
    EXPECT_TRUE(OpenLineReader(file, folder.File("RateAll.txt")));
    ScriptedConsole sc;
    RatingReaderState state;
    RatingRead read;
    ReadRatingFile(sc.con, file, state, read.table);
    // Asked before the reader is closed, while its position in the file can still be examined.
    read.atEnd = AtEndOfText(file);
    CloseLineReader(file);
    read.console = sc.Output();
    return read;
}
