// The game reader, the tag values, the capture and rewrite of tag lines and
// the game writer on any PGN file.
#include "FuzzConsole.h"
#include "MiscUnit/TextFile.h"
#include "pgn/GameReader.h"
#include "pgn/GameRewrite.h"
#include "pgn/OutputFiles.h"
#include "pgn/TagValues.h"

// Takes the input through a whole run: stored as a file, read into a table, then captured,
// rewritten and written game by game. A program ending, thrown as FuzzEnded by the exit hook,
// counts as a normal result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = WriteFuzzFile("Trial.txt", data, size);
    // Each prompt that reads a line gets an empty answer, up to 4096 of them.
    FuzzConsole fc(std::string(4096, '\n'));
    try {
        GameTable table;
        std::string message;
        ReadGameFile(fc.con, path, table, message);
        TextWriter sink;
        if (!CreateTextFile(sink, "/dev/null"))
            return 0;
        // Declared outside the loop, so each capture starts from what earlier games left in it.
        TagLineState state;
        for (size_t g = 0; g < table.games.size(); ++g) {
            GameEntry& game = table.games[g];
            std::string white, black, whiteElo = "    ", blackElo = "    ", result;
            // A game lacking either name is neither rewritten nor written; missing Elo or Result
            // tags don't stop it.
            if (!TagWindow(game.text, "[White", 46, white) ||
                !TagWindow(game.text, "[Black", 46, black))
                continue;
            TagWindow(game.text, "[WhiteElo", 21, whiteElo);
            TagWindow(game.text, "[BlackElo", 21, blackElo);
            TagWindow(game.text, "[Result", 21, result);
            CaptureTagLines(state, white, black, result, whiteElo, blackElo);
            if (CheckTagValue(white, true) && CheckTagValue(black, true)) {
                // The added 63 letters make the new White name differ from the captured one, even
                // when that is empty.
                std::string longName(63, 'N');
                RewriteGame(fc.con, state, table, g, white + longName, black, "2700", "9999");
            }
            // Also reached when a name fails its check, with no rewrite done.
            WriteGame(fc.con, sink, game.text);
        }
        CloseTextWriter(sink);
    } catch (const FuzzEnded&) {
    }
    return 0;
}
