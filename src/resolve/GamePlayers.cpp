#include "resolve/GamePlayers.h"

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

// How one player was decided.
struct PlayerDecision {
    std::string resolved;   // a rating line, a learned target, a typed name, or the name itself
    std::string ratingText; // four digits, or three spaces
    int16_t certainty = 0;
    bool matched = false;
    bool byId = false; // decided by the FIDE ID the game gives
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
void LowerDoubtfulCertainty(MatchResult& match, const std::string& nameKey) {
    if (match.Certainty != LearnedAutoLevel)
        return;
    const std::string given = NthWord(nameKey, 2);
    const char noted = given.empty() ? '+' : given[0];
    std::string candidateKey = match.Candidates[1];
    NameKey(candidateKey);
    const std::string candidateGiven = NthWord(candidateKey, 2);
    if (candidateGiven.empty() || candidateGiven[0] != noted)
        match.Certainty = DoubtfulLevel;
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
    decision.byId = choice == ChoiceFirst;
    decision.certainty = ctx.match.Certainty;
    if (choice == ChoiceReject) {
        decision.matched = false;
        decision.ratingText = NoRatingText;
    } else {
        decision.matched = true;
        SplitRating(decision);
    }
}

// The player the game names by FIDE ID: the rating line with that ID, taken
// in the list's spelling, or no rating when the list does not hold the ID;
// asked about when the name spells another line exactly.
void DecideById(Console& con, ResolveContext& ctx, const RunRec& rec, uint64_t fideId,
                const std::string& name, PlayerDecision& decision) {
    decision.byId = true;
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
    } else {
        decision.resolved = name;
        decision.matched = false;
        decision.certainty = 0;
        decision.ratingText = NoRatingText;
    }
}

// True when the learned target is a rating line of a player too young for
// the game, who is then not taken. The target's line is the one of the FIDE
// ID kept with the decision (fideId), else the first line of its text.
bool LearnedTargetTooYoung(ResolveContext& ctx, const std::string& target, uint64_t fideId) {
    if (ctx.identity == nullptr || ctx.identity->year == 0)
        return false;
    int line = fideId != 0 ? FindLineByFideId(ctx.ratings, fideId) : 0;
    if (line == 0)
        line = LineOfText(StateOf(ctx), ctx.ratings, target);
    return BornTooLate(IdentityOfLine(ctx.ratings, line), ctx.identity->year);
}

// The FIDE ID of the rating line a player was resolved to, 0 when the
// decision is no rating line or its line has no ID.
uint64_t LineFideId(ResolveContext& ctx, const PlayerDecision& decision) {
    if (!decision.matched || decision.resolved.empty() || !AllDigits(decision.ratingText))
        return 0;
    const std::string line = decision.resolved + " " + decision.ratingText;
    const PlayerIdentity* identity =
        IdentityOfLine(ctx.ratings, LineOfText(StateOf(ctx), ctx.ratings, line));
    return identity != nullptr ? identity->fideId : 0;
}

// Scores the name against the rating file and takes, asks about or rejects
// the best candidate.
void DecideByMatching(Console& con, ResolveContext& ctx, const RunRec& rec, int16_t consider,
                      int16_t autoSelect, const std::string& name, bool white,
                      PlayerDecision& decision) {
    IdentityGuard guard;
    const std::string nameKey = ctx.identity != nullptr
                                    ? GuardedNameKey(ctx.ratings, ctx.keys, name, guard)
                                    : PlayerNameKey(name);
    if (ctx.identity != nullptr)
        ResolveNameGuarded(StateOf(ctx), ctx.match, nameKey, ctx.ratings, ctx.keys, ctx.memo,
                           ctx.identity->year);
    else if (ctx.memo != nullptr)
        ResolveNameRemembered(*ctx.memo, ctx.match, nameKey, ctx.ratings, ctx.keys);
    else
        ResolveName(ctx.match, nameKey, ctx.ratings, ctx.keys);
    LowerDoubtfulCertainty(ctx.match, nameKey);
    if (ctx.identity != nullptr)
        GuardCandidates(ctx.ratings, ctx.keys, *ctx.identity, white, ctx.match, guard);
    const int16_t top = ctx.match.Certainty;

    int16_t choice = ChoiceReject;
    if (top >= autoSelect && !guard.askInstead) {
        choice = ChoiceFirst;
        decision.resolved = ctx.match.Candidates[1];
        // Exact matches are found again without help; a 9 is worth remembering.
        if (top == LearnedAutoLevel)
            AddLearned(ctx.learn, name, decision.resolved, choice, top);
    } else if (top >= consider) {
        AnnounceMenu(con, ctx);
        if (ChoiceMenu(con, rec, ctx.match, name, decision.resolved, choice, ctx.lastMenuTicks,
                       ctx.identity != nullptr ? &guard.menu : nullptr))
            AddAnswered(ctx.learn, ctx.journal, name, decision.resolved, choice, top);
    } else {
        decision.resolved = name;
    }

    if (choice == ChoiceReject) {
        decision.matched = false;
        decision.ratingText = NoRatingText;
    } else {
        decision.matched = true;
        SplitRating(decision);
    }
    decision.certainty = top;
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
    std::string learned;
    int16_t hasTarget = 0;
    int16_t level = 0;
    uint64_t learnedId = 0; // the FIDE ID kept with a learned decision
    if (side.fideId != 0) {
        DecideById(con, ctx, rec, side.fideId, name, decision);
    } else if (FindLearned(ctx.learn, name, learned, hasTarget, level, learnedId) &&
               !(hasTarget == 1 && LearnedTargetTooYoung(ctx, learned, learnedId))) {
        decision.resolved = learned;
        decision.matched = hasTarget == 1;
        decision.certainty = level;
        if (decision.matched) {
            SplitRating(decision);
        } else {
            // A remembered rejection: the name stays as written and carries
            // no rating, as when the rejection was made.
            decision.ratingText = NoRatingText;
        }
    } else {
        DecideByMatching(con, ctx, rec, consider, autoSelect, name, side.white, decision);
    }

    if (ctx.identity != nullptr)
        side.lineFideId =
            decision.byId ? (decision.matched ? side.fideId : 0) : LineFideId(ctx, decision);
    TakeRatingOfGameMonth(ctx, side.lineFideId, decision);

    name = decision.resolved;
    CutText(name, MaxNameLength);
    std::string certainty = !decision.byId     ? std::to_string(decision.certainty)
                            : decision.matched ? std::string(ByIdCertaintyText)
                                               : std::string(UnknownIdCertaintyText);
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
