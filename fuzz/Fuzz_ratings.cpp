// The rating file reader, the name keys and the matcher on any rating file.
// On small lists the matcher's result is compared with the literal rendering
// of the rules that the matcher's tests use.
#include "../tests/matching/NameMatchReference.h"
#include "FuzzConsole.h"
#include "MiscUnit/TextFile.h"
#include "matching/NameMatch.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

namespace {

// The literal rendering scores every line for every name; beyond this many
// lines it would slow the fuzzer down more than it finds.
constexpr size_t MaxComparedLines = 300;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = WriteFuzzFile("RateAll.txt", data, size);
    FuzzConsole fc(std::string(64, '\n'));
    try {
        LineReader reader;
        if (!OpenLineReader(reader, path))
            return 0;
        RatingReaderState state;
        RatingTable table;
        ReadRatingFile(fc.con, reader, state, table);
        CloseLineReader(reader);
        if (table.lines.size() > static_cast<size_t>(MaxRatingLines))
            __builtin_trap();
        RatingKeys keys;
        BuildRatingKeys(fc.con, table, keys);
        PrepareKeyLanes(keys);
        MatchResult match;
        match.RatingCount = static_cast<int16_t>(table.lines.size());
        match.MaxCandidates = DefaultMaxCandidates;
        // Names taken from the file itself, and a few fixed ones.
        std::string bytes(reinterpret_cast<const char*>(data), size);
        std::string names[] = {bytes.substr(0, 40), bytes.substr(size / 2, 30), "Smith, John",
                               "Kasparov",          "van der Wiel, J",          ""};
        for (std::string name : names) {
            NameKey(name);
            ResolveName(match, name, table, keys);
            if (match.Certainty < 0 || match.Certainty > 10)
                __builtin_trap();
            if (match.CandidateCount < 0 || match.CandidateCount > match.MaxCandidates)
                __builtin_trap();
            if (table.lines.size() > MaxComparedLines)
                continue;
            reference::Result expected =
                reference::Resolve(name, table.lines, keys.keys, match.MaxCandidates);
            if (expected.certainty != match.Certainty ||
                expected.candidates.size() != static_cast<size_t>(match.CandidateCount))
                __builtin_trap();
            for (size_t i = 0; i < expected.candidates.size(); ++i)
                if (match.Candidates[i + 1] != expected.candidates[i])
                    __builtin_trap();
        }
    } catch (const FuzzEnded&) {
    }
    return 0;
}
