// The settings menu shown before every run.
#pragma once

#include <cstdint>
#include <string>

struct Console;
struct RunRec;

void ShowBanner(Console& con);
void ShowSettings(Console& con, const RunRec& rec);
// Edits the item named by entry ("3", "3 5", "a name.txt", ...).
void EditItem(Console& con, const std::string& entry, RunRec& rec);
void ShowHelp(Console& con);
// True when the run may start; may change Selection.
bool ValidateSettings(Console& con, RunRec& rec);

uint8_t AskProcess(Console& con, uint8_t current, const std::string& value);
int16_t AskSelection(Console& con, uint8_t process, int16_t current, const std::string& value);
int16_t AskNumber(Console& con, int16_t fallback, const std::string& label, const std::string& value);
uint8_t AskYesNoSetting(Console& con, uint8_t current, const std::string& label,
                        const std::string& value);
