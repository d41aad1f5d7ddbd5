// The settings menu shown before every run: the banner, the settings display,
// the item editors, the help text and the check before the run starts.
#pragma once

#include <cstdint>
#include <string>

struct Console;
struct RunRec;

// The title block, shown once before the first settings display.
void ShowBanner(Console& con);
// One line per item that applies to the kind of run; a Selection other than 1
// or 2 under a run of kind 1 or 2 is FatalError "logic #6620".
void ShowSettings(Console& con, const RunRec& rec);
// Edits the item named by entry ("3", "3 5", "a name.txt", ...); an entry that
// names no item, or an item a refresh run does not take, changes nothing.
void EditItem(Console& con, const std::string& entry, RunRec& rec);
// Clears the console and writes the help text, with two pauses.
void ShowHelp(Console& con);
// True when the run may start; may change Selection.
bool ValidateSettings(Console& con, RunRec& rec);

// The editors take the value typed with the entry and ask for one when it is
// empty; every answer is one line, squeezed, whose first character decides.
// Q or q ends the program; anything unusable draws " choice not valid".

// The new Process (0, 1 or 2 for the answers 1, 2 and 3); empty keeps current.
uint8_t AskProcess(Console& con, uint8_t current, const std::string& value);
// The new Selection (1 or 2; always 1 under normalization only); empty keeps current.
int16_t AskSelection(Console& con, uint8_t process, int16_t current, const std::string& value);
// The number typed (low 16 bits, 0 when it does not convert); empty gives fallback.
int16_t AskNumber(Console& con, int16_t fallback, const std::string& label,
                  const std::string& value);
// 1 for Y, 0 for N; empty keeps current.
uint8_t AskYesNoSetting(Console& con, uint8_t current, const std::string& label,
                        const std::string& value);
