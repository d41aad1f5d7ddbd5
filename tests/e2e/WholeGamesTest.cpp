// Whole runs on games that the program cannot resolve or that hold text it
// must not touch: every game of the input comes out, in its place, byte for
// byte as it stood apart from the tag lines the run corrects or adds, and
// the dialogue is the one the same games always gave.
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "GameTables.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "WholeRunSupport.h"
#include "pgn/GameReader.h"

namespace {

const std::string PressEnterText = "\n Press Enter to continue... ";
const std::string RunEnd = "\n updating Learning file...\n"
                           "\n Log file: CDLog.txt created\n"
                           "\n Done. Press enter... ";

// The input's bytes with every line end made CR LF, as the outputs end them.
std::string WithCrLf(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        if (bytes[i] == '\n' || bytes[i] == '\r')
            out += "\r\n";
        else
            out += bytes[i];
    }
    return out;
}

// A change the run makes to the input: the first from after the previous
// change becomes to.
struct Edit {
    std::string from;
    std::string to;
};

std::string Apply(std::string text, const std::vector<Edit>& edits) {
    size_t at = 0;
    for (const Edit& edit : edits) {
        at = text.find(edit.from, at);
        if (at == std::string::npos)
            return "(missing: " + edit.from + ")";
        text.replace(at, edit.from.size(), edit.to);
        at += edit.to.size();
    }
    return text;
}

// The Result line of a game won by White, then the Elo lines added after it.
Edit EloAfter(const std::string& result, const std::string& whiteElo, const std::string& blackElo) {
    std::string to = "[Result \"" + result + "\"]\r\n";
    if (!whiteElo.empty())
        to += "[WhiteElo \"" + whiteElo + "\"]\r\n";
    if (!blackElo.empty())
        to += "[BlackElo \"" + blackElo + "\"]\r\n";
    return {"[Result \"" + result + "\"]\r\n", to};
}

std::string Rejected(int line, int stored, const std::string& why) {
    return "\nError in game text at or about Line " + std::to_string(line) + ", Game " +
           std::to_string(stored) + " or " + std::to_string(stored + 1) + "\n\n" + why + "\n" +
           PressEnterText;
}

// Both players exact matches: the two game lines of a game between them.
std::string ExactGame(const std::string& white, const std::string& black, char result,
                      const std::string& whiteElo = "") {
    auto rating = [](const std::string& name) {
        return name == "Kasparov, Garry" ? std::string("2851") : std::string("2700");
    };
    return GameLine({' ', white, whiteElo, result, black, "", " ", " ", -1, -1}) + "\n" +
           GameLine({'*', white, rating(white), result, black, rating(black), " ", " ", 10, 10}) +
           "\n";
}

const std::string Kasparov = "Kasparov, Garry";
const std::string Karpov = "Karpov, Anatoly";

struct Case {
    const char* fixture; // in tests/fixtures/whole
    std::string reports; // what reading the games shows
    int gamesRead;
    std::string games; // the per-game dialogue
    int gamesWritten;
    std::vector<Edit> edits;     // the changes from the input to the output
    std::vector<Edit> made = {}; // the changes from the fixture to the input
    int menus = 0;               // choice menus in the dialogue, each answered with Enter
};

} // namespace

TEST(WholeGames, EveryGameComesOutAsItStood) {
    const std::string firstGame = ExactGame(Kasparov, Karpov, '<');
    const std::string drawnGame = ExactGame(Kasparov, Karpov, '=');
    const Edit firstElo = EloAfter("1-0", "2851", "2700");
    const Edit drawnElo = EloAfter("1/2-1/2", "2851", "2700");
    const std::string periodsGame =
        GameLine({' ', "Kasparov, Garri", "", '<', "Smith, J.", "", "St.Petersburg", " ", -1, -1}) +
        "\n" + GameLine({'*', Kasparov, "2851", '<', "Smith, J.", "", "St.Petersburg", " ", 9, 0}) +
        "\n";
    // Neither player of the forfeit is in the list: both are asked about,
    // and rejected.
    const std::string ForfeitGame =
        GameLine({' ', "Fischer, Robert", "", '>', "Spassky, Boris", "", " ", " ", -1, -1}) +
        "\n"
        "\n     Fischer, Robert 3\n\n"
        "   0 REJECT (default)\n"
        "   1 Kasparov, Sergey 2500\n"
        "   2 Kasparov, Garry 2851\n"
        "   3 Smith, Jane 2100\n"
        "   4 Smithson, Paul 1900\n"
        "   5 Smith, John 2200\n"
        " > "
        "\n     Spassky, Boris 2\n\n"
        "   0 REJECT (default)\n"
        "   1 Kasparov, Sergey 2500\n"
        "   2 Kasparov, Garry 2851\n"
        "   3 Kasimdzhanov, Rustam 2650\n"
        "   4 Smithson, Paul 1900\n"
        "   5 Karpov, Anatoly 2700\n"
        " > " +
        GameLine({' ', "Fischer, Robert", "", '>', "Spassky, Boris", "", " ", " ", 3, 2}) + "\n";
    const std::string pastTheLimit = std::string(MaxGameLine, ' ') + "\tpast the limit";
    const Case cases[] = {
        // A game from a set-up position, whatever the number its moves start
        // at, and a game without moves are games like any other: their
        // players are resolved and their tags rewritten, in their places.
        {"fen_game.pgn",
         "",
         3,
         firstGame + ExactGame(Karpov, Kasparov, '>') + drawnGame,
         3,
         {firstElo, EloAfter("0-1", "2700", "2851"), drawnElo}},
        {"forfeit.pgn", "", 3, firstGame + ForfeitGame + drawnGame, 3, {firstElo, drawnElo}, {}, 2},
        {"fen_setup_black_to_move.pgn",
         "",
         1,
         ExactGame(Kasparov, Karpov, '>'),
         1,
         {EloAfter("0-1", "2851", "2700")}},
        {"fen_setup_first_move_black.pgn",
         "",
         1,
         ExactGame(Karpov, Kasparov, '='),
         1,
         {EloAfter("1/2-1/2", "2700", "2851")}},
        {"fen_setup_white_to_move.pgn", "", 1, firstGame, 1, {firstElo}},
        {"forfeit_no_moves.pgn",
         "",
         1,
         ExactGame(Karpov, Kasparov, '>'),
         1,
         {EloAfter("0-1", "2700", "2851")}},
        // Text that is no game is reported as it always was and carried
        // through as it stood: a block of tags without a result, and prose.
        {"tags_without_result.pgn",
         Rejected(8, 0, "Move 1 not found"),
         1,
         firstGame,
         2,
         {firstElo}},
        {"prose_ending_in_result.pgn",
         Rejected(3, 0, "Move 1 not found"),
         1,
         firstGame,
         2,
         {firstElo}},
        {"over_the_limit.pgn",
         Rejected(14, 1, "Too much game text preceding terminator"),
         2,
         firstGame + drawnGame,
         3,
         {firstElo, drawnElo}},
        // The comment's lines end in every result token, the game only at
        // its own; the same game without the comment shows the same.
        {"comment_lines_end_in_results.pgn", "", 2, firstGame + drawnGame, 2, {firstElo, drawnElo}},
        {"semicolon_comment.pgn", "", 2, firstGame + drawnGame, 2, {firstElo, drawnElo}},
        // The name corrected goes into its line as the line stood; the name
        // left as written keeps its line, blanks and all.
        {"periods_and_blanks.pgn",
         "",
         1,
         periodsGame,
         1,
         {{"[White   \"Kasparov,  Garri\"]   ", "[White   \"Kasparov, Garry\"]   "},
          EloAfter("1-0", "2851", "")}},
        // A line of blanks with text past the bytes the game text takes of a
        // line, before the game and among its tags: it comes out as it stood,
        // and the name still goes into the White line.
        {"periods_and_blanks.pgn",
         "",
         1,
         periodsGame,
         1,
         {{"[White   \"Kasparov,  Garri\"]   ", "[White   \"Kasparov, Garry\"]   "},
          EloAfter("1-0", "2851", "")},
         {{"[Event", pastTheLimit + "\r\n[Event"}, {"[Site", pastTheLimit + "\r\n[Site"}}},
        // A placeholder gets the rating in place; a real rating stays.
        {"placeholder_elo.pgn",
         "",
         5,
         ExactGame(Kasparov, Karpov, '<', "") + ExactGame(Kasparov, Karpov, '<', "?") +
             ExactGame(Kasparov, Karpov, '<', "-") + ExactGame(Kasparov, Karpov, '<', "0") +
             GameLine({' ', Kasparov, "2800", '<', Karpov, "?", " ", " ", -1, -1}) + "\n" +
             GameLine({'*', Kasparov, "2851", '<', Karpov, "2700", " ", " ", 10, 10}) + "\n",
         5,
         {EloAfter("1-0", "", "2700"),
          {"[WhiteElo \"\"]", "[WhiteElo \"2851\"]"},
          EloAfter("1-0", "", "2700"),
          {"[WhiteElo \"?\"]", "[WhiteElo \"2851\"]"},
          EloAfter("1-0", "", "2700"),
          {"[WhiteElo   \"-\"]", "[WhiteElo   \"2851\"]"},
          EloAfter("1-0", "", "2700"),
          {"[WhiteElo \"0\"]", "[WhiteElo \"2851\"]"},
          {"[BlackElo \"?\"]", "[BlackElo \"2700\"]"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        TempFolder folder;
        PrepareFolder(folder, TestSettings(), "one_game.pgn", "");
        SCOPED_TRACE(c.made.size());
        const std::string input = Apply(ReadFixture(std::string("whole/") + c.fixture), c.made);
        folder.Write("Trial.txt", input);
        // Enter at the settings, at each report and at the end; G to go.
        std::string answers(c.reports.empty() ? 1 : 2, '\n');
        answers += "G\n" + std::string(static_cast<size_t>(c.menus), '\n') + "\n";
        RunOutcome run = RunCadmelon(folder, answers);
        EXPECT_EQ(run.exitCode, 0);
        const std::string reading = ReadingText(c.gamesRead);
        const size_t count = reading.find("\n " + std::to_string(c.gamesRead) + " games read");
        const std::string shown = reading.substr(0, count) + c.reports + reading.substr(count);
        EXPECT_EQ(TextFrom(run.transcript, "\n Reading ratings"),
                  shown + c.games + "\n " + std::to_string(c.gamesWritten) +
                      " games written to TrialOut.txt\n" + RunEnd);
        // The input begins with an empty line and has one before each game,
        // as the output has.
        EXPECT_EQ(ShortenedBlanks(folder.Read("TrialOut.txt")),
                  ShortenedBlanks(Apply(WithCrLf(input), c.edits)));
        EXPECT_TRUE(folder.Read("Trial.txt") == input);
    }
}

// In a run that separates the games, a game that was not resolved goes to
// the Unranked file, in its place among the games that were not selected.
TEST(WholeGames, UnresolvedGamesGoToTheUnrankedFile) {
    TempFolder folder;
    RunRec rec = TestSettings();
    rec.Process = 1;
    PrepareFolder(folder, rec, "one_game.pgn", "");
    // The middle game, from a set-up position, has neither moves nor a result.
    const std::string input =
        Apply(ReadFixture("whole/fen_game.pgn"), {{"17. f4 Kb2 0-1", "{adjourned} *"}});
    folder.Write("Trial.txt", input);
    RunOutcome run = RunCadmelon(folder, "\n\nG\n\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.transcript.find("\n 2 games written to TrialOut.txt\n"
                                  "\n 1 games written to toss.txt\n"),
              std::string::npos)
        << run.transcript;
    const std::string all = WithCrLf(input);
    const size_t second = all.find("\r\n[Event", 2);
    const size_t third = all.find("\r\n[Event", second + 2);
    EXPECT_EQ(folder.Read("toss.txt"), all.substr(second, third - second));
    EXPECT_EQ(folder.Read("TrialOut.txt"),
              Apply(all.substr(0, second) + all.substr(third),
                    {EloAfter("1-0", "2851", "2700"), EloAfter("1/2-1/2", "2851", "2700")}));
}

namespace {

// A generated collection: games of every kind the program meets, and the
// number of them the reader reports.
struct Collection {
    std::string bytes;
    std::vector<std::string> games; // each as it stands, with CR LF line ends
    int reports = 0;
};

Collection MakeCollection(unsigned seed) {
    std::mt19937 random(seed);
    auto pick = [&random](std::initializer_list<const char*> choices) {
        return std::string(*(choices.begin() + random() % choices.size()));
    };
    const char* const lineEnds[] = {"\n", "\r\n", "\r"};
    const std::string end = lineEnds[seed % 3];
    Collection c;
    const int count = 40 + static_cast<int>(random() % 30);
    for (int g = 0; g < count; ++g) {
        std::vector<std::string> lines;
        if (random() % 8 == 0)
            lines.push_back("; exported by hand. From  St. Petersburg 1-0");
        lines.push_back("[Event " + pick({"\"FIDE-Wch k.o.  final\"", "\"Open\"", "\"?\""}) + "]");
        lines.push_back("[Site \"" + pick({"St. Petersburg", "Wijk aan  Zee", "Linares"}) + "\"]");
        lines.push_back("[Round \"" + std::to_string(g + 1) + "\"]");
        // Lines the game text does not take: blank ones, and one of blanks
        // with text past the bytes the text takes of a line.
        if (random() % 4 == 0)
            lines.push_back(pick({"", "\t ", "  "}));
        else if (random() % 16 == 0)
            lines.push_back(std::string(MaxGameLine, ' ') + "past the limit");
        lines.push_back(pick({"[White \"", "[White  \"", "[White\t\""}) +
                        pick({"Kasparov, Garry", "Kasparov, Garri", "Karpov,  Anatoly",
                              "Smith, J. R.", "Nobody, Known", "Kasparov, G"}) +
                        "\"]" + pick({"", "  ", " {after}"}));
        lines.push_back("[Black \"" +
                        pick({"Karpov, Anatoly", "Kasparov, Garry", "Smith, J.", "Fischer"}) +
                        "\"]");
        const std::string result = pick({"1-0", "0-1", "1/2-1/2", "*"});
        lines.push_back("[Result \"" + result + "\"]");
        const std::string elo = pick({"", "\"\"", "\"?\"", "\"-\"", "\"0\"", "\"2600\""});
        if (!elo.empty())
            lines.push_back("[WhiteElo " + elo + "]");
        const int kind = static_cast<int>(random() % 10);
        // A game from a set-up position is one when it says so.
        const bool setUp = kind == 0 && random() % 2 == 0;
        if (setUp)
            lines.push_back("[SetUp \"1\"]");
        if (kind == 0)
            lines.push_back("[FEN \"8/8/8/8/8/8/8/K6k w - - 0 17\"]");
        lines.push_back(pick({"", " \t"}));
        if (kind == 0) {
            lines.push_back("17. f4 Kb2 " + result);
            c.reports += setUp ? 0 : 1;
        } else if (kind == 1) {
            lines.push_back(result); // a forfeit, or tags without a result
            c.reports += result == "*" ? 1 : 0;
        } else {
            lines.push_back("1. e4 e5 2. Nf3 {Inaccuracy.  Qa5+ was best. Tal led by 1 1/2");
            lines.push_back("and the score stood " + pick({"1-0", "Draw", "0-1", "*"}));
            lines.push_back("} Nc6 ; offered a draw 1/2");
            if (kind == 2) {
                lines.push_back("{" + std::string(7100, 'x') + "}");
                ++c.reports;
            }
            lines.push_back("3. Bb5  a6 " + result);
        }
        std::string game;
        for (const std::string& line : lines)
            game += line + "\r\n";
        c.games.push_back(game);
        // One or two blank lines before each game.
        c.bytes += end;
        if (random() % 2 == 0)
            c.bytes += end;
        for (const std::string& line : lines)
            c.bytes += line + end;
    }
    return c;
}

// The lines of a game but its White, Black, WhiteElo and BlackElo tag lines.
std::vector<std::string> OtherLines(const std::string& game) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < game.size();) {
        size_t lineEnd = game.find("\r\n", at);
        std::string line = game.substr(at, lineEnd - at);
        at = lineEnd + 2;
        size_t first = line.find_first_not_of(" \t");
        bool player = false;
        for (const char* key : {"[White", "[Black", "[WhiteElo", "[BlackElo"}) {
            const std::string k = key;
            if (first != std::string::npos && line.compare(first, k.size(), k) == 0 &&
                line.size() > first + k.size() &&
                (line[first + k.size()] == ' ' || line[first + k.size()] == '\t' ||
                 line[first + k.size()] == '"'))
                player = true;
        }
        if (!player)
            lines.push_back(line);
    }
    return lines;
}

// The lines of a game with the values of its White, Black, WhiteElo and
// BlackElo tag lines shown as '@'; the Elo lines of the run's own, right
// after the Result line, are left out when the input game had none.
std::vector<std::string> MaskedLines(const std::string& game, const std::string& input) {
    std::vector<std::string> lines;
    bool afterResult = false;
    for (size_t at = 0; at < game.size();) {
        const size_t lineEnd = game.find("\r\n", at);
        std::string line = game.substr(at, lineEnd - at);
        at = lineEnd + 2;
        const size_t first = line.find_first_not_of(" \t");
        const std::string key =
            first == std::string::npos
                ? ""
                : line.substr(first, line.find_first_of(" \t\"", first) - first);
        if (key == "[White" || key == "[Black" || key == "[WhiteElo" || key == "[BlackElo") {
            const size_t open = line.find('"');
            const size_t close = line.find("\"]", open + 1);
            if (open != std::string::npos && close != std::string::npos)
                line.replace(open + 1, close - open - 1, 1, '@');
        }
        const bool added = afterResult && (key == "[WhiteElo" || key == "[BlackElo") &&
                           input.find(key) == std::string::npos;
        afterResult = key == "[Result" || (afterResult && added);
        if (!added)
            lines.push_back(line);
    }
    return lines;
}

// The games of a file as the program cuts them, carried ones in their places.
std::vector<std::string> GamesOf(const std::string& path) {
    ScriptedConsole sc(std::string(1000, '\n'));
    GameTable table;
    std::string message;
    ReadGameFile(sc.con, path, table, message);
    std::vector<std::string> games;
    auto carried = table.carried.begin();
    for (size_t g = 0; g <= table.games.size(); ++g) {
        for (; carried != table.carried.end() && carried->before <= g; ++carried)
            games.push_back(carried->raw);
        if (g < table.games.size())
            games.emplace_back(GameLines(table, table.games[g]));
    }
    return games;
}

} // namespace

// Generated collections, run through: the output read back game by game holds
// the same games in the same order, each with its move text and every tag
// line but the players' and their ratings' as it stood.
TEST(WholeGames, GeneratedCollectionsComeOutGameForGame) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Collection c = MakeCollection(seed);
        TempFolder folder;
        PrepareFolder(folder, TestSettings(), "one_game.pgn", "");
        folder.Write("Trial.txt", c.bytes);
        std::string answers(1 + static_cast<size_t>(c.reports), '\n');
        answers += "GN\n" + std::string(400, '\n');
        RunOutcome run = RunCadmelon(folder, answers);
        EXPECT_EQ(run.exitCode, 0);
        int reported = 0;
        for (size_t at = run.transcript.find("\nError in game text"); at != std::string::npos;
             at = run.transcript.find("\nError in game text", at + 1))
            ++reported;
        EXPECT_EQ(reported, c.reports);
        EXPECT_NE(run.transcript.find(" " + std::to_string(c.games.size()) +
                                      " games written to TrialOut.txt\n"),
                  std::string::npos);
        const std::vector<std::string> written = GamesOf(folder.File("TrialOut.txt"));
        ASSERT_EQ(written.size(), c.games.size());
        size_t rewritten = 0;
        for (size_t g = 0; g < written.size(); ++g) {
            SCOPED_TRACE("game " + std::to_string(g + 1));
            EXPECT_EQ(OtherLines(written[g]), OtherLines(c.games[g]));
            // Nothing but the players' values changed, and their Elo lines added.
            EXPECT_EQ(MaskedLines(written[g], c.games[g]), MaskedLines(c.games[g], c.games[g]));
            rewritten += written[g] != c.games[g];
        }
        // Names were corrected and ratings added on the way.
        EXPECT_GT(rewritten, 0u);
        EXPECT_LT(rewritten, written.size());
        EXPECT_EQ(folder.Read("Trial.txt"), c.bytes);
    }
}
