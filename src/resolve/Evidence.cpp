#include "resolve/Evidence.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "MiscUnit/Text.h"
#include "matching/MatchConstants.h"
#include "matching/NameMatch.h"
#include "ratings/NameKey.h"
#include "ratings/PlayerIdentity.h"
#include "ratings/RatingFile.h"
#include "resolve/IdentityGuards.h"
#include "resolve/ResolveConstants.h"

namespace {

// A name cut into its surname and given names, each keyed and upper-cased:
// the surname is what stands before the comma, or the first word when there
// is none ("Botvinnik M.").
struct NameParts {
    std::string surname;
    std::vector<std::string> given;
};

std::string KeyedUpper(std::string text) {
    NameKey(text);
    if (text == NoNameKey)
        return {};
    UpperAscii(text);
    return text;
}

std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find(' ', at), text.size());
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

NameParts PartsOfName(const std::string& name) {
    NameParts parts;
    const size_t comma = name.find(',');
    if (comma != std::string::npos) {
        parts.surname = KeyedUpper(name.substr(0, comma));
        parts.given = WordsOf(KeyedUpper(name.substr(comma + 1)));
        return parts;
    }
    std::vector<std::string> words = WordsOf(KeyedUpper(name));
    if (words.empty())
        return parts;
    parts.surname = words.front();
    parts.given.assign(words.begin() + 1, words.end());
    return parts;
}

// The name of a rating line: its text without the rating after it.
NameParts PartsOfLine(const RatingTable& table, int line) {
    if (line < 1 || static_cast<size_t>(line) > table.lines.size())
        return {};
    std::string text = table.lines[static_cast<size_t>(line) - 1];
    const size_t cut = text.size() > static_cast<size_t>(RatingDigits)
                           ? text.size() - static_cast<size_t>(RatingDigits)
                           : 0;
    if (cut > 0 && text[cut - 1] == ' ' && AllDigits(text.substr(cut)))
        text.resize(cut - 1);
    return PartsOfName(text);
}

bool StartsWith(const std::string& word, const std::string& start) {
    return word.size() >= start.size() && word.compare(0, start.size(), start) == 0;
}

// True when word, written out (four letters or more), is another name than
// longer, which it starts and which ends one or two letters later: "ANDRE"
// and "ANDRES", "CARLO" and "CARLOS" are two names, "ALEX" and "ALEXANDER"
// one.
bool NearlyLonger(const std::string& word, const std::string& longer) {
    return word.size() >= AgreeingGivenLetters && longer.size() > word.size() &&
           longer.size() - word.size() <= OtherNameEndLetters && StartsWith(longer, word);
}

// True when the game's given names start the line's, one by one, and one of
// them at least is shortened ("M" for "MAGNUS").
bool ShortensGivenNames(const NameParts& game, const NameParts& line) {
    if (game.given.empty() || game.given.size() > line.given.size())
        return false;
    bool shortened = false;
    for (size_t i = 0; i < game.given.size(); ++i) {
        if (!StartsWith(line.given[i], game.given[i]) || NearlyLonger(game.given[i], line.given[i]))
            return false;
        shortened = shortened || game.given[i].size() < line.given[i].size();
    }
    return shortened;
}

// True when the first given names of both are written and neither can be the
// other: neither starts the other and they share fewer than a few letters.
bool GivenNamesDisagree(const NameParts& game, const NameParts& line) {
    if (game.given.empty() || line.given.empty())
        return false;
    const std::string& a = game.given.front();
    const std::string& b = line.given.front();
    if (NearlyLonger(a, b) || NearlyLonger(b, a))
        return true;
    if (StartsWith(a, b) || StartsWith(b, a))
        return false;
    size_t same = 0;
    while (same < a.size() && same < b.size() && a[same] == b[same])
        ++same;
    return same < AgreeingGivenLetters;
}

// The lines, not too young for the game, that the spelling alone cannot tell
// from line: those of its text, in line order, then those whose name is
// line's with further given names or initials ("Short, Nigel D" beside
// "Short, Nigel"; FIDE writes a middle initial that collections leave out).
std::vector<int> NamesakeLines(const RatingTable& table, const RatingKeys& keys, int line,
                               int gameYear) {
    std::vector<int> lines;
    if (line < 1 || static_cast<size_t>(line) > keys.keys.size())
        return lines;
    const std::string& key = keys.keys[static_cast<size_t>(line) - 1];
    for (int other : LinesOfComparisonKey(keys, key))
        if (!BornTooLate(IdentityOfLine(table, other), gameYear))
            lines.push_back(other);
    for (int other : LinesOfKeyPrefix(keys, key + " "))
        if (!BornTooLate(IdentityOfLine(table, other), gameYear))
            lines.push_back(other);
    return lines;
}

// True when another line than line, not too young for the game, is one of
// its namesakes.
bool TextHasNamesakes(const RatingTable& table, const RatingKeys& keys, int line, int gameYear) {
    for (int other : NamesakeLines(table, keys, line, gameYear))
        if (other != line)
            return true;
    return false;
}

bool FederationFits(const RatingTable& table, int line, const GameEvidence& game) {
    if (game.federation.empty())
        return true;
    const PlayerIdentity* identity = IdentityOfLine(table, line);
    return identity != nullptr && identity->federation == game.federation;
}

bool HasEvidence(const RatingTable& table, int line, const GameEvidence& game) {
    if (!IdentityAgainstElo(IdentityOfLine(table, line), game.year, game.elo, table.month.year)
             .empty())
        return false;
    return HasFittingBirthYear(table, line, game.year) || RatingFitsElo(table, line, game);
}

// True when line's surname starts with the first letters of the written
// surname (all of them when it is shorter): a candidate worth a question.
bool SharesSurnameStart(const RatingTable& table, int line, const NameParts& written) {
    const std::string start = written.surname.substr(0, AskingSurnameLetters);
    return !start.empty() && StartsWith(PartsOfLine(table, line).surname, start);
}

// True when some candidate of the written surname has evidence of its own.
bool AnyCandidateHasEvidence(const RatingTable& table, const MatchResult& match,
                             const GameEvidence& game) {
    const NameParts written = PartsOfName(game.name);
    for (int slot = 1; slot <= match.CandidateCount; ++slot) {
        const int line = CandidateLine(match, slot);
        if (SharesSurnameStart(table, line, written) && HasEvidence(table, line, game))
            return true;
    }
    return false;
}

// True when the spelling alone may not take line for the game: namesakes of
// its text, a given name or a federation that disagrees, a shortened given
// name, or, for a game long before the list, a line without birth year.
bool SpellingMayNotTake(const RatingTable& table, const RatingKeys& keys, int line,
                        const GameEvidence& game) {
    if (TextHasNamesakes(table, keys, line, game.year))
        return true;
    const NameParts written = PartsOfName(game.name);
    const NameParts listed = PartsOfLine(table, line);
    if (GivenNamesDisagree(written, listed) || !FederationFits(table, line, game))
        return true;
    // Long before the list, a line without birth year is no guide to the
    // player.
    const int yearsBefore =
        table.month.year > 0 && game.year > 0 ? table.month.year - game.year : 0;
    const PlayerIdentity* identity = IdentityOfLine(table, line);
    const bool undated = identity != nullptr && identity->birthYear == 0;
    // An initial is taken only by the rule of short names, which wants the
    // game's Elo.
    return (undated && yearsBefore > UndatedLineYears) || ShortensGivenNames(written, listed);
}

// True when a short name's line may be asked about: the line has evidence of
// its own. Without it the name stays as written, as other names do that
// nothing but the spelling speaks for.
bool ShortNameWorthAsking(const RatingTable& table, int line, const GameEvidence& game) {
    const NameParts written = PartsOfName(game.name);
    return !ShortensGivenNames(written, PartsOfLine(table, line)) || HasEvidence(table, line, game);
}

// The one of line's namesakes (line among them) whose rating fits the
// game's Elo and whose federation fits the one the game writes; 0 when line
// has no namesakes, or when none or several fit.
int OnlyNamesakeOfElo(const RatingTable& table, const RatingKeys& keys, int line,
                      const GameEvidence& game) {
    if (game.elo <= 0)
        return 0;
    const std::vector<int> namesakes = NamesakeLines(table, keys, line, game.year);
    if (std::none_of(namesakes.begin(), namesakes.end(),
                     [line](int other) { return other != line; }))
        return 0;
    int found = 0;
    for (int namesake : namesakes) {
        if (!RatingFitsElo(table, namesake, game) || !FederationFits(table, namesake, game))
            continue;
        if (found != 0)
            return 0;
        found = namesake;
    }
    return found;
}

EvidenceOutcome Verdict(EvidenceVerdict verdict, int16_t certainty, int line = 0) {
    EvidenceOutcome outcome;
    outcome.verdict = verdict;
    outcome.certainty = certainty;
    outcome.line = line;
    return outcome;
}

// A game before FIDE's first list: only the exact name of a player whose
// birth year fits is taken, and without a rating; every other name stays.
EvidenceOutcome BeforeFirstList(const RatingTable& table, const RatingKeys& keys,
                                const MatchResult& match, const GameEvidence& game,
                                int16_t certainty) {
    const int first = CandidateLine(match, 1);
    if (match.Certainty == ExactCertainty && HasFittingBirthYear(table, first, game.year) &&
        !TextHasNamesakes(table, keys, first, game.year)) {
        EvidenceOutcome outcome = Verdict(EvidenceVerdict::Take, ExactCertainty, first);
        outcome.unrated = true;
        return outcome;
    }
    return Verdict(EvidenceVerdict::Leave, certainty);
}

} // namespace

void ListNamesakes(const RatingTable& table, const RatingKeys& keys, int gameYear,
                   MatchResult& match) {
    const int first = CandidateLine(match, 1);
    if (!TextHasNamesakes(table, keys, first, gameYear))
        return;
    const int limit = std::clamp<int>(match.MaxCandidates, 1, MaxCandidateSlots);
    int slot = 0;
    for (int line : NamesakeLines(table, keys, first, gameYear)) {
        if (slot == limit)
            break;
        ++slot;
        match.Candidates[static_cast<size_t>(slot)] = table.lines[static_cast<size_t>(line) - 1];
        match.Lines[static_cast<size_t>(slot)] = line;
    }
    for (int rest = slot + 1; rest <= MaxCandidateSlots; ++rest) {
        match.Candidates[static_cast<size_t>(rest)].clear();
        match.Lines[static_cast<size_t>(rest)] = 0;
    }
    match.CandidateCount = static_cast<int16_t>(slot);
}

bool HasFittingBirthYear(const RatingTable& table, int line, int gameYear) {
    const PlayerIdentity* identity = IdentityOfLine(table, line);
    return identity != nullptr && identity->birthYear >= EarliestBirthYear &&
           !BornTooLate(identity, gameYear);
}

bool RatingFitsElo(const RatingTable& table, int line, const GameEvidence& game) {
    if (game.elo <= 0 || line < 1 || static_cast<size_t>(line) > table.lines.size())
        return false;
    const ComparedRating compared =
        RatingComparedWithElo(table, table.lines[static_cast<size_t>(line) - 1], line, game.month);
    // The list's rating tells little of a game long before it; the rating
    // then in force tells what it was.
    if (!compared.thenInForce && table.month.year > 0 && game.year > 0 &&
        std::abs(table.month.year - game.year) > UndatedLineYears)
        return false;
    return compared.rating > 0 && EloFitsCompared(table, game.year, game.elo, compared) &&
           IdentityAgainstElo(IdentityOfLine(table, line), game.year, game.elo, table.month.year)
               .empty();
}

int OnlyLineOfShortName(const RatingTable& table, const RatingKeys& keys,
                        const GameEvidence& game) {
    const NameParts written = PartsOfName(game.name);
    if (written.surname.empty() || written.given.empty())
        return 0;
    int found = 0;
    for (int line : LinesOfKeyPrefix(keys, written.surname + " ")) {
        if (BornTooLate(IdentityOfLine(table, line), game.year))
            continue;
        const NameParts listed = PartsOfLine(table, line);
        if (listed.surname != written.surname || !ShortensGivenNames(written, listed))
            continue;
        if (found != 0)
            return 0;
        found = line;
    }
    return found;
}

namespace {

EvidenceOutcome WeighCandidates(const RatingTable& table, const RatingKeys& keys,
                                const MatchResult& match, const GameEvidence& game,
                                int16_t consider, int16_t autoSelect) {
    // Taking players out never makes the rest more certain.
    const bool excluded = game.exclusion.tookFirst;
    const int16_t certainty = game.exclusion.tookAny
                                  ? std::min(match.Certainty, game.exclusion.certaintyBefore)
                                  : match.Certainty;
    if (game.year > 0 && game.year < FirstFideListYear)
        return BeforeFirstList(table, keys, match, game, certainty);

    // A shortened given name, the one line it can stand for, and a rating and
    // federation that fit the game.
    const int16_t shortCertainty = game.exclusion.tookAny
                                       ? std::min(LearnedAutoLevel, game.exclusion.certaintyBefore)
                                       : LearnedAutoLevel;
    if (shortCertainty >= autoSelect) {
        const int line = OnlyLineOfShortName(table, keys, game);
        if (line != 0 && RatingFitsElo(table, line, game) && FederationFits(table, line, game)) {
            EvidenceOutcome outcome = Verdict(EvidenceVerdict::Take, shortCertainty, line);
            outcome.byGameElo = true;
            return outcome;
        }
    }

    const int first = CandidateLine(match, 1);
    // Namesakes the spelling cannot tell apart, and only one of them rated
    // as the game says (whatever the guards found against candidate 1): the
    // certainty is the spelling's.
    if (certainty >= autoSelect) {
        const int line = OnlyNamesakeOfElo(table, keys, first, game);
        if (line != 0) {
            EvidenceOutcome outcome = Verdict(EvidenceVerdict::Take, certainty, line);
            outcome.byGameElo = true;
            return outcome;
        }
    }
    const bool blocked = first != 0 && SpellingMayNotTake(table, keys, first, game);
    if (!excluded) {
        if (!blocked || match.Certainty < autoSelect)
            return Verdict(EvidenceVerdict::AsScored, certainty);
        const bool ask = match.Certainty >= consider && ShortNameWorthAsking(table, first, game);
        return Verdict(ask ? EvidenceVerdict::Ask : EvidenceVerdict::Leave, certainty);
    }
    // The guard took out the line the spelling chose: the player is most
    // likely not in the list, and the rest stand only on evidence.
    if (!blocked && !game.askInstead && certainty >= autoSelect &&
        HasEvidence(table, first, game)) {
        EvidenceOutcome outcome = Verdict(EvidenceVerdict::Take, certainty, first);
        outcome.learnable = certainty == LearnedAutoLevel;
        return outcome;
    }
    if (certainty >= consider && AnyCandidateHasEvidence(table, match, game))
        return Verdict(EvidenceVerdict::Ask, certainty);
    return Verdict(EvidenceVerdict::Leave, certainty);
}

} // namespace

bool MenuIsNeedless(const RatingTable& table, const MatchResult& match, const GameEvidence& game) {
    const NameParts written = PartsOfName(game.name);
    for (int slot = 1; slot <= match.CandidateCount; ++slot) {
        const int line = CandidateLine(match, slot);
        if (SharesSurnameStart(table, line, written) || HasEvidence(table, line, game))
            return false;
    }
    return true;
}

EvidenceOutcome WeighEvidence(const RatingTable& table, const RatingKeys& keys,
                              const MatchResult& match, const GameEvidence& game, int16_t consider,
                              int16_t autoSelect) {
    EvidenceOutcome outcome = WeighCandidates(table, keys, match, game, consider, autoSelect);
    // A menu of players of other surnames, none of whom the game speaks for,
    // would only be rejected: the name stays as written, unasked.
    const bool scoredMenu = outcome.verdict == EvidenceVerdict::AsScored &&
                            match.Certainty >= consider &&
                            (match.Certainty < autoSelect || game.askInstead);
    if ((outcome.verdict == EvidenceVerdict::Ask || scoredMenu) &&
        MenuIsNeedless(table, match, game))
        outcome.verdict = EvidenceVerdict::Leave;
    return outcome;
}
