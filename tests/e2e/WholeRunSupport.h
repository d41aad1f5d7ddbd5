// Helpers for the whole-run tests: a folder prepared with settings, ratings,
// games and a learning file, and the texts that a run shows and writes,
// spelt out field by field.
#pragma once

#include <initializer_list>
#include <string>

#include "GameLines.h"
#include "MenuTexts.h"
#include "RunProgram.h"
#include "SettingsFiles.h"

// Lines each ended by CR LF, as the program writes its files.
std::string CrLf(std::initializer_list<std::string> lines);

// Writes "Cadmelon.INI" for rec, the test rating file as "RateAll.txt", the
// fixture pgnFixture as "Trial.txt" and, when learnBytes is not empty,
// "RateAll.lrn".
void PrepareFolder(const TempFolder& folder, const RunRec& rec, const std::string& pgnFixture,
                   const std::string& learnBytes);

// The settings display of a run of the first kind with the test settings,
// and the menu prompt after it.
std::string KindOneMenu();
// The same for a run of the second kind; selectionShown and autoShown are
// the values shown for items 2 and 4.
std::string KindTwoMenu(const std::string& selectionShown, const std::string& autoShown);

// The console text from " Reading ratings..." to the go prompt and the line
// end after it, for a run that reads gameCount games.
std::string ReadingText(int gameCount);

// The log header for the given levels.
std::string LogHeader(int selection, int consider, int autoSelect);
// The log lines of one resolved game.
std::string LogGame(const std::string& before, const std::string& after);

// The question about an existing output file.
std::string ExistingFileQuestion(const std::string& name);

// The text of transcript from the first occurrence of start on, or a note
// saying that start is missing.
std::string TextFrom(const std::string& transcript, const std::string& start);
