#include "driver/Run.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "MiscUnit/EndingSignals.h"
#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "driver/FolderLock.h"
#include "log/Log.h"
#include "matching/MatchMemo.h"
#include "matching/NameMatch.h"
#include "pgn/GameReader.h"
#include "pgn/GameRewrite.h"
#include "pgn/OutputFiles.h"
#include "pgn/TagValues.h"
#include "ratings/LearnFile.h"
#include "ratings/LearnRefresh.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"
#include "resolve/GamePlayers.h"
#include "resolve/ResolveConstants.h"
#include "settings/RunRec.h"
#include "settings/SettingsMenu.h"

namespace {

// Every thirteenth parsed game may pause the run.
constexpr int PauseEvery = 13;
// From this Auto-select level on, names are normalized in the games.
constexpr int NormalizeLevel = 9;
constexpr int MenuEntryLength = 63;
constexpr int AnswerLength = 255;

// Raw text lengths of the tags, counted from their '['.
constexpr int PlayerTagLength = 46;
constexpr int EloTagLength = 21;
constexpr int SiteTagLength = 61;
constexpr int DateTagLength = 21;
constexpr int ResultTagLength = 21;
constexpr size_t YearLength = 4;
// Fewer games than this are not worth a thread of their own when the players
// are collected ahead.
constexpr size_t MinGamesPerShare = 64;

// The tag values of one game as the resolution takes them.
struct GameTags {
    std::string white, black, whiteElo, blackElo, site, date;
};

// The tags of a game as taken ahead on another thread: the raw windows, as
// TakeGameTags takes them before the capture of the tag lines and the checks.
struct TakenTags {
    bool bothFound = false; // White and Black found
    GameTags tags;          // the raw windows
    std::string result;     // the Result window, when names are normalized
};

// Everything a run keeps from the phase that creates it to the end.
struct RunState {
    FolderLock folderLock;
    RunRec settings;
    RatingReaderState readerState;
    RatingTable ratings;
    RatingKeys keys;
    MatchResult match;
    LearnLists learn;
    TextWriter log;
    bool logOpen = false;
    GameTable games;
    TagLineState tagLines;
    uint32_t lastMenuTicks = 0;
    bool pausePrompts = true;
    MatchMemo memo;
    // The tag windows taken ahead, a list per share of the games (each made
    // by the thread that takes them), with the index of each share's first
    // game; empty when the players were not scored ahead. Kept to the end of
    // the run: ProcessGame works on them in place.
    std::vector<std::vector<TakenTags>> taken;
    std::vector<size_t> takenFirst;
};

void WriteLine(Console& con, const std::string& text) {
    WriteText(con, text);
    WriteLineEnd(con);
}

// The settings menu loop: until an empty entry passes the validation.
void RunSettingsMenu(Console& con, RunRec& rec) {
    for (;;) {
        ShowSettings(con, rec);
        WriteLineEnd(con);
        WriteText(con, "       Change item number? > ");
        std::string entry = ReadAnswer(con, MenuEntryLength);
        Squeeze(entry);
        ReplaceFirst(" ", " : ", entry);
        if (entry.size() == 1 && (entry[0] == '0' || entry[0] == 'Q' || entry[0] == 'q'))
            QuitProgram(con);
        if (entry.empty()) {
            if (ValidateSettings(con, rec))
                return;
            continue;
        }
        if (entry[0] == '?' || entry[0] == 'H' || entry[0] == 'h') {
            if (entry == "?") {
                Beep(con);
                WriteLine(con, " note: the standard Q7 Help-entry is \"h\"");
                PressEnter(con);
            }
            ShowHelp(con);
            continue;
        }
        EditItem(con, entry, rec);
    }
}

// Saves the settings again, waits for Enter and ends the program.
[[noreturn]] void FinishRun(Console& con, RunRec& rec) {
    NormalizeRunRec(rec);
    SaveSettings(con, rec);
    WriteLineEnd(con);
    WriteText(con, " Done. Press enter... ");
    std::string ignored;
    ReadAnswerOrEnd(con, AnswerLength, ignored);
    EndProgram(con, 0, false);
}

// The end of a run without its rating file; the console stays open so that
// the messages can be read.
[[noreturn]] void EndWithoutRatings(Console& con, const std::string& ratingFile) {
    WriteLineEnd(con);
    WriteText(con, " Cannot open ");
    WriteUserText(con, ratingFile);
    WriteLine(con, " - terminating");
    WriteLineEnd(con);
    WriteLine(con, " Note: it is probably because this ver not yet set for drag/drop");
    EndProgram(con, 0, true);
}

void ReadRatings(Console& con, RunState& run) {
    WriteLineEnd(con);
    WriteLine(con, " Reading ratings...");
    LineReader file;
    if (!OpenLineReader(file, run.settings.RatingFile))
        EndWithoutRatings(con, run.settings.RatingFile);
    ReadRatingFile(con, file, run.readerState, run.ratings);
    // A file that fails part-way is no more use than one that cannot be
    // opened: its first part alone would teach the learning file rejections
    // of the players it cuts off.
    const bool readWhole = file.error == 0;
    CloseLineReader(file);
    if (!readWhole)
        EndWithoutRatings(con, run.settings.RatingFile);
    WriteLineEnd(con);
    WriteLine(con, " " + std::to_string(run.ratings.lines.size()) + " rated players read");

    BuildRatingKeys(con, run.ratings, run.keys);
    PrepareKeyLanes(run.keys);
    run.match = MatchResult{};
    run.match.RatingCount = static_cast<int16_t>(run.ratings.lines.size());
    run.match.MaxCandidates = DefaultMaxCandidates;
}

// The go prompt before the games: G goes at once, N switches the pauses off,
// anything without G shows the explanations first.
void AskGo(Console& con, RunState& run) {
    WriteLineEnd(con);
    WriteText(con, " Enter G to Go (or GN), else press Enter > ");
    std::string answer = ReadAnswer(con, AnswerLength);
    WriteLineEnd(con);
    CleanUpper(answer);
    if (answer.empty())
        answer = "X";
    if (answer[0] == 'Q')
        QuitProgram(con);
    if (answer.find('N') != std::string::npos)
        run.pausePrompts = false;
    if (answer.find('G') != std::string::npos)
        return;
    const RunRec& rec = run.settings;
    if (rec.ConsiderLevel != rec.AutoSelect) {
        WriteLineEnd(con);
        WriteLine(con, " In the following, the default choices, which can be selected by hitting");
        WriteLine(con, " Enter, will be shown in ALL CAPS");
    }
    if (rec.AutoSelect >= NormalizeLevel) {
        WriteLineEnd(con);
        WriteLine(con, " Line 1 in the next display is the original--followed by a possibly");
        WriteLine(con, " corrected (normalized) line 2 (with Elo added).");
    }
    if (rec.Process == 1) {
        WriteLineEnd(con);
        WriteLine(con, " An asterisk (*) to the left means the game was selected and routed to");
        WriteLine(con, " the \"Rated\" output file.");
    }
    PressEnter(con);
}

// After every thirteenth parsed game: Enter goes on, N stops the pauses, Q quits.
void PauseAfterGame(Console& con, RunState& run, int gameNumber) {
    if (!run.pausePrompts || gameNumber % PauseEvery != 0)
        return;
    WriteLineEnd(con);
    WriteText(con, " Press Enter to continue (or enter N for No prompt) > ");
    std::string answer = ReadAnswer(con, AnswerLength);
    CleanUpper(answer);
    if (answer.empty())
        return;
    if (answer.find('N') != std::string::npos)
        run.pausePrompts = false;
    else if (answer[0] == 'Q')
        QuitProgram(con);
}

// The raw windows of the tags of text: White and Black, and when both are
// found the others (Elo, Site and Date, and Result when result is given);
// true when both are found.
bool TakeTagWindows(const std::string& text, GameTags& tags, std::string* result) {
    // All the keys are looked for in one pass over the text.
    enum : size_t { White, Black, WhiteElo, BlackElo, Site, Date, Result, KeyCount };
    static constexpr std::string_view Keys[KeyCount] = {
        "[White", "[Black", "[WhiteElo", "[BlackElo", "[Site", "[Date", "[Result"};
    size_t at[KeyCount];
    FindTagKeys(text, Keys, at, KeyCount);
    bool bothFound = TagWindowAt(text, at[White], PlayerTagLength, tags.white) &&
                     TagWindowAt(text, at[Black], PlayerTagLength, tags.black);
    if (bothFound) {
        if (!TagWindowAt(text, at[WhiteElo], EloTagLength, tags.whiteElo))
            tags.whiteElo = "    ";
        if (!TagWindowAt(text, at[BlackElo], EloTagLength, tags.blackElo))
            tags.blackElo = "    ";
        if (!TagWindowAt(text, at[Site], SiteTagLength, tags.site))
            tags.site = " ";
        if (!TagWindowAt(text, at[Date], DateTagLength, tags.date))
            tags.date = " ";
        if (result != nullptr && !TagWindowAt(text, at[Result], ResultTagLength, *result))
            result->clear();
    }
    return bothFound;
}

// Cuts the raw windows of the players and their ratings to their values and
// tests them; true when all four pass.
bool CheckPlayerTags(GameTags& tags) {
    return CheckTagValue(tags.white, true) && CheckTagValue(tags.black, true) &&
           CheckTagValue(tags.whiteElo, false) && CheckTagValue(tags.blackElo, false);
}

// Cuts the raw windows to their values and tests them; true when the game is
// parsed.
bool CheckGameTags(GameTags& tags, bool bothFound) {
    if (bothFound) {
        if (!CheckTagValue(tags.site, false))
            tags.site = " ";
        if (CheckTagValue(tags.date, true))
            CutText(tags.date, YearLength);
        else
            tags.date = " ";
    }
    return bothFound && CheckPlayerTags(tags);
}

// Takes the tag values out of a game's text and tests them; true when the game
// is parsed. When tagLines is given (names are normalized), the game's tag
// lines are captured for the rewrite on the way.
bool TakeGameTags(const GameEntry& game, TagLineState* tagLines, GameTags& tags) {
    std::string result;
    const bool bothFound = TakeTagWindows(game.text, tags, tagLines != nullptr ? &result : nullptr);
    if (bothFound && tagLines != nullptr)
        CaptureTagLines(*tagLines, tags.white, tags.black, result, tags.whiteElo, tags.blackElo);
    return CheckGameTags(tags, bothFound);
}

// The name key under which the resolution looks a player up.
std::string PlayerKey(const std::string& player) {
    std::string key = player;
    CutText(key, MaxNameLength);
    NameKey(key);
    return key;
}

// True when the learning file settles the name key, so it is never scored.
bool InLearningFile(const LearnLists& learn, const std::string& key) {
    if (!learn.loadedPresent)
        return false;
    auto first = learn.loaded.slots.begin();
    auto last = first + learn.loadedCount;
    auto found =
        std::lower_bound(first, last, key, [](const LearnEntry& entry, const std::string& k) {
            return entry.Variant < k;
        });
    return found != last && found->Variant == key;
}

// The name keys of the players of games first..last-1 that the learning file
// does not settle, in game order. The tag windows of those games are kept in
// taken, one entry per game, for ProcessGame.
void CollectPlayerKeys(const RunState& run, size_t first, size_t last,
                       std::vector<TakenTags>& taken, std::vector<std::string>& keys) {
    const bool normalize = run.settings.AutoSelect >= NormalizeLevel;
    keys.reserve(2 * (last - first));
    taken.resize(last - first);
    GameTags checked; // the players checked on copies, so that the windows stay raw
    for (size_t g = first; g < last; ++g) {
        TakenTags& game = taken[g - first];
        game.bothFound =
            TakeTagWindows(run.games.games[g].text, game.tags, normalize ? &game.result : nullptr);
        if (!game.bothFound)
            continue;
        checked.white = game.tags.white;
        checked.black = game.tags.black;
        checked.whiteElo = game.tags.whiteElo;
        checked.blackElo = game.tags.blackElo;
        if (!CheckPlayerTags(checked))
            continue;
        for (const std::string* player : {&checked.white, &checked.black}) {
            std::string key = PlayerKey(*player);
            if (!InLearningFile(run.learn, key))
                keys.push_back(std::move(key));
        }
    }
}

// Scores the players of the whole collection ahead, on every processor the
// run may use. The resolution then finds each result ready; what it shows and
// decides is the same as when every name is scored in its turn.
void ScorePlayersAhead(RunState& run) {
    const int workers = AvailableProcessors();
    if (workers < 2 || run.ratings.lines.empty())
        return;
    // Taking the tags of every game costs about as much as the scoring of a
    // short rating file, so the keys are collected on the same processors:
    // each share of the games on its own, the shares joined in game order.
    // The tag windows are kept for the resolution, which then finds them
    // ready.
    const size_t games = run.games.games.size();
    const size_t shares =
        std::clamp<size_t>(games / MinGamesPerShare, 1, static_cast<size_t>(workers));
    run.taken.assign(shares, {});
    run.takenFirst.clear();
    for (size_t s = 0; s < shares; ++s)
        run.takenFirst.push_back(games * s / shares);
    CollectAndRememberMatches(
        run.memo, shares,
        [&run, games, shares](size_t s, std::vector<std::string>& keys) {
            CollectPlayerKeys(run, games * s / shares, games * (s + 1) / shares, run.taken[s],
                              keys);
        },
        run.match, run.ratings, run.keys, workers);
}

// The tag windows of game index g as taken ahead, or nullptr when they were
// not.
TakenTags* TakenTagsOf(RunState& run, size_t g) {
    if (run.takenFirst.empty() || g < run.takenFirst.front())
        return nullptr;
    const size_t s =
        static_cast<size_t>(std::upper_bound(run.takenFirst.begin(), run.takenFirst.end(), g) -
                            run.takenFirst.begin() - 1);
    std::vector<TakenTags>& share = run.taken[s];
    const size_t at = g - run.takenFirst[s];
    return at < share.size() ? &share[at] : nullptr;
}

// Tags, resolution and rewrite of game number gameNumber.
void ProcessGame(Console& con, RunState& run, ResolveContext& ctx, int gameNumber) {
    GameEntry& game = run.games.games[static_cast<size_t>(gameNumber - 1)];
    const RunRec& rec = run.settings;
    const bool normalize = rec.AutoSelect >= NormalizeLevel;

    // The tag windows taken ahead are worked on in place: the capture of the
    // tag lines, which needs the run's state, and the checks are left to do.
    TakenTags* taken = TakenTagsOf(run, static_cast<size_t>(gameNumber - 1));
    GameTags fresh;
    GameTags& tags = taken != nullptr ? taken->tags : fresh;
    bool parsed = false;
    if (taken == nullptr) {
        parsed = TakeGameTags(game, normalize ? &run.tagLines : nullptr, tags);
    } else {
        if (taken->bothFound && normalize)
            CaptureTagLines(run.tagLines, tags.white, tags.black, taken->result, tags.whiteElo,
                            tags.blackElo);
        parsed = CheckGameTags(tags, taken->bothFound);
    }
    if (!parsed) {
        WriteLineEnd(con);
        WriteLine(con, " Could not parse game number " + std::to_string(gameNumber));
        return;
    }
    game.selected = ResolveGamePlayers(con, ctx, rec, rec.Selection, rec.ConsiderLevel,
                                       rec.AutoSelect, tags.white, tags.black, tags.whiteElo,
                                       tags.blackElo, tags.site, tags.date, game.resultCode) != 0;
    PauseAfterGame(con, run, gameNumber);
    if (game.selected && normalize)
        RewriteGame(con, run.tagLines, game, tags.white, tags.black, tags.whiteElo, tags.blackElo);
}

} // namespace

void RunProgram(Console& con) {
    InstallEndingSignalHandlers();
    SetConsoleGeometry(con);
    RunState run;

    LockWorkingFolder(con, run.folderLock);
    if (LoadSettings(con, run.settings))
        run.settings.RunCount = static_cast<int16_t>(run.settings.RunCount + 1);
    else
        SetDefaults(run.settings);
    RemoveLeftoverTempFiles(run.folderLock, run.settings);
    ShowBanner(con);
    RunSettingsMenu(con, run.settings);
    NormalizeRunRec(run.settings);
    SaveSettings(con, run.settings);

    ReadRatings(con, run);
    LoadLearnList(con, run.settings, run.learn);

    if (run.settings.Process == 2 && run.learn.loadedPresent) {
        RunLearnRefresh(con, run.settings, run.ratings, run.learn);
        FinishRun(con, run.settings);
    }

    if (run.settings.Log) {
        CreateLog(con, run.settings, run.log);
        run.logOpen = true;
    }

    WriteLineEnd(con);
    WriteLine(con, " Reading games...");
    std::string readFailure;
    ReadGameFile(con, run.settings.PgnInputFile, run.games, readFailure);
    WriteLineEnd(con);
    WriteLine(con, " " + std::to_string(run.games.games.size()) + " games read");

    AskGo(con, run);
    ScorePlayersAhead(run);
    ResolveContext ctx{
        run.ratings,       run.keys, run.match, run.learn, run.logOpen ? &run.log : nullptr,
        run.lastMenuTicks, &run.memo};
    const int gameCount = static_cast<int>(run.games.games.size());
    for (int i = 1; i <= gameCount; ++i)
        ProcessGame(con, run, ctx, i);

    if (WriteOutputFiles(con, run.settings, run.games)) {
        WriteLineEnd(con);
        WriteLine(con, " updating Learning file...");
        if (run.settings.Learn)
            UpdateLearningFile(con, run.settings, run.learn);
    }
    if (run.logOpen)
        CloseLog(con, run.log);
    FinishRun(con, run.settings);
}
