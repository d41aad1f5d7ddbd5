// Settings for tests: the records the tests start from, the bytes of
// "Cadmelon.INI" for a record, and the record a folder's file holds.
#pragma once

#include <string>

#include "RunProgram.h"
#include "settings/RunRec.h"

// The default settings of an earlier run: RunCount 20, past the help hints.
RunRec TestSettings();
// The test settings for a refresh of the learning file (Process 2).
RunRec RefreshSettings();
// The test settings of a run that asks no question (certainty 9 and up taken,
// and learned) and keeps no log.
RunRec QuietSettings();
// Every field set by hand to the values the menu shows by default, RunCount 0:
// a record that does not depend on SetDefaults.
RunRec MenuDefaults();

// The settings file's bytes for rec: its encoded line and CR LF.
std::string SettingsFileFor(const RunRec& rec);
// The record in folder's "Cadmelon.INI"; false when the file is missing, does
// not end its line with CR LF or does not decode, that is when it is not a
// whole settings file.
bool ReadSettingsFile(const TempFolder& folder, RunRec& rec);
