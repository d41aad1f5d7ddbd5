#include "resolve/GamePlayers.h"

#include <algorithm>
#include <vector>

#include "MiscUnit/Text.h"
#include "driver/Console.h"
#include "log/Log.h"
#include "matching/LearnedNames.h"
#include "matching/MatchMemo.h"
#include "matching/NameMatch.h"
#include "pgn/GameTags.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"
#include "resolve/BirthYearGuard.h"
#include "resolve/ChoiceMenu.h"
#include "resolve/Evidence.h"
#include "resolve/IdentityGuards.h"
#include "resolve/ResolveConstants.h"

namespace {

// One player's side of the game line and of the arguments.
struct PlayerSide {
    std::string& name;
    std::string& rating;
    int nameColumn;
    int ratingColumn;
    int certaintyColumn;
    bool white;
    uint64_t fideId;      // the game's FIDE ID of the player when identity is on; 0: none
    uint64_t& lineFideId; // set to the FIDE ID of the line the player is resolved to
};

// How a player was decided.
enum class DecidedBy {
    Id,       // by the FIDE ID the game gives (also when the list lacks it)
    Learned,  // by a decision made before
    Exact,    // the name spells a line exactly
    Scored,   // the best of the scored candidates, taken without asking
    Menu,     // answered at the choice menu
    Rejected, // no rating line: too unsure, or rejected
};

// How one player was decided: the rating line taken is named by its index,
// never found again from its text, so namesakes of one text stay apart.
struct PlayerDecision {
    std::string resolved;   // a rating line, a learned target, a typed name, or the name itself
    std::string ratingText; // four digits, or three spaces
    int16_t certainty = 0;
    bool matched = false;
    DecidedBy how = DecidedBy::Rejected;
    int line = 0;           // the 1-based rating line taken, 0: none
    uint64_t lineId = 0;    // the FIDE ID that line carries (identity on), 0: none
    std::string identity;   // the identity columns of that line, as a menu shows them
    bool byGameElo = false; // taken because the game's Elo fits: a short name, namesakes
};

char ResultMark(int16_t resultCode) {
    switch (resultCode) {
    case 1:
        return '<';
    case 2:
        return '=';
    case 3:
        return '>';
    default:
        return '*';
    }
}

std::string BuildGameLine(const std::string& white, const std::string& black,
                          const std::string& whiteElo, const std::string& blackElo,
                          const std::string& site, const std::string& year, int16_t resultCode) {
    std::string line = " ";
    SetLengthPad(line, GameLineLength);
    PutField(white, line, WhiteNameColumn, NameWidth);
    PutField(black, line, BlackNameColumn, NameWidth);
    PutField(whiteElo, line, WhiteRatingColumn, RatingColumnWidth);
    PutField(blackElo, line, BlackRatingColumn, RatingColumnWidth);
    PutField(site, line, SiteColumn, SiteWidth);
    PutField(year, line, YearColumn, YearWidth);
    line[ResultColumn - 1] = ResultMark(resultCode);
    return line;
}

void ShowGameLine(Console& con, TextWriter* log, const std::string& line) {
    WriteUserLine(con, line);
    if (log != nullptr)
        WriteLogLine(*log, line);
}

// A resolved text normally ends in a blank and a four-digit rating: the
// rating text is split off. Otherwise the whole text is the name and the
// rating text is three spaces.
void SplitRating(PlayerDecision& decision) {
    std::string& text = decision.resolved;
    if (text.size() >= static_cast<size_t>(RatingDigits)) {
        std::string last = text.substr(text.size() - RatingDigits);
        if (AllDigits(last)) {
            decision.ratingText = last;
            text.resize(text.size() > static_cast<size_t>(RatingDigits)
                            ? text.size() - RatingDigits - 1
                            : 0);
            return;
        }
    }
    decision.ratingText = NoRatingText;
}

// A given name that starts with another letter than the candidate's makes a
// top score doubtful; so does a name of one word.
int16_t DoubtfulCertainty(int16_t certainty, const std::string& candidate,
                          const std::string& nameKey) {
    if (certainty != LearnedAutoLevel)
        return certainty;
    const std::string given = NthWord(nameKey, 2);
    const char noted = given.empty() ? '+' : given[0];
    std::string candidateKey = candidate;
    NameKey(candidateKey);
    const std::string candidateGiven = NthWord(candidateKey, 2);
    return candidateGiven.empty() || candidateGiven[0] != noted ? DoubtfulLevel : certainty;
}

void LowerDoubtfulCertainty(MatchResult& match, const std::string& nameKey) {
    match.Certainty = DoubtfulCertainty(match.Certainty, match.Candidates[1], nameKey);
}

IdentityState& StateOf(ResolveContext& ctx) {
    if (ctx.identityState == nullptr)
        ctx.identityState = std::make_shared<IdentityState>();
    return *ctx.identityState;
}

// The user may have turned away since the last menu: a menu long after it
// beeps.
void AnnounceMenu(Console& con, ResolveContext& ctx) {
    if (ctx.lastMenuTicks != 0 && TenthsSince(con, ctx.lastMenuTicks) > MenuBeepTenths)
        Beep(con);
    MarkTicks(con, ctx.lastMenuTicks);
}

// Names line as the one the player was decided to be (0: none), with what
// its identity tells.
void TakeLine(const RatingTable& table, int line, PlayerDecision& decision) {
    decision.line = line;
    const PlayerIdentity* identity = IdentityOfLine(table, line);
    decision.lineId = identity != nullptr ? identity->fideId : 0;
    decision.identity = identity != nullptr ? IdentityColumns(*identity) : std::string();
}

// The decision after a menu answer: choice names the candidate slot whose
// line is taken; a typed name, the user's own text, stands for the first line
// of that text.
void TakeAnswer(ResolveContext& ctx, const MatchResult& match, int16_t choice,
                PlayerDecision& decision) {
    if (choice == ChoiceReject) {
        decision.how = DecidedBy::Rejected;
        decision.matched = false;
        decision.ratingText = NoRatingText;
        TakeLine(ctx.ratings, 0, decision);
        return;
    }
    decision.how = DecidedBy::Menu;
    decision.matched = true;
    const bool candidate =
        choice >= ChoiceFirst && choice != ChoiceTypeName && choice <= match.CandidateCount;
    const int line = candidate ? match.Lines[static_cast<size_t>(choice)]
                     : HasIdentities(ctx.ratings)
                         ? FirstLineOfText(StateOf(ctx), ctx.ratings, decision.resolved)
                         : 0;
    SplitRating(decision);
    TakeLine(ctx.ratings, line, decision);
}

// The game's FIDE ID names one line and its spelling others (spelled): one
// wrong digit must not rename a player spelled exactly, nor a spelling take
// another's ID. The user says which line the player is, the ID's first;
// Enter takes neither. Nothing is learned, as from no decision by ID: the
// name alone would not tell the answer again.
void AskIdOrSpelling(Console& con, ResolveContext& ctx, const RunRec& rec, uint64_t fideId,
                     int idLine, const std::vector<int>& spelled, const std::string& name,
                     PlayerDecision& decision) {
    MenuIdentity menu;
    SetIdOrSpellingMenu(ctx.ratings, fideId, idLine, spelled, ctx.match, menu);
    AnnounceMenu(con, ctx);
    int16_t choice = ChoiceReject;
    ChoiceMenu(con, rec, ctx.match, name, decision.resolved, choice, ctx.lastMenuTicks, &menu);
    // A candidate is its whole line, as a decision by ID takes it.
    if (choice >= ChoiceFirst && static_cast<size_t>(choice) <= spelled.size() + 1)
        decision.resolved = ctx.match.Candidates[static_cast<size_t>(choice)];
    decision.certainty = ctx.match.Certainty;
    TakeAnswer(ctx, ctx.match, choice, decision);
    if (choice == ChoiceFirst)
        decision.how = DecidedBy::Id;
}

// The player the game names by FIDE ID: the rating line with that ID, taken
// in the list's spelling, or no rating when the list does not hold the ID;
// asked about when the name spells another line exactly.
void DecideById(Console& con, ResolveContext& ctx, const RunRec& rec, uint64_t fideId,
                const std::string& name, PlayerDecision& decision) {
    decision.how = DecidedBy::Id;
    const int line = FindLineByFideId(ctx.ratings, fideId);
    if (line > 0) {
        const std::vector<int> spelled = LinesSpelledApart(
            ctx.ratings, ctx.keys, name, line, ctx.identity != nullptr ? ctx.identity->year : 0,
            static_cast<size_t>(MaxMenuCandidates - 1));
        if (!spelled.empty()) {
            AskIdOrSpelling(con, ctx, rec, fideId, line, spelled, name, decision);
            return;
        }
        decision.resolved = ctx.ratings.lines[static_cast<size_t>(line - 1)];
        decision.matched = true;
        decision.certainty = ByIdCertainty;
        SplitRating(decision);
        TakeLine(ctx.ratings, line, decision);
    } else {
        decision.resolved = name;
        decision.matched = false;
        decision.certainty = 0;
        decision.ratingText = NoRatingText;
    }
}

// The line of a learned target: the one of the FIDE ID kept with the
// decision while the list holds it, else the first line of the target's
// text (a decision kept without ID), 0 when there is none.
int LearnedLine(ResolveContext& ctx, const std::string& target, uint64_t fideId) {
    if (!HasIdentities(ctx.ratings))
        return 0;
    const int line = FindLineByFideId(ctx.ratings, fideId);
    return line != 0 ? line : FirstLineOfText(StateOf(ctx), ctx.ratings, target);
}

// The decision made before for name, when there is one that still holds:
// a learned target of a player too young for the game is not taken, and
// excluded then notes it with the learned certainty.
bool DecideByLearned(ResolveContext& ctx, const std::string& name, PlayerDecision& decision,
                     ExclusionNote& excluded) {
    std::string learned;
    int16_t hasTarget = 0;
    int16_t level = 0;
    uint64_t learnedId = 0; // the FIDE ID kept with a learned decision
    if (!FindLearned(ctx.learn, name, learned, hasTarget, level, learnedId))
        return false;
    const int line = hasTarget == 1 ? LearnedLine(ctx, learned, learnedId) : 0;
    if (hasTarget == 1 && ctx.identity != nullptr &&
        BornTooLate(IdentityOfLine(ctx.ratings, line), ctx.identity->year)) {
        excluded.tookFirst = true;
        excluded.certaintyBefore = level;
        return false;
    }
    decision.how = DecidedBy::Learned;
    decision.resolved = learned;
    decision.matched = hasTarget == 1;
    decision.certainty = level;
    if (decision.matched) {
        SplitRating(decision);
        TakeLine(ctx.ratings, line, decision);
    } else {
        // A remembered rejection: the name stays as written and carries
        // no rating, as when the rejection was made.
        decision.ratingText = NoRatingText;
    }
    return true;
}

// Scores the name against the rating file, the guards filtering the lines
// and candidates, into ctx.match; note tells what the birth-year guard took
// out.
void ScoreName(ResolveContext& ctx, const std::string& name, bool white, IdentityGuard& guard,
               ExclusionNote& note) {
    const std::string nameKey = ctx.identity != nullptr
                                    ? GuardedNameKey(ctx.ratings, ctx.keys, name, guard)
                                    : PlayerNameKey(name);
    if (ctx.identity != nullptr)
        ResolveNameGuarded(StateOf(ctx), ctx.match, nameKey, ctx.ratings, ctx.keys, ctx.memo,
                           ctx.identity->year, &note);
    else if (ctx.memo != nullptr)
        ResolveNameRemembered(*ctx.memo, ctx.match, nameKey, ctx.ratings, ctx.keys);
    else
        ResolveName(ctx.match, nameKey, ctx.ratings, ctx.keys);
    LowerDoubtfulCertainty(ctx.match, nameKey);
    note.certaintyBefore = DoubtfulCertainty(note.certaintyBefore, note.firstBefore, nameKey);
    if (ctx.identity != nullptr)
        GuardCandidates(ctx.ratings, ctx.keys, *ctx.identity, white, ctx.match, guard);
}

// What the game tells of the player beside the name, for the evidence.
GameEvidence EvidenceOfGame(const ResolveContext& ctx, const std::string& name, bool white,
                            const IdentityGuard& guard, const ExclusionNote& note) {
    GameEvidence game;
    TrailingFederation(ctx.ratings, ctx.keys, name, game.name);
    game.elo = white ? ctx.identity->whiteElo : ctx.identity->blackElo;
    game.year = ctx.identity->year;
    game.month = ctx.identity->month;
    game.federation = guard.federation;
    game.exclusion = note;
    game.askInstead = guard.askInstead;
    return game;
}

// Carries out what the evidence decided instead of the spelling: a line
// taken, a question with Enter rejecting, or the name left as written.
void DecideByEvidence(Console& con, ResolveContext& ctx, const RunRec& rec, const std::string& name,
                      IdentityGuard& guard, const EvidenceOutcome& outcome,
                      PlayerDecision& decision) {
    decision.certainty = outcome.certainty;
    ctx.match.Certainty = outcome.certainty;
    if (outcome.verdict == EvidenceVerdict::Take) {
        const std::string target = ctx.ratings.lines[static_cast<size_t>(outcome.line) - 1];
        decision.resolved = target;
        decision.matched = true;
        decision.how = outcome.certainty == ExactCertainty ? DecidedBy::Exact : DecidedBy::Scored;
        SplitRating(decision);
        TakeLine(ctx.ratings, outcome.line, decision);
        decision.byGameElo = outcome.byGameElo;
        if (outcome.unrated)
            decision.ratingText = NoRatingText;
        if (outcome.learnable)
            AddLearned(ctx.learn, name, target, ChoiceFirst, outcome.certainty, decision.lineId);
        return;
    }
    if (outcome.verdict == EvidenceVerdict::Leave) {
        decision.resolved = name;
        TakeAnswer(ctx, ctx.match, ChoiceReject, decision);
        return;
    }
    guard.menu.rejectDefault = true;
    ListNamesakes(ctx.ratings, ctx.keys, ctx.identity->year, ctx.match);
    AnnounceMenu(con, ctx);
    int16_t choice = ChoiceReject;
    const bool learn = ChoiceMenu(con, rec, ctx.match, name, decision.resolved, choice,
                                  ctx.lastMenuTicks, &guard.menu);
    const std::string target = decision.resolved;
    TakeAnswer(ctx, ctx.match, choice, decision);
    if (learn)
        AddAnswered(ctx.learn, ctx.journal, name, target, choice, outcome.certainty,
                    decision.lineId);
}

// Scores the name and takes, asks about or rejects the best candidate.
// learned notes a learned decision the birth-year guard passed over.
void DecideByMatching(Console& con, ResolveContext& ctx, const RunRec& rec, int16_t consider,
                      int16_t autoSelect, const std::string& name, bool white,
                      const ExclusionNote& learned, PlayerDecision& decision) {
    IdentityGuard guard;
    ExclusionNote note;
    ScoreName(ctx, name, white, guard, note);
    if (learned.tookFirst) {
        note.certaintyBefore = note.tookFirst
                                   ? std::min(note.certaintyBefore, learned.certaintyBefore)
                                   : learned.certaintyBefore;
        note.tookAny = true;
        note.tookFirst = true;
    }
    if (ctx.identity != nullptr) {
        const EvidenceOutcome outcome =
            WeighEvidence(ctx.ratings, ctx.keys, ctx.match,
                          EvidenceOfGame(ctx, name, white, guard, note), consider, autoSelect);
        if (outcome.verdict != EvidenceVerdict::AsScored) {
            DecideByEvidence(con, ctx, rec, name, guard, outcome, decision);
            return;
        }
    }
    const int16_t top = ctx.match.Certainty;
    decision.certainty = top;

    int16_t choice = ChoiceReject;
    if (top >= autoSelect && !guard.askInstead) {
        decision.resolved = ctx.match.Candidates[1];
        TakeAnswer(ctx, ctx.match, ChoiceFirst, decision);
        decision.how = top == ExactCertainty ? DecidedBy::Exact : DecidedBy::Scored;
        // Exact matches are found again without help; a 9 is worth remembering.
        if (top == LearnedAutoLevel)
            AddLearned(ctx.learn, name, ctx.match.Candidates[1], ChoiceFirst, top, decision.lineId);
        return;
    }
    if (top < consider) {
        decision.resolved = name;
        TakeAnswer(ctx, ctx.match, ChoiceReject, decision);
        return;
    }
    AnnounceMenu(con, ctx);
    const bool learn =
        ChoiceMenu(con, rec, ctx.match, name, decision.resolved, choice, ctx.lastMenuTicks,
                   ctx.identity != nullptr ? &guard.menu : nullptr);
    const std::string target = decision.resolved;
    TakeAnswer(ctx, ctx.match, choice, decision);
    if (learn)
        AddAnswered(ctx.learn, ctx.journal, name, target, choice, top, decision.lineId);
}

// With a rating history, the rating a matched player is given is the one in
// force in the game's month; a game the history cannot rate gets none, and
// the log says why. Who the player is stays as decided.
void TakeRatingOfGameMonth(ResolveContext& ctx, uint64_t lineFideId, PlayerDecision& decision) {
    if (!decision.matched || lineFideId == 0 || ctx.identity == nullptr ||
        !HasHistory(ctx.ratings.history))
        return;
    const DayRating day = RatingInMonth(ctx.ratings.history, lineFideId, ctx.identity->month);
    if (day.kind == DayRatingKind::Newest)
        return;
    if (day.kind == DayRatingKind::Rated) {
        decision.ratingText = std::to_string(day.rating);
        return;
    }
    decision.ratingText = NoRatingText;
    if (ctx.log != nullptr)
        WriteLogLine(*ctx.log,
                     "     " + decision.resolved + ": " +
                         NoDayRatingReason(ctx.ratings.history, day, ctx.identity->month));
}

// Decides one player and writes the outcome into the arguments and the line.
bool ResolvePlayer(Console& con, ResolveContext& ctx, const RunRec& rec, int16_t consider,
                   int16_t autoSelect, PlayerSide side, std::string& gameLine) {
    std::string name = side.name;
    CutText(name, MaxNameLength);

    PlayerDecision decision;
    ExclusionNote learned;
    if (side.fideId != 0)
        DecideById(con, ctx, rec, side.fideId, name, decision);
    else if (!DecideByLearned(ctx, name, decision, learned))
        DecideByMatching(con, ctx, rec, consider, autoSelect, name, side.white, learned, decision);

    if (ctx.identity != nullptr)
        side.lineFideId = decision.matched ? decision.lineId : 0;
    TakeRatingOfGameMonth(ctx, side.lineFideId, decision);
    // FIDE rated no one before its first list: a game of those years gets
    // no rating from it, however the player was decided.
    if (ctx.identity != nullptr && ctx.identity->year > 0 && ctx.identity->year < FirstFideListYear)
        decision.ratingText = NoRatingText;

    name = decision.resolved;
    CutText(name, MaxNameLength);
    std::string certainty = decision.how != DecidedBy::Id ? std::to_string(decision.certainty)
                            : decision.matched            ? std::string(ByIdCertaintyText)
                                                          : std::string(UnknownIdCertaintyText);
    if (decision.byGameElo && certainty.size() < static_cast<size_t>(CertaintyWidth))
        certainty += GameEloMark;
    if (certainty.size() < static_cast<size_t>(CertaintyWidth))
        certainty.insert(0, static_cast<size_t>(CertaintyWidth) - certainty.size(), ' ');
    PutField(certainty, gameLine, side.certaintyColumn, CertaintyWidth);
    side.name = name;
    PutField(name, gameLine, side.nameColumn, NameWidth);
    PutField(decision.ratingText, gameLine, side.ratingColumn, RatingColumnWidth);
    side.rating = decision.ratingText;
    // A placeholder rating is shown but not given to the game.
    if (side.rating == PlaceholderRating)
        side.rating = BlankRatingText;
    return decision.matched;
}

} // namespace

int16_t ResolveGamePlayers(Console& con, ResolveContext& ctx, const RunRec& rec, int16_t selection,
                           int16_t consider, int16_t autoSelect, std::string& white,
                           std::string& black, std::string& whiteElo, std::string& blackElo,
                           const std::string& site, const std::string& year, int16_t resultCode) {
    std::string line = BuildGameLine(white, black, whiteElo, blackElo, site, year, resultCode);
    // Names and site come from the games: shown as user text, logged as they are.
    WriteUserLine(con, line);
    if (ctx.log != nullptr) {
        WriteLogLine(*ctx.log, "");
        WriteLogLine(*ctx.log, line);
    }

    ctx.whiteLineFideId = 0;
    ctx.blackLineFideId = 0;
    // Selection 1 wants either player matched, any other value both.
    const bool either = selection == 1;
    bool selected = false;
    const bool whiteMatched = ResolvePlayer(
        con, ctx, rec, consider, autoSelect,
        {white, whiteElo, WhiteNameColumn, WhiteRatingColumn, WhiteCertaintyColumn, true,
         ctx.identity != nullptr ? ctx.identity->whiteFideId : 0, ctx.whiteLineFideId},
        line);
    if (either || whiteMatched) {
        const bool blackMatched = ResolvePlayer(
            con, ctx, rec, consider, autoSelect,
            {black, blackElo, BlackNameColumn, BlackRatingColumn, BlackCertaintyColumn, false,
             ctx.identity != nullptr ? ctx.identity->blackFideId : 0, ctx.blackLineFideId},
            line);
        selected = either ? (whiteMatched || blackMatched) : (whiteMatched && blackMatched);
    }
    if (selected)
        line[SelectedColumn - 1] = '*';
    ShowGameLine(con, ctx.log, line);
    return selected ? 1 : 0;
}
