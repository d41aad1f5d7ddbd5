/*
 * Puts the files a run starts from into a temporary folder, from bytes the test supplies or from
 * the shipped sample with an encoded settings record.
 */
#include "RunFolders.h"

#include "SettingsFiles.h"

void WriteRunFiles(const TempFolder& folder, const RunFiles& files) {
    const std::pair<const char*, const std::string*> named[] = {{"Cadmelon.INI", &files.settings},
                                                                {"RateAll.txt", &files.ratings},
                                                                {"Trial.txt", &files.games},
                                                                {"RateAll.lrn", &files.learning}};
    // An empty member writes nothing, so a file already there keeps its bytes.
    for (const auto& [name, bytes] : named)
        if (!bytes->empty())
            folder.Write(name, *bytes);
}

void CopySampleWith(const TempFolder& folder, const RunRec& rec) {
    CopySample(folder);
    folder.Write("Cadmelon.INI", SettingsFileFor(rec));
}
