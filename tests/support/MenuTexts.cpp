/*
 * Holds the menu's longer texts in one place, so that a change of wording is made once for the
 * tests that compare them whole. Spaces and line ends count, because those comparisons are exact.
 */
#include "MenuTexts.h"

std::string BannerText() {
    return "\n"
           "                          Cadmelon\n"
           "                        Version 3.5\n"
           "     Rating Assignment, Normalization, & Game Separation\n"
           "\n"
           "           _______________________________________\n"
           "\n"
           " Enter H or help, or item you want changed. When ready, press Enter..\n";
}

// Also the expected text for flags of 2 and 255, which read as yes. Only one output is listed, as
// a normalization run writes no unranked games.
std::string DefaultSettingsShown() {
    return "\n"
           "             Process         1 : normalization only (1)\n"
           "             Selection       2 : either player ranked (1)\n"
           "             Consider level  3 : 2\n"
           "             Auto-select     4 : 9\n"
           "             Log             5 : y (yes) to file CDLog.txt\n"
           "             Learn           6 : y (yes)\n"
           "\n"
           "             PGN Input       7 : Trial.txt\n"
           "             Rating file     8 : RateAll.txt\n"
           "             Learning file   9 : RateAll.lrn\n"
           "      output PGN Rated       a : TrialOut.txt\n";
}

// Each argument carries the role and the name together, such as "PGN Input Trial.txt".
std::string SameFile(const std::string& first, const std::string& second) {
    return "\a\n " + first + " and " + second +
           " are the same file.\n"
           " Change one of them to start the run.\n";
}
