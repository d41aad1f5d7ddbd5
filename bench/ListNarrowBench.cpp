// ListNarrowBench: the narrowing of cadmelon-list alone, on a rating file and
// a collection made by bench/gen/MakeInputs (see bench/run-list-narrow.sh).
//
//   ListNarrowBench RATINGS GAMES [--limit N] [--workers N] [--block N] [--plain]
//                   [--identities]
//
// Reads the rating lines of RATINGS (one "Name Rating" line each, as the
// generator writes them), narrows them to the players of GAMES and prints the
// time of each phase and what was kept, with a digest of the kept lines (the
// same with --plain, which scores every line instead of passing over the
// groups of lines that cannot reach a name's kept lines). With --identities
// every line gets a FIDE ID, one of a few federations and a birth year from
// 1920 to 2019, and the names are narrowed as for a file with identities: the
// games' years leave out the players too young for them. Peak memory is measured from outside
// (/usr/bin/time -v), so nothing else is held than the program itself holds.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "MiscUnit/TextFile.h"
#include "list/Narrow.h"
#include "matching/MatchMemo.h"
#include "ratings/NameKey.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    LineReader reader;
    if (!OpenLineReader(reader, path))
        return false;
    std::string line;
    while (ReadTextLine(reader, line, 65534))
        if (!line.empty())
            lines.push_back(line);
    CloseLineReader(reader);
    return true;
}

bool ParseSize(const char* text, size_t& value) {
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0')
        return false;
    value = static_cast<size_t>(parsed);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    size_t limit = 16000;
    size_t workers = 0;
    NarrowOptions options;
    bool identities = false;
    for (int a = 1; a < argc; ++a) {
        const std::string_view arg = argv[a];
        const bool hasValue = a + 1 < argc;
        if (arg == "--limit" && hasValue && ParseSize(argv[a + 1], limit)) {
            ++a;
        } else if (arg == "--workers" && hasValue && ParseSize(argv[a + 1], workers)) {
            ++a;
        } else if (arg == "--block" && hasValue && ParseSize(argv[a + 1], options.blockLines)) {
            ++a;
        } else if (arg == "--plain") {
            options.groupBounds = false;
        } else if (arg == "--identities") {
            identities = true;
        } else if (!arg.starts_with("--")) {
            paths.emplace_back(arg);
        } else {
            paths.clear();
            break;
        }
    }
    if (paths.size() != 2) {
        std::fprintf(stderr, "usage: ListNarrowBench RATINGS GAMES [--limit N] [--workers N] "
                             "[--block N] [--plain] [--identities]\n");
        return 2;
    }
    options.workers = static_cast<int>(workers);

    Clock::time_point start = Clock::now();
    std::vector<std::string> lines;
    if (!ReadLines(paths[0], lines)) {
        std::fprintf(stderr, "ListNarrowBench: cannot read %s\n", paths[0].c_str());
        return 1;
    }
    const double readSeconds = SecondsSince(start);

    start = Clock::now();
    std::vector<GamePlayer> players;
    size_t games = 0;
    std::string error;
    if (!CollectGamePlayers({paths[1]}, players, games, error)) {
        std::fprintf(stderr, "ListNarrowBench: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> names;
    if (!identities) {
        std::unordered_set<std::string> seen;
        for (const GamePlayer& player : players)
            if (seen.insert(PlayerNameKey(player.name)).second)
                names.push_back(PlayerNameKey(player.name));
    }
    const double gamesSeconds = SecondsSince(start);

    start = Clock::now();
    NarrowResult result;
    if (identities) {
        const char* federations[] = {"NOR", "AUS", "GER", "ESP", "IND", "USA"};
        std::vector<PlayerIdentity> made(lines.size());
        for (size_t i = 0; i < made.size(); ++i) {
            made[i].fideId = i + 1;
            made[i].federation = federations[i % 6];
            made[i].birthYear = 1920 + static_cast<int>(i * 7919 % 100);
        }
        NarrowToPlayers(lines, made, players, limit, options, result);
    } else {
        NarrowToNames(lines, names, limit, options, result);
    }
    const double narrowSeconds = SecondsSince(start);

    std::printf("%zu rating lines, %zu games, %zu names, %d processors\n", lines.size(), games,
                result.names, options.workers > 0 ? options.workers : AvailableProcessors());
    std::printf("read lines %.3f s, games %.3f s, narrowing %.3f s\n", readSeconds, gamesSeconds,
                narrowSeconds);
    // FNV-1a over the kept lines in the order kept.
    uint64_t digest = 0xCBF29CE484222325u;
    for (size_t line : result.kept)
        digest = (digest ^ line) * 0x100000001B3u;
    std::printf("kept %zu of %zu lines wanted, %zu names cut, digest %016llx\n", result.kept.size(),
                result.linesWanted, result.namesCut, static_cast<unsigned long long>(digest));
    return 0;
}
