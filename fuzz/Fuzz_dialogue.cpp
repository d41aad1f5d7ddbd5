// The line editor, the choice menu, the settings item editor and a whole run
// of the program driven with any answer lines.
//
// The first byte picks the dialogue, the second gives its parameters, and the
// rest are the answer lines. A "/" typed anywhere becomes "_", so that every
// file name the dialogues take stays inside the fuzz folder.
#include <algorithm>

#include "FuzzConsole.h"
#include "driver/Run.h"
#include "matching/NameMatch.h"
#include "resolve/ChoiceMenu.h"
#include "resolve/Underwrite.h"
#include "settings/RunRec.h"
#include "settings/SettingsMenu.h"

namespace {

// Turns one fuzz input into a session with a single dialogue or with the whole program, using the
// fixed rating, game and learned texts below as its files. Answers come from the FuzzConsole
// stream, and a program ending arrives as FuzzEnded, which counts as a normal result. Broken
// bounds on returned values are reported by a trap. Files left open are closed after the session,
// so that one input does not burden the next.
const char* const Ratings = "; a small rating list\r\n"
                            "Aldana, Marco 2712\r\n"
                            "Brannigan, Sean 2655\r\n"
                            "Castellano, Rosa 2601\r\n"
                            "Dvorak, Pavel 2544\r\n"
                            "Eriksen, Lars 2480\r\n"
                            "Eriksen, Lena 2480\r\n"
                            "Kasparov 2400\r\n"
                            "van der Wiel, John 2390\r\n";

// The names are chosen against Ratings: "Aldana, Marco" is there as written, "Castelano" is one
// letter off, "Eriksen, L" fits both Lars and Lena, and "Nobody, Known" has no entry. The last
// game has a misspelt tag.
const char* const Games =
    "[Event \"Open\"]\r\n[Site \"Lisbon\"]\r\n[Date \"2024.03.02\"]\r\n"
    "[White \"Aldana, Marco\"]\r\n[Black \"Brannigan, S.\"]\r\n"
    "[Result \"1-0\"]\r\n\r\n1. e4 e5 2. Nf3 Nc6 1-0\r\n\r\n"
    "[White \"Castelano, Rosa\"]\r\n[Black \"Dvorak, Pavel\"]\r\n"
    "[WhiteElo \"2500\"]\r\n[Result \"1/2-1/2\"]\r\n\r\n1. d4 d5 1/2-1/2\r\n\r\n"
    "[White \"Eriksen, L\"]\r\n[Black \"Nobody, Known\"]\r\n"
    "[Result \"0-1\"]\r\n\r\n1. c4 e5 0-1\r\n\r\n"
    "[White \"Kasparow\"]\r\n[Black \"Wiel, J van der\"]\r\n\r\n1. Nf3 *\r\n\r\n"
    "[Whit \"Broken\"]\r\n\r\n1. e4 1-0\r\n";

const char* const Learned = "3 9 [Brannigan S] [Brannigan, Sean 2655]\r\n"
                            "1 5 [Nobody Known] []\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both leading bytes are needed, and size - 2 would wrap below. Exactly two bytes are allowed
    // and give an empty script.
    if (size < 2)
        return 0;
    const int which = data[0] % 4;
    const int parameter = data[1];
    std::string script(reinterpret_cast<const char*>(data + 2), size - 2);
    std::replace(script.begin(), script.end(), '/', '_');
    FuzzConsole fc(script);
    // Taken outside the try block so that the cleanup after it can still compare, whether the
    // session returned or threw.
    const std::set<int> openBefore = OpenFiles();
    try {
        if (which == 0) {
            // The first line is the text to edit.
            std::string text;
            std::getline(fc.in, text);
            // The editor is given a text within MaxFileName, so a longer one afterwards can only
            // come from the editing.
            text.resize(std::min<size_t>(text.size(), MaxFileName));
            Underwrite(fc.con, parameter % 2 ? "change as required" : "", text);
            if (text.size() > MaxFileName)
                __builtin_trap();
        } else if (which == 1) {
            RunRec rec;
            SetDefaults(rec);
            rec.RunCount = static_cast<int16_t>(parameter % 16);
            MatchResult match;
            match.MaxCandidates = DefaultMaxCandidates;
            match.Certainty = static_cast<int16_t>(parameter % 11);
            const char* const candidates[] = {"Smith, John 2200", "Smith, Jane 2100", "SMITH 9999",
                                              "Smit, J. van der 1000",
                                              "Smith-Jones, Alexander Maximilian 2600"};
            // Quotient and remainder by 11 vary count and certainty separately: parameter 37 gives
            // certainty 4 and quotient 3. The candidates array has five names, so
            // DefaultMaxCandidates must not exceed 5.
            const int count = (parameter / 11) % (DefaultMaxCandidates + 1);
            // Candidates are filled from slot 1, hence the i - 1 into the plain array.
            for (int i = 1; i <= count; ++i)
                match.Candidates[static_cast<size_t>(i)] = candidates[i - 1];
            match.CandidateCount = static_cast<int16_t>(count);
            std::string name;
            std::getline(fc.in, name);
            name.resize(std::min<size_t>(name.size(), MaxFileName));
            std::string resolved;
            int16_t choice = 0;
            uint32_t lastMenu = 0;
            ChoiceMenu(fc.con, rec, match, name, resolved, choice, lastMenu);
            if (choice < 0 || choice > 9 || resolved.size() > MaxFileName)
                __builtin_trap();
        } else if (which == 2) {
            EmptyFuzzFolder();
            WriteFuzzFile("Trial.txt", Games);
            WriteFuzzFile("RateAll.txt", Ratings);
            RunRec rec;
            SetDefaults(rec);
            rec.Process = static_cast<uint8_t>(parameter % RunKinds);
            std::string entry;
            std::getline(fc.in, entry);
            entry.resize(std::min<size_t>(entry.size(), MaxFileName));
            // Reads its answers from the lines left after the entry; the two calls below then work
            // on whatever settings it leaves.
            EditItem(fc.con, entry, rec);
            ShowSettings(fc.con, rec);
            ValidateSettings(fc.con, rec);
        } else {
            // A whole run in a folder holding the usual files.
            EmptyFuzzFolder();
            WriteFuzzFile("Trial.txt", Games);
            WriteFuzzFile("RateAll.txt", Ratings);
            // The bits of parameter choose the starting files. For example, 45 (32 + 8 + 4 + 1)
            // gives a learned list, no old output, and saved settings with AutoSelect 8,
            // ConsiderLevel 2 and Log 1.
            if (parameter & 1)
                WriteFuzzFile("RateAll.lrn", Learned);
            if (parameter & 2)
                WriteFuzzFile("TrialOut.txt", "old games\r\n");
            if (parameter & 4) {
                // Settings left by an earlier run: another kind of run and levels.
                RunRec rec;
                SetDefaults(rec);
                // The shift keeps bits 3 to 7, so the run kind also depends on the bits that pick
                // the three levels below.
                rec.Process = static_cast<uint8_t>((parameter >> 3) % RunKinds);
                rec.AutoSelect = parameter & 32 ? 8 : 9;
                rec.ConsiderLevel = parameter & 64 ? 0 : 2;
                rec.Log = parameter & 128 ? 0 : 1;
                SaveSettings(fc.con, rec);
            }
            RunProgram(fc.con);
        }
    } catch (const FuzzEnded&) {
    }
    // Runs after a caught FuzzEnded too; otherwise descriptors would pile up, as the fuzzer calls
    // this function many times in one process.
    CloseFilesSince(openBefore);
    return 0;
}
