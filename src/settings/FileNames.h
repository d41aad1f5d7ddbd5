// File name entry: the dialogues that the settings menu runs for a file name.
//
// Names are at most 63 characters. "*" stands for the item's default name,
// which the caller puts in. The dialogues may end the program (QuitProgram).
#pragma once

#include <cstdint>
#include <string>

#include "filesafety/FileChecks.h"

struct Console;

// A typed name without a period, completed with the first extension of
// extensions ("pgntxtgamdoc") under which an ordinary file can be read;
// otherwise the name unchanged. A list not made of 3-letter parts is fatal.
std::string CompleteExtension(Console& con, const std::string& name, const std::string& extensions);
// The name of a file to read: edited, checked, retried or restored ("*").
void EnterInputFileName(Console& con, const std::string& label, std::string& name);
// The name of a file to write: edited, checked (an existing file draws a
// warning), retried or restored ("*").
void EnterOutputFileName(Console& con, const std::string& label, std::string& name);
// True when name itself is an ordinary file (or a link to one); wildcard
// characters in it are ordinary characters. An empty name, or one beginning
// with a blank or "*", is no file.
bool FileExists(Console& con, const std::string& name);
// Whether a file of that name exists or could be created; exists tells which.
// Anything else of that name (a folder, a device, a link to nothing), and a
// name FileExists takes for no file name, is not usable; the probe file is
// created exclusively and only it is deleted.
bool PathIsUsable(Console& con, const std::string& name, bool& exists);

// FileIdentity, IdentityOf and SameFile: the file layer's (filesafety/FileChecks.h).
