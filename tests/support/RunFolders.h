// Folders made ready for a run of the program: the files it reads when it
// starts, written into a fresh folder, or the shipped sample with settings.
#pragma once

#include <string>

#include "RunProgram.h"
#include "settings/RunRec.h"

// The bytes of the files a run reads; an empty text leaves its file out.
struct RunFiles {
    std::string settings; // "Cadmelon.INI" (SettingsFileFor)
    std::string ratings;  // "RateAll.txt"
    std::string games;    // "Trial.txt"
    std::string learning; // "RateAll.lrn"
};

// Writes the files of files into folder under the names the default
// settings give them.
void WriteRunFiles(const TempFolder& folder, const RunFiles& files);
// Copies the shipped sample's rating file and games into folder and writes
// "Cadmelon.INI" for rec.
void CopySampleWith(const TempFolder& folder, const RunRec& rec);
