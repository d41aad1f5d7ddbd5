// The choice menu: candidates under numbers, 0 to reject, 9 to type a name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "matching/MatchConstants.h"

struct Console;
struct RunRec;
struct MatchResult;

struct RatingTable;
struct RatingKeys;

// What the menu shows beside the candidates when the rating file tells who
// its players are.
struct MenuIdentity {
    // Slot i (1-based, as the candidates): "SRB GM 1977", or empty for a line
    // without identity. Shown after the candidate, so namesakes can be told
    // apart. When ratings is set, the menu fills them from its lines.
    std::array<std::string, MaxCandidateSlots + 1> columns;
    const RatingTable* ratings = nullptr;
    const RatingKeys* keys = nullptr;
    bool rejectDefault = false; // Enter rejects, whatever the certainty
    std::string reason;         // why the menu is asked, e.g. "game Elo 2699, list 1883"
};

// Shows the menu for name and reads the answer: choice and resolved are set;
// the result is true when the decision is to be learned. lastMenuTicks is set
// when the menu is answered. identity (nullptr when the rating file carries
// none) adds its columns and reason and may make REJECT the default.
bool ChoiceMenu(Console& con, const RunRec& rec, const MatchResult& match, const std::string& name,
                std::string& resolved, int16_t& choice, uint32_t& lastMenuTicks,
                const MenuIdentity* identity = nullptr);

// The help text for help number n (one above the last shown candidate).
void ShowChoiceHelp(Console& con, int n);

// "Smith John" becomes "Smith,John" and similar (see the menu's option 9).
void InsertNameComma(std::string& text);
