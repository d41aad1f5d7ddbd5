#include "settings/SettingsMenu.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "MiscUnit/Fatal.h"
#include "MiscUnit/Text.h"
#include "driver/Console.h"
#include "settings/FileNames.h"
#include "settings/RunRec.h"
#include "settings/SettingsConstants.h"

namespace {

// Every answer in the menu's editors is one line of at most this many characters.
constexpr int EditorAnswerLength = 63;

// The item numbers; the keys a and b stand for 10 and 11.
constexpr int ItemProcess = 1;
constexpr int ItemSelection = 2;
constexpr int ItemConsider = 3;
constexpr int ItemAutoSelect = 4;
constexpr int ItemLog = 5;
constexpr int ItemLearn = 6;
constexpr int ItemPgnInput = 7;
constexpr int ItemRatingFile = 8;
constexpr int ItemLearningFile = 9;
constexpr int ItemOutputA = 10;
constexpr int ItemOutputB = 11;

// Indentation that makes every label end in the same column.
constexpr int ItemIndent = 13;
constexpr int ReadOnlyIndent = 3;
constexpr int OutputIndent = 6;

// Banner layout.
constexpr int BannerNameIndent = 26;
constexpr int BannerVersionIndent = 24;
constexpr int BannerRuleIndent = 11;
constexpr int BannerRuleLength = 39;

const char* const ProgramName = "Cadmelon";
const char* const ProgramVersion = "3.5";

// Extensions tried on a typed input name without a period.
const char* const PgnExtensions = "pgntxtgamdoc";
const char* const RatingExtensions = "txtrtgratdoc";

const char* const ChoiceNotValid = " choice not valid";

// One answer line of an editor, blanks squeezed.
std::string ReadSqueezedAnswer(Console& con) {
    std::string answer = ReadAnswer(con, EditorAnswerLength);
    Squeeze(answer);
    return answer;
}

bool IsQuitChar(char ch) {
    return ch == 'Q' || ch == 'q';
}

// The loop of every editor. The value typed with the entry is taken first;
// when it is empty, prompt asks and one answer is read. An empty answer gives
// emptyResult; otherwise choose makes a value of the (non-empty) answer, or
// nothing when it is no choice: then Q or q ends the program, and anything
// else draws " choice not valid" and the prompt again.
template <typename Value, typename Prompt, typename Choose>
Value AskUntilValid(Console& con, const std::string& value, Value emptyResult, Prompt prompt,
                    Choose choose) {
    std::string answer = value;
    for (;;) {
        if (answer.empty()) {
            prompt();
            answer = ReadSqueezedAnswer(con);
        }
        if (answer.empty())
            return emptyResult;
        if (const std::optional<Value> chosen = choose(answer))
            return *chosen;
        if (IsQuitChar(answer[0]))
            QuitProgram(con);
        WriteLine(con, ChoiceNotValid);
        answer.clear();
    }
}

// The prompt of the list editors: a line end, the numbered lines and " > ".
void WriteChoiceList(Console& con, std::initializer_list<const char*> lines) {
    WriteLineEnd(con);
    for (const char* line : lines)
        WriteLine(con, line);
    WriteText(con, " > ");
}

// The prompt of the other editors: a line end, one blank, the label and " > ".
void WriteLabelPrompt(Console& con, const std::string& label) {
    WriteLineEnd(con);
    WriteText(con, " " + label + " > ");
}

void WriteItemLine(Console& con, int indent, const std::string& label, const std::string& value) {
    WriteText(con, std::string(static_cast<size_t>(indent), ' '));
    WriteText(con, label);
    WriteLine(con, value);
}

// A file name comes from the user's settings file: shown as user text.
void WriteFileItemLine(Console& con, int indent, const std::string& label,
                       const std::string& name) {
    WriteText(con, std::string(static_cast<size_t>(indent), ' '));
    WriteText(con, label);
    WriteUserLine(con, name);
}

// A Process outside 0 to 2 can only come from a damaged settings file; its
// stored number is shown so that the user sees what needs repairing.
std::string ProcessShown(uint8_t process) {
    switch (process) {
    case ProcessNormalize:
        return "normalization only (1)";
    case ProcessSeparate:
        return "rank separation (2)";
    case ProcessRefresh:
        return "update .LRN (3)";
    default:
        return "unknown (" + std::to_string(process) + ")";
    }
}

std::string SelectionShown(Console& con, int16_t selection) {
    if (selection == 1)
        return "either player ranked (1)";
    if (selection == 2)
        return "both players ranked (2)";
    FatalError(con, "logic #6620");
}

// Flags from a damaged file may hold any byte: every value but 0 counts as set,
// the way the run itself reads them.
std::string LogShown(uint8_t log) {
    return log != 0 ? "y (yes) to file CDLog.txt" : "n (no)";
}
std::string LearnShown(uint8_t learn) {
    return learn != 0 ? "y (yes)" : "n (no)";
}

// The low 16 bits of a number, as the 16-bit settings hold it.
int16_t LowWord(int32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

void WriteInvalidEntry(Console& con) {
    WriteLineEnd(con);
    WriteLine(con, " invalid entry (enter a single character from list--or Q to Quit)");
}

// The item number of a key: digits, or a and b for 10 and 11; 0 when the key
// names no item.
int ItemNumberOf(std::string key) {
    if (!AllDigits(key)) {
        UpperAscii(key);
        ReplaceFirst("10", "A", key);
        ReplaceFirst("11", "B", key);
        if (!AllDigits(key))
            return 0;
    }
    int32_t number = TextToInt(key);
    if (number < ItemProcess || number > ItemOutputB)
        return 0;
    return static_cast<int>(number);
}

// Items 3 and 4 keep Consider level at most Auto-select, both within their limits.
void EditConsiderLevel(Console& con, RunRec& rec, const std::string& value) {
    rec.ConsiderLevel = AskNumber(con, DefaultConsiderLevel, "Consider level (0 - 10)", value);
    if (rec.AutoSelect < rec.ConsiderLevel) {
        rec.AutoSelect = rec.ConsiderLevel;
        if (rec.AutoSelect > MaxLevel) {
            Beep(con);
            rec.ConsiderLevel = MaxLevel;
            rec.AutoSelect = MaxLevel;
        }
    }
}

void EditAutoSelect(Console& con, RunRec& rec, const std::string& value) {
    rec.AutoSelect = AskNumber(con, DefaultAutoSelect, "Auto Select (1 - 10)", value);
    if (rec.AutoSelect < rec.ConsiderLevel) {
        rec.ConsiderLevel = rec.AutoSelect;
        if (rec.ConsiderLevel <= 0) {
            Beep(con);
            rec.ConsiderLevel = 0;
            rec.AutoSelect = LowestAutoSelect;
        }
    }
    if (rec.AutoSelect < NormalizeLevel) {
        // Without normalization a run of kind 1 would do nothing useful.
        Beep(con);
        WriteLineEnd(con);
        WriteLine(con, " no normalization can occur below 9");
        rec.Process = ProcessSeparate;
    } else if (rec.AutoSelect > MaxLevel) {
        Beep(con);
        rec.AutoSelect = MaxLevel;
    }
}

// The name dialogues hand back "*" for the item's default.
void StoreFileName(std::string& field, const std::string& name, const char* defaultName) {
    field = name == "*" ? std::string(defaultName) : name;
    CutText(field, MaxFileName);
}

void EditInputFile(Console& con, std::string& field, const std::string& value,
                   const char* extensions, const std::string& label, const char* defaultName) {
    std::string name = value.empty() ? field : CompleteExtension(con, value, extensions);
    EnterInputFileName(con, label, name);
    StoreFileName(field, name, defaultName);
}

void EditOutputFile(Console& con, std::string& field, const std::string& value,
                    const std::string& label, const char* defaultName) {
    std::string name = value.empty() ? field : value;
    EnterOutputFileName(con, label, name);
    StoreFileName(field, name, defaultName);
}

// A new rating file usually comes with its own learning file: offer the
// derived name.
void OfferLearningFile(Console& con, RunRec& rec) {
    std::string derived = LearningFileName(rec.RatingFile);
    WriteLineEnd(con);
    WriteText(con, " Use Learning file ");
    WriteUserText(con, derived);
    WriteText(con, "? y/n > ");
    if (AskYesNo(con))
        rec.LearningFile = derived;
}

// One file that a run reads or writes, with the words the menu uses for it.
struct FileRole {
    std::string label;
    std::string name;
    bool written = false; // false: only read
};

// The files that a run with these settings reads and writes. A refresh run
// (kind 3) works on the rating file, the learning file and its backup only.
std::vector<FileRole> RolesOfRun(const RunRec& rec) {
    std::vector<FileRole> roles;
    if (rec.Process == ProcessRefresh) {
        roles.push_back({"Rating file", rec.RatingFile, false});
        roles.push_back({"Learning file", rec.LearningFile, true});
        const std::string backup = BackupFileName(rec.LearningFile);
        // A learning file named like its own backup gets no backup.
        if (!backup.empty() && backup != rec.LearningFile)
            roles.push_back({"Learning file backup", backup, true});
    } else {
        roles.push_back({"PGN Input", rec.PgnInputFile, false});
        roles.push_back({"Rating file", rec.RatingFile, false});
        if (rec.Learn != 0)
            roles.push_back({"Learning file", rec.LearningFile, true});
        else
            roles.push_back({"read only Learning file", rec.LearningFile, false});
        if (rec.Process == ProcessNormalize) {
            roles.push_back({"output PGN Rated", rec.NormalizedOutFile, true});
        } else {
            roles.push_back({"output PGN Ranked", rec.RatedOutFile, true});
            roles.push_back({"output PGN Unranked", rec.UnrankedOutFile, true});
        }
        if (rec.Log != 0)
            roles.push_back({"log file", LogFileName, true});
    }
    roles.push_back({"settings file", SettingsFileName, true});
    return roles;
}

// The two warnings after which the menu comes back: the run starts only once
// the user has changed the settings.
void WriteNotAFile(Console& con, const FileRole& role) {
    Beep(con);
    WriteLineEnd(con);
    WriteText(con, " File ");
    WriteUserText(con, role.name);
    WriteLine(con, " has bad path: the " + role.label + " must be an ordinary file.");
    WriteLine(con, " Change it to start the run.");
}

void WriteSameFile(Console& con, const FileRole& first, const FileRole& second) {
    Beep(con);
    WriteLineEnd(con);
    WriteText(con, " " + first.label + " ");
    WriteUserText(con, first.name);
    WriteText(con, " and " + second.label + " ");
    WriteUserText(con, second.name);
    WriteLine(con, " are the same file.");
    WriteLine(con, " Change one of them to start the run.");
}

// True when no file of the run is something other than an ordinary file, and
// no two roles share a file where one of them is written. Files are told
// apart by what they are on disk, not by their names.
bool RolesAreSeparate(Console& con, const RunRec& rec) {
    std::vector<FileRole> roles = RolesOfRun(rec);
    std::vector<FileIdentity> ids;
    for (const FileRole& role : roles)
        ids.push_back(IdentityOf(role.name));
    for (size_t i = 0; i < roles.size(); ++i) {
        // A pipe or a device would make the run wait for ever; a folder
        // cannot be read or written as a file.
        if (ids[i].exists && !ids[i].ordinary) {
            WriteNotAFile(con, roles[i]);
            return false;
        }
    }
    for (size_t i = 0; i < roles.size(); ++i) {
        for (size_t j = i + 1; j < roles.size(); ++j) {
            if (roles[i].name.empty() || roles[j].name.empty())
                continue;
            if ((roles[i].written || roles[j].written) && SameFile(ids[i], ids[j])) {
                WriteSameFile(con, roles[i], roles[j]);
                return false;
            }
        }
    }
    return true;
}

// The label of the output files a and b follows the kind of run.
std::string OutputLabel(uint8_t process) {
    return process == ProcessNormalize ? "Normalized games" : "Rated players";
}

} // namespace

void ShowBanner(Console& con) {
    WriteLineEnd(con);
    WriteLine(con, std::string(BannerNameIndent, ' ') + ProgramName);
    WriteLine(con, std::string(BannerVersionIndent, ' ') + "Version " + ProgramVersion);
    WriteLine(con, "     Rating Assignment, Normalization, & Game Separation");
    WriteLineEnd(con);
    WriteLine(con, std::string(BannerRuleIndent, ' ') + std::string(BannerRuleLength, '_'));
    WriteLineEnd(con);
    WriteLine(con, " Enter H or help, or item you want changed. When ready, press Enter..");
}

void ShowSettings(Console& con, const RunRec& rec) {
    WriteLineEnd(con);
    WriteItemLine(con, ItemIndent, "Process         1 : ", ProcessShown(rec.Process));
    const bool gamesRun = rec.Process == ProcessNormalize || rec.Process == ProcessSeparate;
    if (gamesRun) {
        WriteItemLine(con, ItemIndent, "Selection       2 : ", SelectionShown(con, rec.Selection));
        WriteItemLine(con, ItemIndent, "Consider level  3 : ", std::to_string(rec.ConsiderLevel));
        WriteItemLine(con, ItemIndent, "Auto-select     4 : ", std::to_string(rec.AutoSelect));
        WriteItemLine(con, ItemIndent, "Log             5 : ", LogShown(rec.Log));
        WriteItemLine(con, ItemIndent, "Learn           6 : ", LearnShown(rec.Learn));
        WriteLineEnd(con);
        WriteFileItemLine(con, ItemIndent, "PGN Input       7 : ", rec.PgnInputFile);
    } else if (rec.Process == ProcessRefresh) {
        WriteLineEnd(con);
    }
    WriteFileItemLine(con, ItemIndent, "Rating file     8 : ", rec.RatingFile);
    if (rec.Learn != 0 || rec.Process == ProcessRefresh)
        WriteFileItemLine(con, ItemIndent, "Learning file   9 : ", rec.LearningFile);
    else
        WriteFileItemLine(con, ReadOnlyIndent, "read only Learning file   9 : ", rec.LearningFile);
    if (rec.Process == ProcessNormalize) {
        WriteFileItemLine(con, OutputIndent, "output PGN Rated       a : ", rec.NormalizedOutFile);
    } else if (rec.Process == ProcessSeparate) {
        WriteFileItemLine(con, OutputIndent, "output PGN Ranked      a : ", rec.RatedOutFile);
        WriteFileItemLine(con, OutputIndent, "output PGN Unranked    b : ", rec.UnrankedOutFile);
    }
}

void EditItem(Console& con, const std::string& entry, RunRec& rec) {
    const int words = WordCount(entry);
    int item = words >= 1 && words <= 2 ? ItemNumberOf(NthWord(entry, 1)) : 0;
    if (item == 0) {
        WriteInvalidEntry(con);
        return;
    }
    const std::string value = NthWord(entry, 2);
    if (item == ItemProcess) {
        rec.Process = AskProcess(con, rec.Process, value);
        return;
    }
    // A refresh run reads neither games nor levels: only its two files can change.
    if (rec.Process == ProcessRefresh && item != ItemRatingFile && item != ItemLearningFile) {
        WriteInvalidEntry(con);
        return;
    }
    switch (item) {
    case ItemSelection:
        rec.Selection = AskSelection(con, rec.Process, rec.Selection, value);
        break;
    case ItemConsider:
        EditConsiderLevel(con, rec, value);
        break;
    case ItemAutoSelect:
        EditAutoSelect(con, rec, value);
        break;
    case ItemLog:
        rec.Log = AskYesNoSetting(con, rec.Log, "Write log file? y/n", value);
        break;
    case ItemLearn:
        rec.Learn = AskYesNoSetting(con, rec.Learn, "Update Learning file? y/n", value);
        break;
    case ItemPgnInput:
        EditInputFile(con, rec.PgnInputFile, value, PgnExtensions, "PGN Games input file",
                      DefaultPgnInputFile);
        break;
    case ItemRatingFile:
        EditInputFile(con, rec.RatingFile, value, RatingExtensions, "Rating file",
                      DefaultRatingFile);
        OfferLearningFile(con, rec);
        break;
    case ItemLearningFile:
        EditOutputFile(con, rec.LearningFile, value, "Learning file", DefaultLearningFile);
        break;
    case ItemOutputA:
        if (rec.Process == ProcessNormalize)
            EditOutputFile(con, rec.NormalizedOutFile, value, OutputLabel(rec.Process),
                           DefaultOutFile);
        else
            EditOutputFile(con, rec.RatedOutFile, value, OutputLabel(rec.Process), DefaultOutFile);
        break;
    case ItemOutputB:
        // Editable under normalization too, although it is shown only for kind 2.
        EditOutputFile(con, rec.UnrankedOutFile, value, OutputLabel(rec.Process),
                       DefaultUnrankedOutFile);
        break;
    default:
        break;
    }
}

uint8_t AskProcess(Console& con, uint8_t current, const std::string& value) {
    auto prompt = [&con] {
        WriteChoiceList(con, {"   1 Normalize & assign ratings only",
                              "   2 Normalize, assign, & separate games by ranking",
                              "   3 Update/Refresh rating values in Learning file (.LRN)"});
    };
    auto choose = [](const std::string& answer) -> std::optional<uint8_t> {
        const char first = answer[0];
        if (first >= '1' && first <= '3')
            return static_cast<uint8_t>(first - '1');
        return std::nullopt;
    };
    return AskUntilValid(con, value, current, prompt, choose);
}

int16_t AskSelection(Console& con, uint8_t process, int16_t current, const std::string& value) {
    auto prompt = [&con] {
        WriteChoiceList(con, {"   1 Select if either player matched",
                              "   2 Select only if both players matched"});
    };
    auto choose = [&con, process](const std::string& answer) -> std::optional<int16_t> {
        const char first = answer[0];
        if (first == '1')
            return 1;
        if (first != '2')
            return std::nullopt;
        if (process != ProcessNormalize)
            return 2;
        // Normalization alone writes every game: a game is always "selected"
        // by either player.
        Beep(con);
        WriteLineEnd(con);
        WriteLine(con, " choice must be 1 for normalization only");
        return 1;
    };
    return AskUntilValid(con, value, current, prompt, choose);
}

int16_t AskNumber(Console& con, int16_t fallback, const std::string& label,
                  const std::string& value) {
    auto prompt = [&con, &label] { WriteLabelPrompt(con, label); };
    auto choose = [](const std::string& answer) -> std::optional<int16_t> {
        if (IsDigitChar(answer[0]))
            return LowWord(TextToInt(answer));
        return std::nullopt;
    };
    // An empty answer means the usual level, not the current one.
    return AskUntilValid(con, value, fallback, prompt, choose);
}

uint8_t AskYesNoSetting(Console& con, uint8_t current, const std::string& label,
                        const std::string& value) {
    auto prompt = [&con, &label] { WriteLabelPrompt(con, label); };
    auto choose = [](const std::string& answer) -> std::optional<uint8_t> {
        const char first = answer[0];
        if (first == 'Y' || first == 'y')
            return 1;
        if (first == 'N' || first == 'n')
            return 0;
        return std::nullopt;
    };
    return AskUntilValid(con, value, current, prompt, choose);
}

void ShowHelp(Console& con) {
    ClearConsole(con);
    WriteLine(con, std::string(" ") + ProgramName + " has three types of runs:");
    WriteLineEnd(con);
    WriteLine(con, "    1). Rating assignment and normalization (only)");
    WriteLine(con, "    2). Assignment, normalization, and separation");
    WriteLine(con, "    3). Update ratings in Learning file (.LRN)");
    WriteLineEnd(con);
    WriteLine(con, " Option 1 corrects player names and assigns ratings, only.");
    WriteLine(con, " Option 2 splits the file of input PGN games into two files--those");
    WriteLine(con, " which have matched one or both players to the rating file, and those");
    WriteLine(con, " which have not. (Normalization refers to correction of player names.)");
    WriteLineEnd(con);
    WriteLine(con, " Two level settings are important for the first two options:");
    WriteLineEnd(con);
    WriteLine(con, "   Consider level - a value starting at 0 and less than, or equal to,");
    WriteLine(con, "   the \"Auto\" value (3 is usually a good default)");
    WriteLineEnd(con);
    WriteLine(con, "   Auto select level - generally, 9, possibly, 10");
    PressEnter(con);
    WriteLineEnd(con);
    WriteLine(con, " The process of matching player names that do not match perfectly");
    WriteLine(con, " produces a certainty value from 0 through 9. A Consideration level of");
    WriteLine(con, " (eg) 2 will signal the program to provide a selection menu to resolve the");
    WriteLine(con, " match whenever the certainty equals or exceeds 2; those players below");
    WriteLine(con, " are not considered. The Auto select value allows matches, equal and");
    WriteLine(con, " above, to be processed without manual intervention.");
    WriteLineEnd(con);
    WriteLine(con, " Auto select can be set below 9 but then no normalization will occur.");
    PressEnter(con);
    WriteLineEnd(con);
    WriteLine(con, " The third option is used only after major updates to the Rating file.");
    WriteLine(con, " It selects perfect matches between individuals in the Rating file and");
    WriteLine(con, " those in the Learning file and refreshes rating values (in .LRN).");
}

bool ValidateSettings(Console& con, RunRec& rec) {
    // Names are compared as typed, a to z without regard to case; no path is resolved.
    auto same = [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) == 0; };
    bool clash = false;
    if (rec.Process == ProcessNormalize) {
        clash = same(rec.PgnInputFile, rec.NormalizedOutFile);
        if (rec.Selection == 2) {
            // Left over from a rank-separation setting: switching Process keeps Selection.
            Beep(con);
            WriteLineEnd(con);
            WriteLine(con, " Selection for normalization (only) must allow either player.");
            WriteLine(con, " The value has been changed from 2 to 1.");
            PressEnter(con);
            rec.Selection = 1;
        }
    } else if (rec.Process == ProcessSeparate) {
        clash =
            same(rec.PgnInputFile, rec.RatedOutFile) || same(rec.PgnInputFile, rec.UnrankedOutFile);
    }
    clash =
        clash || same(rec.PgnInputFile, rec.LearningFile) || same(rec.RatingFile, rec.LearningFile);
    if (clash) {
        Beep(con);
        WriteLineEnd(con);
        WriteText(con, " Output file same as input file. Continue? y/n > ");
        if (!AskYesNo(con))
            return false;
    }
    // Whatever the names look like, the run must not start when it would
    // write a file that it reads, write one file in two roles, or open
    // something that is no file.
    return RolesAreSeparate(con, rec);
}
