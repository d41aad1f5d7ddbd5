/*
 * Turns bytes into a game table by way of a real file and the program's reader, and shortens long
 * runs of spaces in texts to be compared.
 */
#include "GameTables.h"

#include "RunProgram.h"
#include "ScriptedConsole.h"

namespace {

// One Enter for each report of a rejected game; unused ones do no harm.
constexpr size_t EnoughAnswers = 1000;
constexpr size_t LongRun = 256;

} // namespace

GameTable ReadGamesFrom(const std::string& bytes) {
    TempFolder folder;
    folder.Write("games.pgn", bytes);
    ScriptedConsole sc(std::string(EnoughAnswers, '\n'));
    GameTable table;
    std::string message;
    ReadGameFile(sc.con, folder.File("games.pgn"), table, message);
    return table;
}

std::string ShortenedBlanks(std::string_view bytes) {
    std::string shown;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find_first_not_of(' ', at);
        if (end == std::string_view::npos)
            end = bytes.size();
        // A run of 256 spaces is copied unchanged, while 257 become "<257 spaces>".
        if (end - at > LongRun) {
            shown += '<';
            shown += std::to_string(end - at);
            shown += " spaces>";
            at = end;
        } else {
            shown += bytes[at++];
        }
    }
    return shown;
}
