// The settings' own names and numbers that users see: the defaults of a new
// settings record, which "*" also stands for in the file name editors, and the
// levels that the menu keeps and the run acts on.
#pragma once

#include <cstdint>

// Default file names.
inline const char* const DefaultPgnInputFile = "Trial.txt";
inline const char* const DefaultRatingFile = "RateAll.txt";
// LearningFileName of the default rating file.
inline const char* const DefaultLearningFile = "RateAll.lrn";
// Both output files of games that were rated.
inline const char* const DefaultOutFile = "TrialOut.txt";
inline const char* const DefaultUnrankedOutFile = "toss.txt";

// Default values of the other settings.
constexpr int16_t DefaultSelection = 1;
constexpr int16_t DefaultConsiderLevel = 2;
constexpr int16_t DefaultAutoSelect = 9;
constexpr uint8_t DefaultLearn = 1;
constexpr uint8_t DefaultLog = 1;

// Consider level and Auto-select stay within 0 to 10 and 1 to 10.
constexpr int16_t MaxLevel = 10;
constexpr int16_t LowestAutoSelect = 1;
// From this Auto-select level on, names are normalized in the games.
constexpr int16_t NormalizeLevel = 9;
