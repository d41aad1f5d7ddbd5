#include "driver/Run.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MiscUnit/Fatal.h"
#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "driver/ReadAhead.h"
#include "filesafety/AppendJournal.h"
#include "filesafety/EndingSignals.h"
#include "filesafety/FileChecks.h"
#include "filesafety/FolderLock.h"
#include "log/Log.h"
#include "matching/LearnedNames.h"
#include "matching/MatchMemo.h"
#include "matching/NameMatch.h"
#include "pgn/GameReader.h"
#include "pgn/GameRewrite.h"
#include "pgn/GameTags.h"
#include "pgn/OutputFiles.h"
#include "ratings/LearnFile.h"
#include "ratings/LearnJournal.h"
#include "ratings/LearnRefresh.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"
#include "resolve/BirthYearGuard.h"
#include "resolve/GamePlayers.h"
#include "settings/RunRec.h"
#include "settings/SettingsConstants.h"
#include "settings/SettingsMenu.h"

namespace {

// Every thirteenth parsed game may pause the run.
constexpr int PauseEvery = 13;
constexpr int MenuEntryLength = 63;
constexpr int AnswerLength = 255;

// Everything a run keeps from the phase that creates it to the end.
struct RunState {
    FolderLock folderLock;
    // The learning file's locks and journal, let go however the run ends.
    LearnJournal journal;
    // Why the journal could not be made (errno), 0 when it was or is not used.
    int journalUnkept = 0;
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
    // Kept to the end of the run: ProcessGame works on them in place.
    TagsReadAhead tagsReadAhead;
};

// Takes the run's clean-up off the console when the run's state goes, so
// that a console that outlives an unwound run never calls into it.
struct EndHookGuard {
    Console& con;
    ~EndHookGuard() { con.onEnd = nullptr; }
};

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

// Saves the settings again, waits for Enter and ends the program with
// exitCode: 0, or LearnNotWrittenExitCode for a run whose decisions could not
// be written.
[[noreturn]] void FinishRun(Console& con, RunRec& rec, int exitCode) {
    NormalizeRunRec(rec);
    SaveSettings(con, rec);
    WriteLineEnd(con);
    WriteText(con, " Done. Press enter... ");
    std::string ignored;
    ReadAnswerOrEnd(con, AnswerLength, ignored);
    EndProgram(con, exitCode, false);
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
    EndProgram(con, InputUnreadableExitCode, true);
}

// Takes the lock on the working folder, or ends the program: a second run
// in one folder would lose the other's decisions and mix their logs, so it
// ends before it reads or writes anything, and so does a run that could not
// tell whether it is the second.
void LockFolder(Console& con, FolderLock& lock) {
    const int error = TryLockWorkingFolder(lock);
    if (error == 0)
        return;
    WriteLineEnd(con);
    if (error == EWOULDBLOCK)
        WriteText(con, " Another run is using this folder - terminating");
    else
        WriteText(con, std::string(" This folder cannot be locked against a second run - ") +
                           std::strerror(error) + " - terminating");
    WriteLineEnd(con);
    EndProgram(con, InUseExitCode, false);
}

// The end of a run whose learning file's journal cannot be used because
// something else stands at its name: it is neither read through nor written,
// and the user is told what it is and how to clear the way.
[[noreturn]] void EndWithJournalInTheWay(Console& con, const std::string& learningFile,
                                         const JournalTrouble& trouble) {
    WriteLineEnd(con);
    WriteUserText(con, " Cannot use " + LearnJournalShownName(learningFile) +
                           " as the journal of " + learningFile + " - " +
                           JournalTroubleText(trouble) + " - move it away - terminating");
    WriteLineEnd(con);
    EndProgram(con, InUseExitCode, false);
}

// A run that will write the learning file (Learn on, or a refresh) holds its
// locks from before the file is read to the run's end, so that runs in other
// folders, or on other names of the file, never lose each other's decisions.
// One that finds a lock taken ends before it writes anything, as a second
// run in one folder does. A run that only reads the file takes no lock, but
// reads no journal that is not the program's own either.
void LockLearning(Console& con, RunState& run) {
    const RunRec& rec = run.settings;
    JournalTrouble trouble;
    if (rec.Learn == 0 && rec.Process != ProcessRefresh) {
        if (!CheckLearnJournal(rec.LearningFile, trouble))
            EndWithJournalInTheWay(con, rec.LearningFile, trouble);
        return;
    }
    switch (LockLearnFile(run.journal, rec.LearningFile, trouble)) {
    case LearnLockResult::Held:
        return;
    case LearnLockResult::Unkept:
        run.journalUnkept = trouble.error;
        return;
    case LearnLockResult::InTheWay:
        EndWithJournalInTheWay(con, rec.LearningFile, trouble);
    case LearnLockResult::InUse:
        break;
    }
    WriteLineEnd(con);
    WriteUserText(con, " Another run is using " + rec.LearningFile + " - terminating");
    WriteLineEnd(con);
    EndProgram(con, InUseExitCode, false);
}

// Before the games of a run with Learn on whose journal could not be made:
// the answers given at menus are then kept only by the rewrite at the end,
// and not at all where the learning file's folder takes no new file. The
// user hears it before giving them.
void WarnAnswersUnkept(Console& con, const RunState& run) {
    if (run.settings.Learn == 0 || run.journalUnkept == 0)
        return;
    const std::string& name = run.settings.LearningFile;
    WriteLineEnd(con);
    Beep(con);
    WriteUserText(con, " Cannot make " + LearnJournalShownName(name) + " - " +
                           ErrorText(run.journalUnkept));
    WriteLineEnd(con);
    if (IsRefusedByFolder(run.journalUnkept))
        WriteUserText(con, " The answers given at menus cannot be kept: the folder of " + name +
                               " takes no new file");
    else
        WriteUserText(con, " The answers given at menus are kept only if " + name +
                               " can be written at the end");
    WriteLineEnd(con);
}

// After a learning file that could not be written (and was told so): where
// the answers given at menus are.
void TellWhereAnswersAre(Console& con, const RunState& run) {
    if (JournalKeepsDecisions(run.journal)) {
        WriteUserText(con, " The answers given at menus stay in " +
                               LearnJournalShownName(run.settings.LearningFile) +
                               " for the next run");
        WriteLineEnd(con);
    } else if (run.journal.answers > 0) {
        WriteLine(con, " The answers given at menus in this run are lost");
    }
}

// The learning file, read whole, and the decisions of its journal. A file
// that exists but cannot be read whole (or is damaged: a rewrite from what
// could be read would lose the rest) stops the run before the games:
// answering again what the file already knows, and then keeping or losing the
// answers, would both cost the user.
void LoadLearning(Console& con, RunState& run) {
    const RunRec& rec = run.settings;
    const int error = LoadLearnList(con, rec, run.learn);
    if (error != 0) {
        WriteLineEnd(con);
        ReportLearnFileNotRead(con, rec.LearningFile, error, run.learn.loadDamage);
        EndProgram(con, InputUnreadableExitCode, true);
    }
    LoadLearnJournal(run.journal, rec.LearningFile, run.learn);
    // Decisions for players of a rating file with identities keep their IDs.
    IdentifyLearnedTargets(run.learn, run.ratings);
}

// The end of a run whose games file is there but could not be read: the
// outputs are never touched, as when the rating file cannot be opened. The
// log, already begun, keeps its header.
[[noreturn]] void EndWithoutGames(Console& con, RunState& run, const std::string& failure) {
    if (run.logOpen)
        EndLog(run.log);
    WriteLineEnd(con);
    WriteText(con, " ");
    WriteUserText(con, failure);
    WriteLine(con, " - " + ErrorText(run.games.readError) + " - terminating");
    EndProgram(con, InputUnreadableExitCode, true);
}

void ReadRatings(Console& con, RunState& run) {
    WriteLineEnd(con);
    WriteLine(con, " Reading ratings...");
    LineReader file;
    if (!OpenLineReader(file, run.settings.RatingFile))
        EndWithoutRatings(con, run.settings.RatingFile);
    ReadRatingFile(con, file, run.readerState, run.ratings);
    ForgetImpossibleDates(run.ratings, MonthOfTime(ModificationTimeOrNow(run.settings.RatingFile)));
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
    if (rec.Process == ProcessSeparate) {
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

// Tags, resolution and rewrite of game number gameNumber.
void ProcessGame(Console& con, RunState& run, ResolveContext& ctx, int gameNumber) {
    GameEntry& game = run.games.games[static_cast<size_t>(gameNumber - 1)];
    const RunRec& rec = run.settings;
    const bool normalize = rec.AutoSelect >= NormalizeLevel;

    // The tag windows read ahead are worked on in place: the capture of the
    // tag lines, which needs the run's state, and the checks are left to do.
    GameTagsReadAhead* ahead =
        ReadAheadTagsOf(run.tagsReadAhead, static_cast<size_t>(gameNumber - 1));
    GameTags fresh;
    GameTags& tags = ahead != nullptr ? ahead->tags : fresh;
    bool parsed = false;
    if (ahead == nullptr) {
        parsed = TakeGameTags(game, normalize ? &run.tagLines : nullptr, tags);
    } else {
        if (ahead->bothFound && normalize)
            CaptureTagLines(run.tagLines, tags.white, tags.black, ahead->result, tags.whiteElo,
                            tags.blackElo);
        parsed = CheckGameTags(tags, ahead->bothFound);
    }
    if (!parsed) {
        WriteLineEnd(con);
        WriteLine(con, " Could not parse game number " + std::to_string(gameNumber));
        return;
    }
    GameIdentityTags identity;
    ctx.identity = nullptr;
    if (HasIdentities(ctx.ratings)) {
        TakeIdentityTags(game.text, identity);
        ctx.identity = &identity;
    }
    game.selected = ResolveGamePlayers(con, ctx, rec, rec.Selection, rec.ConsiderLevel,
                                       rec.AutoSelect, tags.white, tags.black, tags.whiteElo,
                                       tags.blackElo, tags.site, tags.year, game.resultCode) != 0;
    PauseAfterGame(con, run, gameNumber);
    if (game.selected && normalize) {
        const size_t index = static_cast<size_t>(gameNumber - 1);
        RewriteGame(con, run.tagLines, run.games, index, tags.white, tags.black, tags.whiteElo,
                    tags.blackElo);
        if (ctx.identity != nullptr)
            AddFideIdTags(run.tagLines, run.games, index, ctx.whiteLineFideId, ctx.blackLineFideId);
    }
}

// The start of a run: the folder locked, the settings read and shown at
// the menu, what killed runs left put right, the learning file locked and
// the settings saved.
void StartRun(Console& con, RunState& run) {
    LockFolder(con, run.folderLock);
    if (LoadSettings(con, run.settings))
        run.settings.RunCount = static_cast<int16_t>(run.settings.RunCount + 1);
    else
        SetDefaults(run.settings);
    const std::vector<DroppedJournal> dropped = RemoveLeftoverTempFiles(
        run.folderLock, {run.settings.LearningFile, run.settings.NormalizedOutFile,
                         run.settings.RatedOutFile, run.settings.UnrankedOutFile});
    ShowBanner(con);
    for (const DroppedJournal& journal : dropped)
        ReportDroppedJournal(con, journal);
    RunSettingsMenu(con, run.settings);
    NormalizeRunRec(run.settings);
    LockLearning(con, run);
    SaveSettings(con, run.settings);
}

void ReadGames(Console& con, RunState& run) {
    WriteLineEnd(con);
    WriteLine(con, " Reading games...");
    std::string readFailure;
    ReadGameFile(con, run.settings.PgnInputFile, run.games, readFailure);
    // A missing file, or one without games, is a run of no games; a file
    // that is there but cannot be read is no reason to empty an output.
    if (run.games.readError != 0 && !IsMissingFileError(run.games.readError))
        EndWithoutGames(con, run, readFailure);
    WriteLineEnd(con);
    WriteLine(con, " " + std::to_string(run.games.games.size()) + " games read");
}

// Every game's players decided, the players scored ahead on the workers.
void ResolveGames(Console& con, RunState& run) {
    // With identities the birth-year guard is worked out ahead as well.
    std::shared_ptr<IdentityState> identityState =
        HasIdentities(run.ratings) ? std::make_shared<IdentityState>() : nullptr;
    ScorePlayersAhead(run.games, run.learn, run.settings.AutoSelect >= NormalizeLevel, run.match,
                      run.ratings, run.keys, run.memo, run.tagsReadAhead, identityState.get());
    ResolveContext ctx{
        run.ratings,       run.keys, run.match, run.learn, run.logOpen ? &run.log : nullptr,
        run.lastMenuTicks, &run.memo};
    ctx.identityState = identityState;
    ctx.journal = &run.journal;
    const int gameCount = static_cast<int>(run.games.games.size());
    for (int i = 1; i <= gameCount; ++i)
        ProcessGame(con, run, ctx, i);
}

// The outputs, the learning file and the log written, and the run ended.
[[noreturn]] void FinishGames(Console& con, RunState& run) {
    int exitCode = FinishedExitCode;
    if (WriteOutputFiles(con, run.settings, run.games)) {
        WriteLineEnd(con);
        WriteLine(con, " updating Learning file...");
        if (run.settings.Learn) {
            // The journal goes once the file holds its decisions; else it
            // keeps them for the next run.
            if (UpdateLearningFile(con, run.settings, run.learn)) {
                ClearLearnJournal(run.journal);
            } else {
                TellWhereAnswersAre(con, run);
                exitCode = LearnNotWrittenExitCode;
            }
        }
    } else {
        // Cancelled: nothing of this run is learned.
        DropRunDecisions(run.journal);
    }
    if (run.logOpen)
        CloseLog(con, run.log);
    FinishRun(con, run.settings, exitCode);
}

} // namespace

void RunProgram(Console& con) {
    InstallEndingSignalHandlers();
    SetConsoleGeometry(con);
    RunState run;
    // However the run ends, its locks go and an empty journal with them.
    con.onEnd = [&run] { ReleaseLearnLock(run.journal); };
    EndHookGuard guard{con};
    // The console outlives the run's state (a test's console, when its exit
    // hook unwinds): what it is to call at the end goes with the state.
    struct ForgetEndOnReturn {
        Console& con;
        ~ForgetEndOnReturn() { con.beforeEnd = nullptr; }
    } forgetEnd{con};

    StartRun(con, run);
    ReadRatings(con, run);
    LoadLearning(con, run);

    if (run.settings.Process == ProcessRefresh && run.learn.loadedPresent) {
        const bool written = RunLearnRefresh(con, run.settings, run.ratings, run.learn);
        if (written)
            ClearLearnJournal(run.journal);
        else
            TellWhereAnswersAre(con, run);
        FinishRun(con, run.settings, written ? FinishedExitCode : LearnNotWrittenExitCode);
    }
    // A refresh without a loaded list goes on as a run of the other kinds;
    // with Learn off it writes no learning file, so it neither holds the
    // lock nor journals its answers.
    if (run.settings.Learn == 0)
        ReleaseLearnLock(run.journal);
    WarnAnswersUnkept(con, run);

    if (run.settings.Log) {
        CreateLog(con, run.settings, run.log);
        run.logOpen = true;
        // A quit or a fatal stop leaves the log as far as it was written.
        con.beforeEnd = [&run] { EndLog(run.log); };
    }

    ReadGames(con, run);
    AskGo(con, run);
    ResolveGames(con, run);
    FinishGames(con, run);
}
