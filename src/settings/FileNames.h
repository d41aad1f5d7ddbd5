// File name entry: the dialogues that the settings menu runs for a file name.
#pragma once

#include <string>

struct Console;

// A typed name without a period, completed with the first extension of
// extensions ("pgntxtgamdoc") under which a file exists.
std::string CompleteExtension(Console& con, const std::string& name, const std::string& extensions);
// The name of a file to read: edited, checked, retried or restored ("*").
void EnterInputFileName(Console& con, const std::string& label, std::string& name);
// The name of a file to write: edited, checked, retried or restored ("*").
void EnterOutputFileName(Console& con, const std::string& label, std::string& name);
// True when an ordinary file matches name (a search pattern).
bool FileExists(Console& con, const std::string& name);
// Whether a file of that name exists or could be created; exists tells which.
bool PathIsUsable(Console& con, const std::string& name, bool& exists);
