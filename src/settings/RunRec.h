// The settings record and its settings file "Cadmelon.INI".
//
// RunRec holds every setting of a run. Its 409-byte image (PackRunRec) is the
// layout that the settings file encodes, so the offsets are a file format:
//   0..5 header (0; markers in the encoded line)   6 VersionStamp (1+6)
//   13 PgnInputFile  77 RatingFile  141 NormalizedOutFile  205 RatedOutFile
//   269 UnrankedOutFile  333 LearningFile (each 1+63)
//   397 Process (byte)  398 Selection  400 ConsiderLevel  402 AutoSelect
//   404 RunCount (16-bit signed, low byte first)  406 Learn  407 Log (bytes)
//   408 always 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct Console;

constexpr int RunRecSize = 409;
constexpr int MaxFileName = 63;
constexpr int MaxVersionStamp = 6;
using RunRecImage = std::array<uint8_t, RunRecSize>;

inline const char* const SettingsFileName = "Cadmelon.INI";
// The log that a run with Log on writes, in the working directory.
inline const char* const LogFileName = "CDLog.txt";

// The kinds of run as Process holds them; the menu shows them as 1, 2 and 3.
// A damaged settings file may hold any other byte there.
enum RunKind : uint8_t {
    ProcessNormalize = 0, // normalization only: every game to one file
    ProcessSeparate = 1,  // rank separation: selected games apart from the rest
    ProcessRefresh = 2,   // the learning file's ratings refreshed, no games
};
constexpr int RunKinds = 3;
inline const char* const VersionText = "@3.5";

struct RunRec {
    std::string VersionStamp; // at most 6
    std::string PgnInputFile; // at most 63 each
    std::string RatingFile;
    std::string NormalizedOutFile;
    std::string RatedOutFile;
    std::string UnrankedOutFile;
    std::string LearningFile;
    uint8_t Process = ProcessNormalize; // a RunKind
    int16_t Selection = 0;              // 1 either player, 2 both
    int16_t ConsiderLevel = 0;
    int16_t AutoSelect = 0;
    int16_t RunCount = 0;
    uint8_t Learn = 0;
    uint8_t Log = 0;
};

// Every field's default; the record is otherwise left as it is.
void SetDefaults(RunRec& rec);
// Cuts every text to its field, so that the image holds zeros beyond each value.
void NormalizeRunRec(RunRec& rec);
// "RateAll.txt" gives "RateAll.lrn" (four characters from the first dot, then ".lrn").
std::string LearningFileName(const std::string& name);
// The name of the learning file's backup: the file's own name (after the
// last "/") cut before its first "." with ".bak" added, in the same folder,
// at most 63 bytes in all; empty when the file's own name has no ".".
// 'RateAll.lrn' gives 'RateAll.bak', 'd.v2/RateAll.lrn' gives
// 'd.v2/RateAll.bak'. Depends on the name alone.
std::string BackupFileName(const std::string& learningFile);

// The 409-byte image of the record, and back (texts cut to their fields).
void PackRunRec(const RunRec& rec, RunRecImage& image);
void UnpackRunRec(const RunRecImage& image, RunRec& rec);

// Encodes the image in place (markers in bytes 0..5); encoded gets the text.
// False when no marker value is free.
bool EncodeSettings(RunRecImage& image, std::string& encoded);
// True when text (up to its first zero byte) decodes to exactly 408 bytes;
// then image holds them. A text that would grow past 817 bytes does not decode.
bool DecodeSettings(const std::string& text, RunRecImage& image);

// The settings that the bytes of a settings file hold, decoded as LoadSettings
// decodes them, into rec; false (rec unchanged) when they hold none of this
// version (foreign or damaged). For a reader of another folder's settings.
bool SettingsFromBytes(const std::string& bytes, RunRec& rec);
// Reads "Cadmelon.INI" into rec; false (rec unchanged) when missing, foreign or damaged.
bool LoadSettings(Console& con, RunRec& rec);
// Writes "Cadmelon.INI" atomically, and only when the new file would load
// back as the same record; otherwise, and on any failure, the old file stays.
// Tells on the console (" could not write Cadmelon.INI - " and the reason)
// when a file that could be written was not replaced, for example because
// its folder refuses new files.
void SaveSettings(Console& con, RunRec& rec);
