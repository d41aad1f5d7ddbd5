/*
 * Builds the texts expected of a whole run and fills the folder that such a run starts in. Log
 * texts pass through CrLf, so each line ends in CR LF, while console texts are spelt out with a
 * bare line feed. No function keeps state, so a test can join the pieces in whatever order the run
 * shows them.
 */
#include "WholeRunSupport.h"

#include "RunFolders.h"

// An empty entry still gives a line end: {"", "a"} becomes a blank line and then "a", both ended
// by CR LF.
std::string CrLf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

void PrepareFolder(const TempFolder& folder, const RunRec& rec, const std::string& pgnFixture,
                   const std::string& learnBytes) {
    // The four values go by position: settings, ratings, games, learning bytes.
    WriteRunFiles(folder, {SettingsFileFor(rec), ReadFixture("e2e/ratings.txt"),
                           ReadFixture("e2e/" + pgnFixture), learnBytes});
}

std::string KindOneMenu() {
    return DefaultSettingsShown() + "\n"
                                    "       Change item number? > ";
}

std::string KindTwoMenu(const std::string& selectionShown, const std::string& autoShown) {
    // Only items 2 and 4 vary; settings that differ elsewhere won't match this text.
    return "\n"
           "             Process         1 : rank separation (2)\n"
           "             Selection       2 : " +
           selectionShown +
           "\n"
           "             Consider level  3 : 2\n"
           "             Auto-select     4 : " +
           autoShown +
           "\n"
           "             Log             5 : y (yes) to file CDLog.txt\n"
           "             Learn           6 : y (yes)\n"
           "\n"
           "             PGN Input       7 : Trial.txt\n"
           "             Rating file     8 : RateAll.txt\n"
           "             Learning file   9 : RateAll.lrn\n"
           "      output PGN Ranked      a : TrialOut.txt\n"
           "      output PGN Unranked    b : toss.txt\n"
           "\n"
           "       Change item number? > ";
}

std::string ReadingText(int gameCount) {
    // The bad rating and the 7 players are fixed text, tied to the ratings fixture that
    // PrepareFolder writes.
    return "\n Reading ratings...\n"
           " Bad rating: \"22x0\" from Line: Oddline 22x0\n"
           "\n 7 rated players read\n"
           "\n Reading games...\n"
           "\n " +
           std::to_string(gameCount) +
           " games read\n"
           "\n Enter G to Go (or GN), else press Enter > \n";
}

std::string LogHeader(int selection, int consider, int autoSelect) {
    return CrLf({"", " Note: existing ratings have not been replaced. Display",
                 "       is for comparision purposes only.", "",
                 " Options: " + std::to_string(selection) + "," + std::to_string(consider) + "," +
                     std::to_string(autoSelect) + ",L"});
}

std::string LogGame(const std::string& before, const std::string& after) {
    return CrLf({"", before, after});
}

std::string ExistingFileQuestion(const std::string& name) {
    return "\n File " + name +
           " already exists...\n"
           "\n Options\n"
           "   a - append (default)\n"
           "   o - overwrite\n"
           "   c - cancel\n"
           " > ";
}

std::string TextFrom(const std::string& transcript, const std::string& start) {
    size_t at = transcript.find(start);
    if (at == std::string::npos)
        return "(missing: " + start + ")";
    return transcript.substr(at);
}
