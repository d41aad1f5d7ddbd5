// The learning file reader, the lookups and the rewrite on any learning file.
#include "FuzzConsole.h"
#include "matching/LearnedNames.h"
#include "ratings/LearnFile.h"
#include "settings/RunRec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzFile("fuzz.lrn", data, size);
    FuzzConsole fc("");
    try {
        RunRec rec;
        SetDefaults(rec);
        rec.LearningFile = "fuzz.lrn";
        LearnLists lists;
        LoadLearnList(fc.con, rec, lists);
        std::string bytes(reinterpret_cast<const char*>(data), size);
        std::string names[] = {bytes.substr(0, 30), bytes.substr(size / 3, 20), "Smith J",
                               "Smith, J.", ""};
        for (const std::string& name : names) {
            std::string result;
            int16_t hasTarget = 0;
            int16_t level = 0;
            if (!FindLearned(lists, name, result, hasTarget, level))
                AddLearned(lists, name, bytes.substr(size / 4, 40), 1, 9);
        }
        rec.LearningFile = "fuzz-out.lrn";
        UpdateLearningFile(fc.con, rec, lists);
    } catch (const FuzzEnded&) {
    }
    return 0;
}
