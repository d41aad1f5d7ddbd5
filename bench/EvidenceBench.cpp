// How often the resolution takes the right player, takes a wrong one, or
// asks, over games whose players are known: a rating file with identities
// and a table of games (name, Elo, year, the true line's name, with its
// rating where one text is several players, or "-" for a player not in the
// list; the source's style), as bench/evidence/make-evidence-data.py (TWIC,
// broadcasts and books of today) and make-historical-data.py (collections of
// 1547 to 2020 against a list of today) make them. A player is taken when he
// gets a rating or another name. Every menu is answered with Enter; a
// needless menu is one that offers only players of other surnames, none of
// whom the game speaks for. Run by hand, against the file with identities
// and against the same file without them (the identity comments and the
// month line taken out), for the figures side by side:
//   build/bench/EvidenceBench ratings.txt games.tsv
// EVIDENCE_VERBOSE=1 lists the asked and the wrong, =menus every menu too.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "matching/NameMatch.h"
#include "pgn/GameTags.h"
#include "ratings/LearnFile.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"
#include "resolve/Evidence.h"
#include "resolve/GamePlayers.h"
#include "settings/RunRec.h"

namespace {

// Right: the true line, or an outsider's name left as written; left: a
// listed player's name left as written, unrated, without a question.
struct Tally {
    int right = 0, wrong = 0, left = 0, asked = 0, needless = 0;
};

Console QuietConsole(std::istream& in, std::ostream& out) {
    Console con;
    con.in = &in;
    con.out = &out;
    con.tickCount = [] { return 0u; };
    con.exitHook = [](int code) { throw code; };
    return con;
}

std::string SurnameStart(const std::string& name) {
    std::string start;
    for (char c : name.substr(0, name.find_first_of(", ")))
        if (std::isalpha(static_cast<unsigned char>(c)) && start.size() < AskingSurnameLetters)
            start += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return start;
}

// True when the first menu of text offers only players whose surnames start
// otherwise than the game's and for whom nothing of the game speaks (a
// fitting birth year, a rating that fits the game's Elo).
bool MenuWasNeedless(const RatingTable& table, const std::string& text, const GameEvidence& game) {
    size_t at = text.find("REJECT");
    at = at == std::string::npos ? at : text.find('\n', at);
    const std::string written = SurnameStart(game.name);
    while (at != std::string::npos && at + 1 < text.size()) {
        const size_t end = std::min(text.find('\n', at + 1), text.size());
        const std::string row = text.substr(at + 1, end - at - 1);
        const size_t digits = row.find_first_not_of(' ');
        if (digits == std::string::npos || !std::isdigit(static_cast<unsigned char>(row[digits])))
            break;
        const std::string rest = row.substr(row.find(' ', digits) + 1);
        if (SurnameStart(rest) == written)
            return false;
        for (size_t i = 0; i < table.lines.size(); ++i) {
            const std::string& line = table.lines[i];
            if (rest.compare(0, line.size(), line) == 0 &&
                (rest.size() == line.size() || rest[line.size()] == ' ') &&
                (HasFittingBirthYear(table, static_cast<int>(i) + 1, game.year) ||
                 RatingFitsElo(table, static_cast<int>(i) + 1, game)))
                return false;
        }
        at = end;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: EvidenceBench ratings.txt games.tsv\n";
        return 2;
    }
    std::istringstream none;
    std::ostringstream quiet;
    Console reading = QuietConsole(none, quiet);
    LineReader file;
    if (!OpenLineReader(file, argv[1]))
        return 1;
    RatingReaderState state;
    RatingTable table;
    ReadRatingFile(reading, file, state, table);
    CloseLineReader(file);
    RatingKeys keys;
    BuildRatingKeys(reading, table, keys);
    PrepareKeyLanes(keys);
    MatchResult match;
    match.RatingCount = static_cast<int16_t>(table.lines.size());
    match.MaxCandidates = DefaultMaxCandidates;
    RunRec rec;
    SetDefaults(rec);
    rec.RunCount = 20;

    // By style, then listed players and outsiders.
    std::map<std::string, std::pair<Tally, Tally>> tallies;
    const bool verbose = std::getenv("EVIDENCE_VERBOSE") != nullptr;
    std::ifstream games(argv[2]);
    std::string row;
    while (std::getline(games, row)) {
        std::istringstream fields(row);
        std::string name, elo, year, truth, style;
        std::getline(fields, name, '\t');
        std::getline(fields, elo, '\t');
        std::getline(fields, year, '\t');
        std::getline(fields, truth, '\t');
        std::getline(fields, style, '\t');
        LearnLists learn; // each game on its own: nothing learned carries over
        uint32_t lastMenu = 0;
        ResolveContext ctx{table, keys, match, learn, nullptr, lastMenu};
        GameIdentityTags tags;
        tags.whiteElo = std::stoi(elo);
        tags.year = std::stoi(year);
        tags.blackFideId = 1; // an ID the list lacks: Black is never asked about
        // As the run does: the game's tags count only against a file with
        // identities.
        ctx.identity = HasIdentities(table) ? &tags : nullptr;
        std::istringstream answers(std::string(4, '\n'));
        std::ostringstream shown;
        Console con = QuietConsole(answers, shown);
        std::string white = name, black = "Zzyzx, Qwerty", whiteElo = "    ", blackElo = "    ";
        ResolveGamePlayers(con, ctx, rec, 1, rec.ConsiderLevel, rec.AutoSelect, white, black,
                           whiteElo, blackElo, "Site", year, 1);
        Tally& tally = truth == "-" ? tallies[style].second : tallies[style].first;
        // White's menu only: without identities Black is asked about too.
        const std::string text = shown.str();
        const size_t reject = text.find("REJECT");
        const bool asked =
            reject != std::string::npos && reject < text.find("\n     " + black + " ");
        // The truth may name the true line's rating after its name, for a
        // list where one text is several players.
        std::string truthName = truth, truthRating;
        if (truth.size() > 5 && truth[truth.size() - 5] == ' ' &&
            truth.find_first_not_of("0123456789", truth.size() - 4) == std::string::npos) {
            truthName = truth.substr(0, truth.size() - 5);
            truthRating = truth.substr(truth.size() - 4);
        }
        const bool rated = whiteElo.find_first_not_of(' ') != std::string::npos;
        const bool taken = rated || white != name;
        const bool right = truth == "-" ? !taken
                                        : white == truthName && (!rated || truthRating.empty() ||
                                                                 whiteElo == truthRating);
        GameEvidence evidence;
        evidence.name = name;
        evidence.elo = tags.whiteElo;
        evidence.year = tags.year;
        if (asked && MenuWasNeedless(table, text, evidence))
            ++tally.needless;
        if (asked)
            ++tally.asked;
        else if (right)
            ++tally.right;
        else if (!taken)
            ++tally.left;
        else
            ++tally.wrong;
        if (verbose && std::string(std::getenv("EVIDENCE_VERBOSE")) == "menus")
            std::cerr << text;
        if (verbose && (asked || !right))
            std::cerr << (asked    ? "asked "
                          : !taken ? "left "
                                   : "wrong ")
                      << name << " -> " << white << " " << whiteElo << " (" << truth << ", Elo "
                      << elo << ", " << year << ")\n";
    }
    for (const auto& [style, both] : tallies)
        for (const Tally* tally : {&both.first, &both.second})
            std::cout << style << (tally == &both.first ? " listed:    " : " outsiders: ")
                      << "right " << tally->right << "  wrong " << tally->wrong << "  left "
                      << tally->left << "  asked " << tally->asked << "  needless "
                      << tally->needless << "\n";
    return 0;
}
