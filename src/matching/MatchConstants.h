// The numbers of the name matcher: the candidate limit, the certainty levels
// and the thresholds that grade them, and the points of the word stage and of
// the similarity stage. Users see every one of them (the certainty of each
// game line, the order of the candidates), and the one-key scorer, the
// side-by-side scorer and the ranking all take them from here.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

// The certainty of a best score over a second best: the first step, from the
// top, whose ratio the best reaches earns its level (0 when none does). The
// ratio is in hundredths; orEqual tells whether reaching it exactly counts.
struct CertaintyStep {
    int16_t certainty;
    int32_t percent;
    bool orEqual;
};
constexpr std::array<CertaintyStep, 9> CertaintySteps = {{{9, 400, true},
                                                          {8, 341, false},
                                                          {7, 289, false},
                                                          {6, 241, false},
                                                          {5, 200, true},
                                                          {4, 164, false},
                                                          {3, 134, true},
                                                          {2, 110, true},
                                                          {1, 101, true}}};

// Candidate slots of a MatchResult, and how many a run asks for.
constexpr int MaxCandidateSlots = 20;
constexpr int DefaultMaxCandidates = 5;

// Certainty levels.
constexpr int16_t ExactCertainty = 10;
constexpr int16_t TopCertainty = 9;
// A one-word name is never quite sure from the similarity stage.
constexpr int16_t OneWordCertainty = 8;
// Two lines with the player's surname and no clear winner are worth a menu.
constexpr int TwoSurnames = 2;
constexpr int16_t TwoSurnameCertainty = 5;
constexpr int16_t LowestDoubtfulCertainty = 1;
constexpr int16_t HighestDoubtfulCertainty = 4;

// The word stage decides only when some line scores above this.
constexpr int16_t DecidingWordScore = 400;

// Word-stage points.
constexpr int32_t FirstWordFound = 15;
constexpr int32_t KeySplits = 20;
constexpr int32_t AllWordsEqual = 1500;
constexpr int32_t NoGivenName = 175;
constexpr int32_t InitialEqual = 300;
constexpr int32_t ParticleEqual = 100;
constexpr int32_t GivenNameEqual = 700;
constexpr int32_t ParticleSurname = 100;
constexpr int32_t OtherSurname = 175;
constexpr int32_t GivenNameStarts = 100;
constexpr int32_t NearGivenName = 250;
constexpr int32_t CloseGivenName = 200;
constexpr int32_t PerSameLetter = 100;
constexpr int32_t ThirdWordEqual = 140;
constexpr int32_t ThirdWordInitial = 80;
// A line with the player's surname earns more in the word stage than any
// line without it, which gets FirstWordFound and KeySplits at most: so the
// best-scored lines of the word stage begin with the surname matches. The
// narrowing of a long list keeps only the best lines of each name and relies
// on this to keep the surname matches that the two-surname rule counts.
constexpr int32_t MostPointsWithoutSurname = FirstWordFound + KeySplits;
constexpr int32_t LeastSurnamePoints =
    MostPointsWithoutSurname + std::min({AllWordsEqual, NoGivenName, InitialEqual, ParticleEqual,
                                         GivenNameEqual, ParticleSurname, OtherSurname});
static_assert(LeastSurnamePoints > MostPointsWithoutSurname,
              "a surname match outscores every other line in the word stage");
// The certainty needs the two best scores, and the two-surname rule one more
// line than it counts among the candidates.
static_assert(DefaultMaxCandidates >= 2 && DefaultMaxCandidates > TwoSurnames,
              "the candidates show the two best scores and more surname matches than two");
static_assert(DefaultMaxCandidates <= MaxCandidateSlots, "the candidates fit their slots");

// A word is a particle when it occurs in this text.
inline const char* const ParticleText = "DE DI DEN DER VEN VAN";

// Similarity-stage points.
constexpr int32_t RunPoints = 6;   // times the length of the run so far
constexpr int32_t FoundPoints = 4; // per byte of the name found in the key
constexpr int32_t MinLongestRun = 3;
constexpr int32_t SameFirstLetter = 40;
// Times the longest run: a key part at the start of the name, or at a later word.
constexpr int32_t HeadAtStart = 6;
constexpr int32_t TailAtStart = 2;
constexpr int32_t PartAtWord = 3;
constexpr int32_t MaxPartLength = 63;
// A score above CappedAbove becomes CappedScore.
constexpr int32_t CappedAbove = 30000;
constexpr int32_t CappedScore = 10000;
// A name of LongName bytes or more loses points on long keys.
constexpr int32_t LongName = 7;
constexpr int32_t VeryLongKey = 20; // longer than this
constexpr int32_t LongKey = 19;     // this long or longer
constexpr int32_t VeryLongKeyPenalty = 46;
constexpr int32_t LongKeyPenalty = 24;
