// The files cadmelon-list never replaces.
//
// The program's folder holds more than its rating file: the settings file,
// the learning file with the user's decisions (and its backup), the games and
// the log. They are found by name: the settings of the output's own folder
// (its Cadmelon.INI, read by the program's settings reader) name the learning
// file and the game files; without settings the program's defaults do. Any
// other existing file is looked at: what does not read as a rating file is
// not replaced either.
#include "list/ListOutput.h"

#include <string>
#include <vector>

#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "ratings/RatingFile.h"
#include "settings/FileNames.h"
#include "settings/RunRec.h"

namespace {

// The settings file is a few hundred bytes; a larger file holds no settings.
constexpr size_t MaxSettingsBytes = 4096;
// An existing file is judged by its first lines.
constexpr size_t LookedAtLines = 2000;
constexpr size_t LookedAtLineLength = 4096;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string InFolder(const std::string& folder, const std::string& name) {
    if (!name.empty() && name[0] == '/')
        return name;
    return folder + "/" + name;
}

struct KnownFile {
    std::string name; // in the folder
    std::string what;
};

// The files of the folder that are not its rating file, by name.
std::vector<KnownFile> FolderFiles(const std::string& folder) {
    RunRec rec;
    SetDefaults(rec);
    const std::string settings = InFolder(folder, SettingsFileName);
    std::string bytes;
    int error = 0;
    const bool hasSettings =
        ReadWholeFile(settings, bytes, error, MaxSettingsBytes) && SettingsFromBytes(bytes, rec);
    const std::string named = hasSettings ? " named in " + settings : "";
    std::vector<KnownFile> files = {
        {SettingsFileName, "the settings file of cadmelon"},
        {LogFileName, "the log of cadmelon"},
        {rec.LearningFile, "the learning file" + named},
        {BackupFileName(rec.LearningFile), "the backup of the learning file" + named},
        {rec.PgnInputFile, "the game file" + named},
        {rec.NormalizedOutFile, "an output game file" + named},
        {rec.RatedOutFile, "an output game file" + named},
        {rec.UnrankedOutFile, "an output game file" + named},
    };
    for (KnownFile& file : files)
        file.name = InFolder(folder, file.name);
    return files;
}

bool IsTagLine(const std::string& line) {
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// What an existing file's first lines say it is: empty when they read as a
// rating file (or when there is nothing to read).
std::string ContentKind(const std::string& path) {
    LineReader reader;
    if (!OpenLineReader(reader, path))
        return "";
    RatingReaderState state;
    bool anyLine = false;
    bool accepted = false;
    bool tags = false;
    std::string line;
    for (size_t n = 0; n < LookedAtLines && ReadTextLine(reader, line, LookedAtLineLength); ++n) {
        std::string squeezed = line;
        SqueezeLongText(squeezed);
        tags |= IsTagLine(squeezed);
        const RatingLineVerdict verdict = JudgeRatingLine(state, line);
        anyLine |= verdict.kind != RatingLineKind::Empty;
        accepted |= verdict.kind == RatingLineKind::Accepted;
    }
    CloseLineReader(reader);
    if (tags)
        return "a PGN file of games";
    if (anyLine && !accepted)
        return "not a rating file: none of its lines is a name and a rating";
    return "";
}

} // namespace

std::string ForeignOutput(const std::string& output) {
    if (output == StandardOutputName)
        return "";
    const FileIdentity identity = IdentityOf(output);
    for (const KnownFile& file : FolderFiles(FolderOf(output)))
        if (SameFile(identity, IdentityOf(file.name)))
            return file.what;
    if (identity.exists && identity.ordinary)
        return ContentKind(output);
    return "";
}
