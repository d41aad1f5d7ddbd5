// The line editor, the choice menu and the settings item editor driven with
// any answer lines.
#include "FuzzConsole.h"
#include "matching/NameMatch.h"
#include "resolve/ChoiceMenu.h"
#include "resolve/Underwrite.h"
#include "settings/RunRec.h"
#include "settings/SettingsMenu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    std::string script(reinterpret_cast<const char*>(data + 1), size - 1);
    const int which = data[0] % 3;
    FuzzConsole fc(script);
    try {
        if (which == 0) {
            std::string text = "Doe,John";
            Underwrite(fc.con, "change as required", text);
            if (text.size() > 255)
                __builtin_trap();
        } else if (which == 1) {
            RunRec rec;
            SetDefaults(rec);
            MatchResult match;
            match.MaxCandidates = DefaultMaxCandidates;
            match.Certainty = static_cast<int16_t>(data[0] % 11);
            match.Candidates[1] = "Smith, John 2200";
            match.Candidates[2] = "Smith, Jane 2100";
            match.CandidateCount = 2;
            std::string resolved;
            int16_t choice = 0;
            uint32_t lastMenu = 0;
            ChoiceMenu(fc.con, rec, match, "Smith", resolved, choice, lastMenu);
        } else {
            RunRec rec;
            SetDefaults(rec);
            size_t end = script.find('\n');
            std::string entry = script.substr(0, end == std::string::npos ? 0 : end);
            if (entry.size() > 63)
                entry.resize(63);
            fc.in.str(end == std::string::npos ? std::string() : script.substr(end + 1));
            // File names stay inside the fuzz folder: no item that names files.
            if (!entry.empty() && (entry[0] < '7' || entry[0] > '9') && entry[0] != 'a' &&
                entry[0] != 'A' && entry[0] != 'b' && entry[0] != 'B')
                EditItem(fc.con, entry, rec);
        }
    } catch (const FuzzEnded&) {
    }
    return 0;
}
