/*
 * Builds the settings records tests start from and converts between a record and the bytes of its
 * file. Both directions go through a RunRecImage: writing packs, encodes and adds CR LF, while
 * reading strips CR LF, decodes and unpacks. TestSettings is the base that the refresh and quiet
 * records alter.
 */
#include "SettingsFiles.h"

#include <gtest/gtest.h>

RunRec TestSettings() {
    RunRec rec;
    SetDefaults(rec);
    rec.RunCount = 20;
    return rec;
}

RunRec RefreshSettings() {
    RunRec rec = TestSettings();
    rec.Process = 2;
    return rec;
}

RunRec QuietSettings() {
    RunRec rec = TestSettings();
    rec.ConsiderLevel = 9;
    rec.AutoSelect = 9;
    rec.Learn = 1;
    rec.Log = 0;
    return rec;
}

RunRec MenuDefaults() {
    RunRec rec;
    rec.VersionStamp = "@3.5";
    rec.PgnInputFile = "Trial.txt";
    rec.RatingFile = "RateAll.txt";
    rec.NormalizedOutFile = "TrialOut.txt";
    rec.RatedOutFile = "TrialOut.txt";
    rec.UnrankedOutFile = "toss.txt";
    rec.LearningFile = "RateAll.lrn";
    rec.Process = 0;
    rec.Selection = 1;
    rec.ConsiderLevel = 2;
    rec.AutoSelect = 9;
    rec.Learn = 1;
    rec.Log = 1;
    return rec;
}

std::string SettingsFileFor(const RunRec& rec) {
    RunRecImage image{};
    PackRunRec(rec, image);
    std::string encoded;
    // A failed encoding marks the test as failed but does not stop it.
    EXPECT_TRUE(EncodeSettings(image, encoded));
    return encoded + "\r\n";
}

bool ReadSettingsFile(const TempFolder& folder, RunRec& rec) {
    if (!folder.Exists("Cadmelon.INI"))
        return false;
    const std::string bytes = folder.Read("Cadmelon.INI");
    // The size is checked first, since size() - 2 would wrap around for shorter files.
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
        return false;
    RunRecImage image{};
    if (!DecodeSettings(bytes.substr(0, bytes.size() - 2), image))
        return false;
    // rec is changed only here, so every false return leaves it as it was.
    UnpackRunRec(image, rec);
    return true;
}
