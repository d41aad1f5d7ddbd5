// The narrowing keeps what the matcher needs: against the narrowed list every
// player of a collection is resolved with the same certainty and the same
// candidates as against the whole list (equal scores may come in another
// order). The whole list is the standard-rated players of a slice of FIDE's
// list, with siblings for some; the collection writes them as collections do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "KeyedRatings.h"
#include "ListTestSupport.h"
#include "MiscUnit/Text.h"
#include "RatingBytes.h"
#include "RunProgram.h"
#include "list/Narrow.h"
#include "matching/NameMatch.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"
#include "resolve/BirthYearGuard.h"
#include "resolve/IdentityGuards.h"

namespace {

struct ListedPlayer {
    std::string surname;
    std::string given; // may be empty
    int rating = 0;
};

// The standard-rated players of FIDE's text list (the slice of two
// federations among the fixtures), as "Surname, Given Rating" lines, highest
// rating first (equal ratings in list order), ratings 1000 to 3000, at most
// 16000.
std::vector<ListedPlayer> ListedPlayers() {
    ListFilters filters;
    const ReadResult read =
        ReadListFile(std::string(CADMELON_FIDE_DATA) + "/standard_rating_list.zip", filters);
    EXPECT_TRUE(read.good) << read.error;
    std::vector<ListedPlayer> players;
    for (const std::string& line : read.lines) {
        const size_t blank = line.rfind(' ');
        const std::string name = line.substr(0, blank);
        ListedPlayer player;
        const size_t comma = name.find(',');
        player.surname = name.substr(0, comma);
        if (comma != std::string::npos) {
            player.given = name.substr(comma + 1);
            Squeeze(player.given);
        }
        player.rating = std::atoi(line.c_str() + blank + 1);
        players.push_back(player);
    }
    // The slice holds few families: every third player gets a sibling whose
    // first given name differs in its last letter, so that two lines share
    // a surname and given names that score nearly alike.
    const size_t listed = players.size();
    for (size_t i = 0; i < listed; i += 3) {
        ListedPlayer sibling = players[i];
        const size_t end = sibling.given.find(' ');
        const size_t last = (end == std::string::npos ? sibling.given.size() : end);
        if (last < 4)
            continue;
        char& letter = sibling.given[last - 1];
        letter = letter == 'e' ? 'a' : 'e';
        sibling.rating -= 1;
        players.push_back(sibling);
    }
    std::stable_sort(
        players.begin(), players.end(),
        [](const ListedPlayer& a, const ListedPlayer& b) { return a.rating > b.rating; });
    if (players.size() > static_cast<size_t>(MaxRatingLines))
        players.resize(static_cast<size_t>(MaxRatingLines));
    return players;
}

std::string ListedName(const ListedPlayer& player) {
    return player.given.empty() ? player.surname : player.surname + ", " + player.given;
}

struct Random {
    uint64_t state;
};

int Below(Random& rng, int n) {
    rng.state = rng.state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<int>((rng.state >> 33) % static_cast<uint64_t>(n));
}

std::string Initials(const std::string& given) {
    std::string out;
    std::istringstream words(given);
    std::string word;
    while (words >> word)
        out += word.substr(0, 1) + ".";
    return out;
}

std::string Misspelt(std::string name, Random& rng) {
    if (name.size() < 4)
        return name + "e";
    const size_t at = 1 + static_cast<size_t>(Below(rng, static_cast<int>(name.size()) - 2));
    switch (Below(rng, 3)) {
    case 0:
        std::swap(name[at], name[at + 1]);
        break;
    case 1:
        name.erase(at, 1);
        break;
    default:
        name.insert(at, 1, name[at]);
        break;
    }
    return name;
}

std::string Lower(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

// One player written as a collection might write them.
std::string WrittenForm(const std::vector<ListedPlayer>& players, Random& rng) {
    const ListedPlayer& p =
        players[static_cast<size_t>(Below(rng, static_cast<int>(players.size())))];
    const ListedPlayer& q =
        players[static_cast<size_t>(Below(rng, static_cast<int>(players.size())))];
    const std::string first =
        p.given.empty() ? std::string() : p.given.substr(0, p.given.find(' '));
    switch (Below(rng, 14)) {
    case 0:
        return ListedName(p);
    case 1:
        return p.surname + ", " + Initials(p.given);
    case 2:
        return p.surname + "," + (first.empty() ? "" : first.substr(0, 1));
    case 3:
        return p.given + " " + p.surname;
    case 4:
        return Initials(p.given) + " " + p.surname;
    case 5:
        return p.surname + " " + p.given;
    case 6:
        return Misspelt(p.surname, rng) + ", " + p.given;
    case 7:
        return p.surname + ", " + Misspelt(first, rng);
    case 8:
        return p.surname;
    case 9:
        return Lower(p.surname + ", " + first);
    case 10:
        return p.surname + ", " + first + " (NOR)";
    case 11:
        // A relative of a listed player, or a namesake from elsewhere.
        return p.surname + ", " + (q.given.empty() ? "Kari" : q.given.substr(0, q.given.find(' ')));
    case 12:
        return first + " " + Misspelt(p.surname, rng);
    default:
        // Nobody in the list.
        return Misspelt(q.surname + "stad", rng) + ", " + Misspelt(p.given + "x", rng);
    }
}

// A collection of games between the written forms; every name is cut to
// what a White or Black tag holds.
std::string Collection(const std::vector<ListedPlayer>& players, int games, uint64_t seed) {
    Random rng{seed};
    std::string text;
    for (int g = 0; g < games; ++g) {
        std::string white = WrittenForm(players, rng);
        std::string black = WrittenForm(players, rng);
        white.resize(std::min<size_t>(white.size(), 40));
        black.resize(std::min<size_t>(black.size(), 40));
        text += "[Event \"Open\"]\r\n[White \"" + white + "\"]\r\n[Black \"" + black +
                "\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 e5 2. Nf3 Nc6 1-0\r\n\r\n";
    }
    return text;
}

// How the matcher scores one line for one name, from the one-key routines:
// the word points, and the similarity on top unless the word stage decides.
struct NameScores {
    bool exact = false;
    bool byWords = false;
    bool twoSurnames = false;              // exactly two surname matches
    std::map<std::string, int16_t> ofLine; // by rating line
};

NameScores ScoreEveryLine(const std::string& nameKey, const RatingTable& table,
                          const RatingKeys& keys, const LineMask* leftOut = nullptr) {
    NameScores scores;
    std::string upper = nameKey;
    CutText(upper, MaxShortText);
    UpperAscii(upper);
    NameQuery query;
    PrepareNameQuery(upper, query);
    std::vector<int16_t> words(table.lines.size());
    int surnames = 0;
    int16_t highest = 0;
    for (size_t i = 0; i < table.lines.size(); ++i) {
        if (leftOut != nullptr && (*leftOut)[i] != 0)
            continue;
        scores.exact |= keys.keys[i] == upper;
        bool surname = false;
        words[i] = ScoreLineByWords(query, keys.keys[i], surname);
        surnames += surname;
        highest = std::max(highest, words[i]);
    }
    scores.byWords = surnames > 0 && highest > 400;
    scores.twoSurnames = surnames == 2;
    for (size_t i = 0; i < table.lines.size(); ++i) {
        if (leftOut != nullptr && (*leftOut)[i] != 0)
            continue;
        int16_t score = words[i];
        if (!scores.byWords)
            score = static_cast<int16_t>(static_cast<uint16_t>(score) +
                                         NameSimilarity(upper, keys.keys[i]));
        scores.ofLine[table.lines[i]] = score;
    }
    return scores;
}

MatchResult Resolve(const std::string& nameKey, const RatingTable& table, const RatingKeys& keys) {
    MatchResult match;
    match.RatingCount = static_cast<int16_t>(table.lines.size());
    match.MaxCandidates = DefaultMaxCandidates;
    ResolveName(match, nameKey, table, keys);
    return match;
}

// The same certainty and candidates, but for the order of equal scores: the
// same scores in the same places, and the same lines wherever a score is not
// shared with a line left out at the end of the list.
::testing::AssertionResult SameDecision(const MatchResult& whole, const MatchResult& narrowed,
                                        const NameScores& scores) {
    if (whole.Certainty != narrowed.Certainty || whole.CandidateCount != narrowed.CandidateCount)
        return ::testing::AssertionFailure()
               << "certainty " << whole.Certainty << " / " << narrowed.Certainty << ", candidates "
               << whole.CandidateCount << " / " << narrowed.CandidateCount;
    const int count = whole.CandidateCount;
    if (count == 0)
        return ::testing::AssertionSuccess();
    auto scoreOf = [&scores](const std::string& line) { return scores.ofLine.at(line); };
    const int16_t last = scoreOf(whole.Candidates[static_cast<size_t>(count)]);
    std::multiset<std::string> wholeAbove;
    std::multiset<std::string> narrowedAbove;
    for (int k = 1; k <= count; ++k) {
        const std::string& a = whole.Candidates[static_cast<size_t>(k)];
        const std::string& b = narrowed.Candidates[static_cast<size_t>(k)];
        if (scoreOf(a) != scoreOf(b))
            return ::testing::AssertionFailure() << "candidate " << k << ": '" << a << "' scores "
                                                 << scoreOf(a) << ", '" << b << "' " << scoreOf(b);
        if (scoreOf(a) > last) {
            wholeAbove.insert(a);
            narrowedAbove.insert(b);
        }
    }
    if (wholeAbove != narrowedAbove)
        return ::testing::AssertionFailure() << "other candidates above the last score";
    return ::testing::AssertionSuccess();
}

struct Lists {
    RatingTable whole;
    RatingKeys wholeKeys;
};

Lists& WholeLists() {
    static Lists* lists = [] {
        auto* made = new Lists;
        // The rating file the main program reads, as it reads it.
        std::string text;
        for (const ListedPlayer& player : ListedPlayers())
            text += ListedName(player) + " " + std::to_string(player.rating) + "\r\n";
        made->whole = ReadRatingBytes(text).table;
        KeyRatings(made->whole, made->wholeKeys, true);
        return made;
    }();
    return *lists;
}

RatingTable NarrowedTable(const RatingTable& whole, const NarrowResult& result) {
    std::vector<size_t> kept = result.kept;
    std::sort(kept.begin(), kept.end());
    RatingTable table;
    for (size_t line : kept)
        table.lines.push_back(whole.lines[line]);
    return table;
}

// How many of names are resolved against narrowed as against the whole
// list; the ways they went, for the test to see that every way was taken.
struct Comparison {
    size_t same = 0;
    size_t exact = 0;
    size_t byWords = 0;
    size_t twoSurnamesDoubtful = 0; // the certainty raised to 5
    size_t bySimilarity = 0;
    size_t tiedAtCut = 0; // candidates cut inside a group of equal scores
    std::vector<std::string> failures;
};

Comparison Compare(const std::vector<std::string>& names, const Lists& lists,
                   const RatingTable& narrowed) {
    RatingKeys narrowedKeys;
    KeyRatings(narrowed, narrowedKeys, true);
    Comparison comparison;
    for (const std::string& name : names) {
        const MatchResult whole = Resolve(name, lists.whole, lists.wholeKeys);
        const MatchResult small = Resolve(name, narrowed, narrowedKeys);
        const NameScores scores = ScoreEveryLine(name, lists.whole, lists.wholeKeys);
        comparison.exact += scores.exact;
        comparison.byWords += !scores.exact && scores.byWords;
        comparison.bySimilarity += !scores.exact && !scores.byWords;
        comparison.twoSurnamesDoubtful +=
            !scores.exact && scores.byWords && scores.twoSurnames && whole.Certainty == 5;
        if (whole.CandidateCount == DefaultMaxCandidates) {
            const int16_t last = scores.ofLine.at(whole.Candidates[DefaultMaxCandidates]);
            size_t atLast = 0;
            for (const auto& [line, score] : scores.ofLine)
                atLast += score == last;
            size_t listedAtLast = 0;
            for (int k = 1; k <= whole.CandidateCount; ++k)
                listedAtLast += scores.ofLine.at(whole.Candidates[static_cast<size_t>(k)]) == last;
            comparison.tiedAtCut += atLast > listedAtLast;
        }
        const ::testing::AssertionResult same = SameDecision(whole, small, scores);
        if (same)
            ++comparison.same;
        else
            comparison.failures.push_back(name + ": " + same.message());
    }
    return comparison;
}

std::string Failures(const Comparison& comparison) {
    std::string text;
    for (size_t f = 0; f < comparison.failures.size() && f < 10; ++f)
        text += comparison.failures[f] + "\n";
    return text;
}

TEST(NarrowPropertyTest, EveryPlayerIsResolvedAsAgainstTheWholeList) {
    Lists& lists = WholeLists();
    ASSERT_GT(lists.whole.lines.size(), 1500u);
    TempFolder games;
    games.Write("games.pgn", Collection(ListedPlayers(), 300, 16));
    NarrowResult result;
    std::string error;
    ASSERT_TRUE(
        NarrowToGames(lists.whole.lines, {}, {games.File("games.pgn")}, 16000, result, error))
        << error;
    EXPECT_EQ(result.gamesRead, 300u);
    EXPECT_EQ(result.namesCut, 0u);
    EXPECT_EQ(result.kept.size(), result.linesWanted);
    EXPECT_LT(result.kept.size(), lists.whole.lines.size() * 6 / 10);

    std::vector<std::string> names;
    size_t gamesRead = 0;
    ASSERT_TRUE(CollectPlayerNames({games.File("games.pgn")}, names, gamesRead, error));
    ASSERT_EQ(names.size(), result.names);
    const Comparison comparison = Compare(names, lists, NarrowedTable(lists.whole, result));
    EXPECT_EQ(comparison.same, names.size()) << Failures(comparison);
    // Every way of deciding a name was met.
    EXPECT_GT(comparison.exact, 20u);
    EXPECT_GT(comparison.byWords, 100u);
    EXPECT_GT(comparison.twoSurnamesDoubtful, 0u);
    EXPECT_GT(comparison.bySimilarity, 100u);
    EXPECT_GT(comparison.tiedAtCut, 0u);
}

// Small blocks and a few threads: the blocks' best lines are merged per name
// as one pass over the whole list would rank them.
TEST(NarrowPropertyTest, SmallBlocksKeepTheSameLines) {
    Lists& lists = WholeLists();
    TempFolder games;
    games.Write("games.pgn", Collection(ListedPlayers(), 250, 41));
    std::vector<std::string> names;
    size_t gamesRead = 0;
    std::string error;
    ASSERT_TRUE(CollectPlayerNames({games.File("games.pgn")}, names, gamesRead, error));
    NarrowResult wide;
    NarrowToNames(lists.whole.lines, names, 16000, NarrowOptions{}, wide);
    for (size_t block : {1u, 37u, 1000u}) {
        NarrowOptions options;
        options.blockLines = block;
        options.workers = 3;
        NarrowResult result;
        NarrowToNames(lists.whole.lines, names, 16000, options, result);
        EXPECT_EQ(result.kept, wide.kept) << block << " lines a block";
    }
    const Comparison comparison = Compare(names, lists, NarrowedTable(lists.whole, wide));
    EXPECT_EQ(comparison.same, names.size()) << Failures(comparison);
}

// Over the limit, every name first keeps its best line; a name that keeps all
// it needs still decides as against the whole list, and only the names
// counted as cut may not.
TEST(NarrowPropertyTest, OverTheLimitTheBestLinesComeFirst) {
    Lists& lists = WholeLists();
    TempFolder games;
    games.Write("games.pgn", Collection(ListedPlayers(), 150, 7));
    std::vector<std::string> names;
    size_t gamesRead = 0;
    std::string error;
    ASSERT_TRUE(CollectPlayerNames({games.File("games.pgn")}, names, gamesRead, error));
    NarrowResult all;
    NarrowToNames(lists.whole.lines, names, 16000, NarrowOptions{}, all);
    ASSERT_EQ(all.namesCut, 0u);

    std::set<size_t> best;
    for (const std::string& name : names) {
        NarrowResult one;
        NarrowToNames(lists.whole.lines, {name}, 16000, NarrowOptions{}, one);
        if (!one.kept.empty())
            best.insert(one.kept.front());
    }
    const size_t limit = best.size() + 40;
    ASSERT_LT(limit, all.kept.size());
    NarrowResult cut;
    NarrowToNames(lists.whole.lines, names, limit, NarrowOptions{}, cut);
    EXPECT_EQ(cut.kept.size(), limit);
    EXPECT_EQ(cut.linesWanted, all.kept.size());
    EXPECT_EQ(std::set<size_t>(cut.kept.begin(), cut.kept.end()).size(), limit);
    EXPECT_EQ(std::set<size_t>(cut.kept.begin(), cut.kept.begin() + static_cast<long>(best.size())),
              best);
    EXPECT_GT(cut.namesCut, 0u);
    const Comparison comparison = Compare(names, lists, NarrowedTable(lists.whole, cut));
    EXPECT_GE(comparison.same + cut.namesCut, names.size());
    EXPECT_LT(comparison.same, names.size());

    NarrowResult none;
    NarrowToNames(lists.whole.lines, names, 0, NarrowOptions{}, none);
    EXPECT_TRUE(none.kept.empty());
    size_t withCandidates = 0;
    for (const std::string& name : names)
        withCandidates += Resolve(name, lists.whole, lists.wholeKeys).CandidateCount > 0;
    EXPECT_EQ(none.namesCut, withCandidates);
}

// The same players with identities: FIDE IDs, the two federations of the
// slice and birth years from 1880 on, so that games from 1900 to 2025 leave
// out ever more of them.
Lists& WholeIdentityLists() {
    static Lists* lists = [] {
        auto* made = new Lists;
        made->whole = WholeLists().whole;
        Random rng{77};
        for (size_t i = 0; i < made->whole.lines.size(); ++i) {
            PlayerIdentity identity;
            identity.fideId = 100000 + i;
            identity.federation = i % 3 == 0 ? "AUS" : "NOR";
            identity.birthYear = Below(rng, 10) == 0 ? 0 : 1880 + Below(rng, 140);
            made->whole.identities.push_back(identity);
        }
        IndexIdentities(made->whole);
        KeyRatings(made->whole, made->wholeKeys, true);
        return made;
    }();
    return *lists;
}

// Games of random years between the written forms, some names with their
// federation after them, some players named by FIDE ID: their own line's, or
// a namesake's, or anyone's.
std::string IdentityCollection(const std::vector<ListedPlayer>& players, const RatingTable& whole,
                               int games, uint64_t seed) {
    Random rng{seed};
    std::string text;
    for (int g = 0; g < games; ++g) {
        const int year = 1900 + Below(rng, 126);
        text += "[Event \"Open\"]\r\n[Date \"" + std::to_string(year) + ".05.01\"]\r\n";
        for (const char* side : {"White", "Black"}) {
            std::string name = WrittenForm(players, rng);
            name.resize(std::min<size_t>(name.size(), 36));
            const int kind = Below(rng, 10);
            if (kind == 0)
                name += " NOR";
            else if (kind == 1)
                name += " AUS";
            else if (kind == 2)
                name += " SWE";
            text += std::string("[") + side + " \"" + name + "\"]\r\n";
            if (Below(rng, 5) == 0) {
                const size_t line =
                    static_cast<size_t>(Below(rng, static_cast<int>(whole.lines.size())));
                text += std::string("[") + side + "FideId \"" +
                        std::to_string(whole.identities[line].fideId) + "\"]\r\n";
            }
        }
        text += "[Result \"1-0\"]\r\n\r\n1. e4 e5 2. Nf3 Nc6 1-0\r\n\r\n";
    }
    return text;
}

// What the program makes of one player with identities: the candidates and
// certainty of the name (its federation left out) over the lines old enough
// for the game's year (match, with the scores of the lines it was chosen
// from); and in told the federation left out and, for a game that names the
// player by FIDE ID, the lines spelled apart from the ID's.
struct IdentityDecision {
    MatchResult match;
    NameScores scores;
    std::string told;
};

IdentityDecision DecideWithIdentities(const GamePlayer& player, const RatingTable& table,
                                      const RatingKeys& keys, IdentityState& state) {
    IdentityDecision decision;
    IdentityGuard guard;
    const std::string key = GuardedNameKey(table, keys, player.name, guard);
    MatchResult& match = decision.match;
    match.RatingCount = static_cast<int16_t>(table.lines.size());
    match.MaxCandidates = DefaultMaxCandidates;
    ResolveName(match, key, table, keys);
    bool young = false;
    for (int k = 1; k <= match.CandidateCount; ++k)
        young |=
            BornTooLate(IdentityOfLine(table, match.Lines[static_cast<size_t>(k)]), player.year);
    LineMask leftOut;
    if (young)
        MarkBornTooLate(table.identities, table.lines.size(), player.year, leftOut);
    decision.scores = ScoreEveryLine(key, table, keys, young ? &leftOut : nullptr);
    ResolveNameGuarded(state, match, key, table, keys, nullptr, player.year);
    decision.told = "federation " + guard.federation;
    const int idLine = player.fideId != 0 ? FindLineByFideId(table, player.fideId) : 0;
    if (idLine > 0) {
        decision.told += "; ID [" + table.lines[static_cast<size_t>(idLine) - 1] + "], spelled";
        for (int line : LinesSpelledApart(table, keys, player.name, idLine, player.year, 19))
            decision.told += " [" + table.lines[static_cast<size_t>(line) - 1] + "]";
    }
    return decision;
}

TEST(NarrowPropertyTest, PlayersOfEveryYearAreDecidedAsAgainstTheWholeListWithIdentities) {
    Lists& lists = WholeIdentityLists();
    TempFolder games;
    games.Write("games.pgn", IdentityCollection(ListedPlayers(), lists.whole, 400, 23));
    std::vector<GamePlayer> players;
    size_t gamesRead = 0;
    std::string error;
    ASSERT_TRUE(CollectGamePlayers({games.File("games.pgn")}, players, gamesRead, error)) << error;
    EXPECT_EQ(gamesRead, 400u);
    std::vector<uint64_t> lineIds;
    for (const PlayerIdentity& identity : lists.whole.identities)
        lineIds.push_back(identity.fideId);
    NarrowResult result;
    ASSERT_TRUE(NarrowToGames(lists.whole.lines, lineIds, {games.File("games.pgn")}, 16000, result,
                              error, {}, lists.whole.identities))
        << error;
    EXPECT_EQ(result.namesCut, 0u);
    EXPECT_LT(result.kept.size(), lists.whole.lines.size() * 9 / 10);

    std::vector<size_t> kept = result.kept;
    std::sort(kept.begin(), kept.end());
    RatingTable narrowed;
    for (size_t line : kept) {
        narrowed.lines.push_back(lists.whole.lines[line]);
        narrowed.identities.push_back(lists.whole.identities[line]);
    }
    IndexIdentities(narrowed);
    RatingKeys narrowedKeys;
    KeyRatings(narrowed, narrowedKeys, true);
    IdentityState wholeState;
    IdentityState narrowedState;
    size_t same = 0;
    size_t federations = 0;
    size_t spelledApart = 0;
    std::string failures;
    for (const GamePlayer& player : players) {
        const IdentityDecision whole =
            DecideWithIdentities(player, lists.whole, lists.wholeKeys, wholeState);
        const IdentityDecision small =
            DecideWithIdentities(player, narrowed, narrowedKeys, narrowedState);
        federations += whole.told.rfind("federation ;", 0) != 0 && whole.told != "federation ";
        spelledApart += whole.told.find("spelled [") != std::string::npos;
        const ::testing::AssertionResult decided =
            SameDecision(whole.match, small.match, whole.scores);
        if (decided && whole.told == small.told)
            ++same;
        else if (failures.size() < 3000)
            failures += player.name + " (" + std::to_string(player.year) +
                        "): " + decided.message() + "\n  " + whole.told + "\n  " + small.told +
                        "\n";
    }
    EXPECT_EQ(same, players.size()) << failures;
    EXPECT_GT(federations, 20u);
    EXPECT_GT(spelledApart, 0u);
    EXPECT_GT(wholeState.guarded.size(), 10u);
}

} // namespace
