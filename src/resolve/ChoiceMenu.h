// The choice menu: candidates under numbers, 0 to reject, 9 to type a name.
#pragma once

#include <cstdint>
#include <string>

struct Console;
struct RunRec;
struct MatchResult;

// Shows the menu for name and reads the answer: choice and resolved are set;
// the result is true when the decision is to be learned. lastMenuTicks is set
// when the menu is answered.
bool ChoiceMenu(Console& con, const RunRec& rec, const MatchResult& match, const std::string& name,
                std::string& resolved, int16_t& choice, uint32_t& lastMenuTicks);

// The help text for help number n (one above the last shown candidate).
void ShowChoiceHelp(Console& con, int n);

// "Smith John" becomes "Smith,John" and similar (see the menu's option 9).
void InsertNameComma(std::string& text);
