// The README's way through a collection larger than one run reads: split it
// with cadmelon-split into files of 4000 games, run them one after another in
// the same folder, join the outputs. The joined output is the collection
// with only the players' tag lines and their ratings changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "FileBytes.h"
#include "RunProgram.h"
#include "TextChecks.h"
#include "pgn/GameReader.h"

namespace {

constexpr int CollectionGames = 9000;
constexpr int GamesPerFile = 4000;

// Players of the sample rating list, written as the list writes them.
const char* const ListedPlayers[] = {
    "Aldana, Marco",   "Brannigan, Sean",  "Dvorak, Pavel",   "Fontaine, Claire",
    "Gallardo, Ines",  "Haraldsen, Nils",  "Ivanova, Daria",  "Jablonski, Tomasz",
    "Kowalczyk, Anna", "Lindqvist, Oskar", "Moreau, Julien",  "Novak, Petra",
    "Okafor, Emeka",   "Petrescu, Ion",    "Quintero, Lucia",
};
constexpr int ListedCount = sizeof ListedPlayers / sizeof ListedPlayers[0];

// The name that the list writes "Castellano, Rosa": asked about once, in the
// first game of the first file, and met again in the first game of the
// others.
const char* const Misspelt = "Castelano, Rosa";

bool OpensAFile(int game) {
    return game % GamesPerFile == 1;
}

// LF line ends; tag values and comments with periods and runs of blanks,
// and in every hundredth game a comment whose lines end in result tokens.
std::string MakeCollection() {
    std::string pgn;
    for (int game = 1; game <= CollectionGames; ++game) {
        std::string white = OpensAFile(game) ? Misspelt : ListedPlayers[game % ListedCount];
        std::string black = ListedPlayers[(game + 7) % ListedCount];
        pgn += "[Event \"Big Open, k.o.  final\"]\n[Site \"St. Petersburg\"]\n";
        pgn += "[Date \"2024.05.01\"]\n[Round \"" + std::to_string(game) + "\"]\n";
        pgn += "[White \"" + white + "\"]\n[Black \"" + black + "\"]\n[Result \"1-0\"]\n\n";
        pgn += "1. e4 e5 2. Nf3 { Inaccuracy. Qa5+ was best. }";
        if (game % 100 == 0)
            pgn += " {Tal led by 1 1/2\nand the score stood 1-0\nor 0-1\n}";
        pgn += " Nc6 3. Bb5 a6 1-0\n\n";
    }
    return pgn;
}

// The collection as the runs write it: CR LF line ends, an empty line before
// each game, and each game's names and ratings as the rating list gives them.
std::string ExpectedOutput(const std::string& collection) {
    std::string out = "\r\n";
    for (size_t at = 0; at < collection.size();) {
        size_t lineEnd = collection.find('\n', at);
        std::string line = collection.substr(at, lineEnd - at);
        at = lineEnd + 1;
        if (line == "[White \"" + std::string(Misspelt) + "\"]")
            line = "[White \"Castellano, Rosa\"]";
        out += line + "\r\n";
        if (line == "[Result \"1-0\"]")
            out += "@ELO\r\n";
        if (line.empty() && at == collection.size())
            out.resize(out.size() - 2); // the file's last empty line
    }
    return out;
}

// The answers the README gives for run n: the input and output files at the
// settings menu (each name confirmed in the file name editor), Enter to
// start, Enter at the notice that a full file of 4000 games draws (the
// program shows it whenever its table is full, also when nothing is left
// over), GN at the go prompt (go, with no pause every 13 games), and Enter
// at the end. The first run is also asked about the misspelt name and takes
// candidate 1.
std::string Answers(int n, int games, bool askedAboutTheName) {
    std::string number = std::to_string(n);
    std::string answers = "7 " + number + ".pgn\n\na out" + number + ".pgn\n\n\n";
    if (games == GamesPerFile)
        answers += "\n";
    answers += "gn\n";
    if (askedAboutTheName)
        answers += "1\n";
    return answers + "\n";
}

} // namespace

TEST(LargeCollection, SplitRunOneAfterAnotherAndJoinedAsTheReadmeSays) {
    TempFolder folder;
    std::filesystem::copy_file(std::string(CADMELON_SAMPLE) + "/RateAll.txt",
                               folder.File("RateAll.txt"));
    const std::string collection = MakeCollection();
    folder.Write("big.pgn", collection);

    // cadmelon-split big.pgn
    CommandOutcome split = RunCommand({CADMELON_SPLIT_BINARY, "big.pgn"}, folder.path);
    ASSERT_EQ(split.exitCode, 0) << split.err;
    EXPECT_EQ(split.out, "1.pgn\n2.pgn\n3.pgn\n");
    // The files are the collection's bytes, cut after a game's line end.
    EXPECT_EQ(folder.Read("1.pgn") + folder.Read("2.pgn") + folder.Read("3.pgn"), collection);
    const int expectedGames[] = {4000, 4000, 1000};
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(Occurrences(folder.Read(std::to_string(n) + ".pgn"), "[Event "),
                  static_cast<size_t>(expectedGames[n - 1]))
            << n << ".pgn";
    EXPECT_FALSE(folder.Exists("4.pgn"));

    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("run " + std::to_string(n));
        const int games = expectedGames[n - 1];
        RunOutcome run = RunCadmelon(folder, Answers(n, games, n == 1), 300);
        EXPECT_EQ(run.exitCode, 0);
        const std::string& shown = run.transcript;
        EXPECT_NE(shown.find("\n " + std::to_string(games) + " games read\n"), std::string::npos);
        EXPECT_EQ(Occurrences(shown, "Games in file exceed 4000. Balance ignored."),
                  games == GamesPerFile ? 1u : 0u);
        // Only the first run asks; the others find its decision in the learning file.
        EXPECT_EQ(Occurrences(shown, "REJECT"), n == 1 ? 1u : 0u);
        std::string written = std::to_string(games) + " games written to out";
        written += std::to_string(n) + ".pgn\n";
        EXPECT_NE(shown.find(written), std::string::npos) << written;
        EXPECT_NE(shown.find(" Done. Press enter... "), std::string::npos);
    }
    EXPECT_NE(folder.Read("RateAll.lrn").find("[Castelano Rosa] [Castellano, Rosa 2601]\r\n"),
              std::string::npos);

    // cat out1.pgn out2.pgn out3.pgn > big-out.pgn
    CommandOutcome join =
        RunCommand({"sh", "-c", "cat out1.pgn out2.pgn out3.pgn > big-out.pgn"}, folder.path);
    ASSERT_EQ(join.exitCode, 0) << join.err;
    const std::string joined = folder.Read("big-out.pgn");
    EXPECT_EQ(Occurrences(joined, "[White "), static_cast<size_t>(CollectionGames));
    EXPECT_EQ(Occurrences(joined, "[WhiteElo "), static_cast<size_t>(CollectionGames));
    EXPECT_EQ(Occurrences(joined, "[BlackElo "), static_cast<size_t>(CollectionGames));
    EXPECT_EQ(Occurrences(joined, "[White \"Castellano, Rosa\"]\r\n"), 3u);
    EXPECT_EQ(Occurrences(joined, Misspelt), 0u);
    // Every game once, in the order of the whole collection, as it stood but
    // for the names corrected and the ratings added after the Result line.
    std::string expected = ExpectedOutput(collection);
    std::string ratings;
    size_t from = 0;
    for (size_t at = joined.find("[Result \"1-0\"]\r\n"); at != std::string::npos;
         at = joined.find("[Result \"1-0\"]\r\n", at + 1)) {
        const size_t elo = at + std::string("[Result \"1-0\"]\r\n").size();
        const size_t eloEnd = joined.find("\r\n\r\n", elo);
        ASSERT_NE(eloEnd, std::string::npos);
        const size_t marker = expected.find("@ELO\r\n", from);
        ASSERT_NE(marker, std::string::npos);
        const std::string lines = joined.substr(elo, eloEnd - elo);
        ASSERT_NE(lines.find("[WhiteElo \""), std::string::npos) << lines;
        expected.replace(marker, 4, lines);
        from = marker + lines.size();
    }
    EXPECT_TRUE(joined == expected) << "the joined output differs from the collection";
}

namespace {

constexpr size_t MiB = 1 << 20;

// Appends count copies of piece to file.
void WriteRepeated(std::ofstream& file, const std::string& piece, size_t count) {
    for (size_t n = 0; n < count; ++n)
        file.write(piece.data(), static_cast<std::streamsize>(piece.size()));
}

// A collection of some 40 MiB, nearly all of it its 4000th game: a
// comment of many lines, a line of 20 MiB (longer than any buffer) with result
// tokens inside, and a line of 16 MiB whose last word is a result token, which
// ends no game, as only the first 65534 characters of a line count. Returns
// the size of the games 1 to 4000, which is where the first file ends.
size_t WriteHugeCollection(const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    const std::string game = "[White \"A\"]\r\n[Black \"B\"]\r\n\r\n1. e4 e5 1-0\r\n\r\n";
    WriteRepeated(file, game, MaxGames - 1);
    file << "[White \"Long\"]\r\n[Black \"Game\"]\r\n\r\n1. e4 {";
    WriteRepeated(file, "a comment 1-0\n", 4 * MiB / 14);
    WriteRepeated(file, "1-0 1/2 0-1 ", 20 * MiB / 12);
    file << "\r\n} e5 ";
    WriteRepeated(file, "2. Nf3 Nc6 ", 16 * MiB / 11);
    file << "1-0\r\n3. Bb5 a6 0-1\r\n";
    const size_t firstFile = static_cast<size_t>(file.tellp());
    WriteRepeated(file, game, 5);
    file << "\r\n\n\r\n";
    return firstFile;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif

// The collection is read a block at a time: the memory the split takes does
// not grow with the collection, nor with a game, nor with a line. (Under
// AddressSanitizer, which reserves more address space than any such limit,
// the split runs without the limit.)
TEST(LargeCollection, SplitInMemorySmallerThanTheCollectionOrOneOfItsGames) {
    TempFolder folder;
    const size_t firstFile = WriteHugeCollection(folder.File("big.pgn"));
    ASSERT_GT(std::filesystem::file_size(folder.File("big.pgn")), 40 * MiB);
    // 32 MiB of address space: the program, its libraries and its buffers.
    const std::string limit = UnderAddressSanitizer ? "" : "ulimit -v 32768 && ";
    CommandOutcome split =
        RunCommand({"sh", "-c", limit + "exec \"$0\" big.pgn", CADMELON_SPLIT_BINARY}, folder.path);
    ASSERT_EQ(split.exitCode, 0) << split.err;
    EXPECT_EQ(split.err, "");
    EXPECT_EQ(split.out, "1.pgn\n2.pgn\n");
    EXPECT_EQ(std::filesystem::file_size(folder.File("1.pgn")), firstFile);
    CommandOutcome joined =
        RunCommand({"sh", "-c", "cat 1.pgn 2.pgn | cmp - big.pgn"}, folder.path);
    EXPECT_EQ(joined.exitCode, 0) << joined.out << joined.err;
}

// The README's first command builds every program that its recipes call.
TEST(LargeCollection, ReadmeSetUpBuildsTheSplitToolItsRecipeCalls) {
    const std::string readme = FileBytes(std::string(CADMELON_SOURCE_DIR) + "/README.md");
    const size_t command = readme.find("\n    ");
    ASSERT_NE(command, std::string::npos);
    const std::string first =
        readme.substr(command + 1, readme.find('\n', command + 1) - command - 1);
    EXPECT_NE(first.find("cmake --build"), std::string::npos) << first;
    for (const char* program : {" cadmelon ", " cadmelon-list ", " cadmelon-split "})
        EXPECT_NE(first.find(program), std::string::npos) << program << " in " << first;
    EXPECT_NE(readme.find("\n    cadmelon-split big.pgn"), std::string::npos);
}
