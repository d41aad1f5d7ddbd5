#include "GameTables.h"

#include "RunProgram.h"
#include "ScriptedConsole.h"

namespace {

constexpr size_t EnoughAnswers = 1000;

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
