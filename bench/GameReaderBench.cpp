// The game reader on the largest file it keeps: 4000 games of close to 7000
// characters each (about 28 MB), against a plain read of the same bytes; and
// the writer on the same games.
//
// The file is made once, in a temporary folder, in the usual export form:
// CR LF line ends, lines of up to 78 characters without trailing blanks, and
// move numbers written "1. Nf3", so that every move has a period space removed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "pgn/GameReader.h"
#include "pgn/OutputFiles.h"
#include "settings/RunRec.h"

namespace {

constexpr size_t PlainReadChunk = 1 << 16;
constexpr size_t MoveLineLength = 78;
constexpr size_t TerminatorRoom = 20;

struct BenchFiles {
    std::string folder;
    std::string games;
    std::string output;
    size_t bytes = 0;

    BenchFiles() {
        char pattern[] = "/tmp/cadmelon-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        folder = pattern;
        games = folder + "/Games.pgn";
        output = folder + "/Out.pgn";
        std::string text = MakeGames();
        bytes = text.size();
        std::FILE* file = std::fopen(games.c_str(), "wb");
        if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size())
            std::abort();
        std::fclose(file);
    }
    ~BenchFiles() {
        std::remove(games.c_str());
        std::remove(output.c_str());
        rmdir(folder.c_str());
    }

    // A game whose text as read (CRs included) stays just under the limit.
    static std::string MakeGame(int number) {
        std::string game = "[Event \"Bench Open\"]\r\n[Site \"Somewhere\"]\r\n"
                           "[Date \"2024.05.12\"]\r\n[Round \"" +
                           std::to_string(number % 9 + 1) + "\"]\r\n[White \"Player, " +
                           std::to_string(number) + "\"]\r\n[Black \"Opponent, " +
                           std::to_string(number + 1) + "\"]\r\n[Result \"1-0\"]\r\n\r\n";
        size_t asRead = game.size();
        std::string line;
        for (int move = 1; asRead + MoveLineLength + TerminatorRoom < MaxGameText; ++move) {
            std::string pair = std::to_string(move) + ". Nf3 Nf6";
            if (line.size() + pair.size() + 1 > MoveLineLength) {
                game += line + "\r\n";
                asRead += line.size() + 1;
                line.clear();
            }
            line += line.empty() ? pair : " " + pair;
        }
        return game + line + " 1-0\r\n\r\n";
    }

    static std::string MakeGames() {
        std::string text;
        for (int i = 0; i < MaxGames; ++i)
            text += MakeGame(i);
        return text;
    }
};

BenchFiles& Files() {
    static BenchFiles files;
    return files;
}

Console QuietConsole(std::istringstream& in, std::ostringstream& out) {
    Console con;
    con.in = &in;
    con.out = &out;
    return con;
}

void PlainRead(benchmark::State& state) {
    BenchFiles& files = Files();
    std::vector<char> chunk(PlainReadChunk);
    for (auto _ : state) {
        std::FILE* file = std::fopen(files.games.c_str(), "rb");
        size_t total = 0;
        size_t got;
        while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0)
            total += got;
        std::fclose(file);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.bytes));
}

void LineRead(benchmark::State& state) {
    BenchFiles& files = Files();
    std::string line;
    for (auto _ : state) {
        LineReader reader;
        OpenLineReader(reader, files.games);
        size_t lines = 0;
        while (ReadTextLine(reader, line, MaxGameLine))
            ++lines;
        CloseLineReader(reader);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.bytes));
}

void ReadGames(benchmark::State& state) {
    BenchFiles& files = Files();
    std::istringstream in;
    std::ostringstream out;
    Console con = QuietConsole(in, out);
    for (auto _ : state) {
        // A full table is announced and waits for Enter, even when the file
        // holds no game beyond it.
        in.clear();
        in.str("\n");
        GameTable table;
        std::string message;
        ReadGameFile(con, files.games, table, message);
        if (table.games.size() != static_cast<size_t>(MaxGames)) {
            state.SkipWithError("the bench file did not read as 4000 clean games");
            break;
        }
        benchmark::DoNotOptimize(table.games.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.bytes));
}

void WriteGames(benchmark::State& state) {
    BenchFiles& files = Files();
    std::istringstream in("\n");
    std::ostringstream out;
    Console con = QuietConsole(in, out);
    GameTable table;
    std::string message;
    ReadGameFile(con, files.games, table, message);
    RunRec rec;
    rec.Process = ProcessNormalize;
    rec.NormalizedOutFile = files.output;
    for (auto _ : state) {
        std::remove(files.output.c_str());
        WriteOutputFiles(con, rec, table);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.bytes));
}

} // namespace

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(LineRead)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadGames)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteGames)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
