// The learning file reader, the lookups, the end-of-run rewrite and the
// refresh of a run of kind 3 on any learning file. What the writer writes
// must read back as the same entries.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "FuzzConsole.h"
#include "matching/LearnedNames.h"
#include "ratings/LearnFile.h"
#include "ratings/LearnRefresh.h"
#include "ratings/RatingFile.h"
#include "settings/RunRec.h"

namespace {

std::set<std::string> VariantsOf(const LearnLists& lists) {
    std::set<std::string> variants;
    for (int i = 0; i < lists.loadedCount; ++i)
        variants.insert(lists.loaded.slots[static_cast<size_t>(i)].Variant);
    return variants;
}

// The rewrite puts the whole new file in place at once; here without the
// flush to disk, which would slow the fuzzer down to a crawl.
bool ReplaceQuickly(const std::string& path, const std::string& content, int& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
    error = 0;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzFile("fuzz.lrn", data, size);
    FuzzConsole fc("");
    try {
        RunRec rec;
        SetDefaults(rec);
        rec.LearningFile = "fuzz.lrn";
        LearnLists lists;
        LoadLearnList(fc.con, rec, lists);
        if (lists.loadedPresent &&
            (lists.loadedCount < 1 ||
             lists.loaded.slots.size() != static_cast<size_t>(lists.loadedCount)))
            __builtin_trap();
        const std::set<std::string> loaded = VariantsOf(lists);

        // The refresh, as a run of kind 3 does it, on a copy.
        RatingTable table;
        table.lines = {"Smith, John 2245", "X 2150", "Doe, Jane 1999"};
        LearnLists refreshed = lists;
        rec.LearningFile = "fuzz-refresh.lrn";
        WriteFuzzFile(rec.LearningFile, data, size);
        RunLearnRefresh(fc.con, rec, table, refreshed, ReplaceQuickly);
        LearnLists reread;
        LoadLearnList(fc.con, rec, reread);
        if (VariantsOf(reread) != loaded)
            __builtin_trap();

        // The same against a list whose lines carry FIDE IDs: entries with an
        // ID follow it, and no entry is lost.
        RatingTable identified = table;
        identified.identities.resize(identified.lines.size());
        identified.identities[0].fideId = 1503014;
        identified.identities[2].fideId = 9;
        IndexIdentities(identified);
        LearnLists followed = lists;
        rec.LearningFile = "fuzz-ids.lrn";
        WriteFuzzFile(rec.LearningFile, data, size);
        RunLearnRefresh(fc.con, rec, identified, followed, ReplaceQuickly);
        LearnLists rereadIds;
        LoadLearnList(fc.con, rec, rereadIds);
        if (VariantsOf(rereadIds) != loaded)
            __builtin_trap();
        IdentifyLearnedTargets(lists, identified);

        // Names and targets as games and rating lines can hold them: no line
        // ends and no end-of-text mark.
        std::string bytes(reinterpret_cast<const char*>(data), size);
        std::erase_if(bytes, [](char ch) { return ch == '\r' || ch == '\n' || ch == 0x1A; });
        std::string names[] = {bytes.substr(0, 30), bytes.substr(bytes.size() / 3, 20), "Smith J",
                               "Smith, J.", ""};
        for (const std::string& name : names) {
            std::string result;
            int16_t hasTarget = 0;
            int16_t level = 0;
            if (!FindLearned(lists, name, result, hasTarget, level))
                AddLearned(lists, name, bytes.substr(bytes.size() / 4, 40), 1, 9);
            else if (result.size() > 255 || level < 0 || level > 10)
                __builtin_trap();
        }
        AddLearned(lists, "Identified Player", "Smith, John 2245", 1, 9);
        rec.LearningFile = "fuzz-out.lrn";
        WriteFuzzFile(rec.LearningFile, data, size);
        UpdateLearningFile(fc.con, rec, lists, ReplaceQuickly);
        // Every older entry is still in the file, after the new ones, however
        // many there are.
        LearnLists after;
        LoadLearnList(fc.con, rec, after);
        const std::set<std::string> kept = VariantsOf(after);
        for (const std::string& variant : loaded)
            if (kept.count(variant) == 0)
                __builtin_trap();
    } catch (const FuzzEnded&) {
    }
    return 0;
}
