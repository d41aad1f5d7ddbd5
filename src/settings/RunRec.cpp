// The settings record, its 409-byte image and the settings file.
//
// The settings file "Cadmelon.INI" holds one line: the encoded image followed
// by CR LF. The encoding keeps the image free of zero bytes (and of CR and
// LF) so that it fits one text line:
//   - bytes 0..5 carry six marker values m0..m5, the first six values of
//     1..254 (10 and 13 skipped) that do not occur in bytes 6..407;
//   - every 0 in bytes 6..407 becomes m0;
//   - runs of m0 are then shrunk, longest level first, always at the first
//     occurrence in the whole text: 256 copies become m1, 33 become m2,
//     8 become m3, 4 become m4 and 2 become m5.
// A run of R zeros therefore comes out as a m1, b m2, c m3, d m4, e m5 and
// f m0 with R = 256a + 33b + 8c + 4d + 2e + f, b <= 7, c <= 4, d, e, f <= 1.
// Unused header positions hold 255 and are still read as markers when the
// line is decoded.
#include "settings/RunRec.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "MiscUnit/Fatal.h"
#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "filesafety/FileChecks.h"
#include "settings/SettingsConstants.h"

namespace {

// Offsets of the image (a file format: they must not move).
constexpr int HeaderSize = 6;
constexpr int VersionOffset = 6;
constexpr int PgnInputOffset = 13;
constexpr int RatingOffset = 77;
constexpr int NormalizedOutOffset = 141;
constexpr int RatedOutOffset = 205;
constexpr int UnrankedOutOffset = 269;
constexpr int LearningOffset = 333;
constexpr int ProcessOffset = 397;
constexpr int SelectionOffset = 398;
constexpr int ConsiderLevelOffset = 400;
constexpr int AutoSelectOffset = 402;
constexpr int RunCountOffset = 404;
constexpr int LearnOffset = 406;
constexpr int LogOffset = 407;
// The last byte, always 0: it ends the encoded text.
constexpr int EndOffset = RunRecSize - 1;
// The encoded and the decoded text without the end byte.
constexpr size_t TextLength = RunRecSize - 1;

constexpr int MarkerCount = 6;
constexpr uint8_t UnusedMarker = 255;
constexpr int LowestMarker = 1;
constexpr int HighestMarker = 254;
// Run length of each marker level; level 0 is the single zero byte.
constexpr size_t RunLengths[MarkerCount] = {1, 256, 33, 8, 4, 2};
// The decoder works in a buffer of twice the image (its end byte included),
// so a damaged line may grow to this many characters and no further.
constexpr size_t MaxDecodedText = 2 * RunRecSize - 1;
// The loader reads the file into a buffer of one image.
constexpr size_t MaxSettingsFileSize = RunRecSize;
// The loader cuts this many bytes, the line end, off the file.
constexpr size_t LineEndLength = 2;

inline const char* const LineEnd = "\r\n";
inline const char* const ShortReadMessage = "INI logic #1849";
inline const char* const NewVersionMessage = " defaults will be set (new version)";

inline const char* const LearningExtension = ".lrn";
inline const char* const BackupExtension = ".bak";
// LearningFileName deletes the dot and up to this many characters after it.
constexpr size_t ReplacedExtensionLength = 4;

void PutShortText(RunRecImage& image, int offset, const std::string& text, size_t maxLength) {
    size_t length = text.size() < maxLength ? text.size() : maxLength;
    image[static_cast<size_t>(offset)] = static_cast<uint8_t>(length);
    std::memcpy(image.data() + offset + 1, text.data(), length);
}

std::string GetShortText(const RunRecImage& image, int offset, size_t maxLength) {
    size_t length = image[static_cast<size_t>(offset)];
    if (length > maxLength)
        length = maxLength;
    return std::string(reinterpret_cast<const char*>(image.data()) + offset + 1, length);
}

void PutInt16(RunRecImage& image, int offset, int16_t value) {
    uint16_t bits = static_cast<uint16_t>(value);
    image[static_cast<size_t>(offset)] = static_cast<uint8_t>(bits & 0xFF);
    image[static_cast<size_t>(offset) + 1] = static_cast<uint8_t>(bits >> 8);
}

int16_t GetInt16(const RunRecImage& image, int offset) {
    uint16_t bits = static_cast<uint16_t>(image[static_cast<size_t>(offset)] |
                                          (image[static_cast<size_t>(offset) + 1] << 8));
    return static_cast<int16_t>(bits);
}

// The settings file's bytes as the loader sees them: the line end (the last
// two bytes) cut off, and the text ended at its first zero byte.
std::string FileText(const std::string& bytes) {
    if (bytes.size() < LineEndLength)
        return std::string();
    std::string text = bytes.substr(0, bytes.size() - LineEndLength);
    size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return text;
}

enum class FileVerdict { Foreign, Damaged, Decoded };

// Whether the file bytes hold this version's settings and decode into image:
// the verdict of loading, which the check before saving asks too.
FileVerdict DecodeSettingsFile(const std::string& bytes, RunRecImage& image) {
    std::string text = FileText(bytes);
    if (text.find(VersionText) == std::string::npos)
        return FileVerdict::Foreign;
    // A file larger than the read buffer counts as one that does not decode.
    if (bytes.size() > MaxSettingsFileSize)
        return FileVerdict::Damaged;
    return DecodeSettings(text, image) ? FileVerdict::Decoded : FileVerdict::Damaged;
}

enum class SettingsRead { Missing, TooLarge, Short, Read };

// Reads the settings file, which is never larger than the loader's buffer:
// a larger file is known by its size and not read at all, so that no file
// put in its place can cost memory. Missing: it cannot be opened (or is no
// ordinary file); Short: fewer bytes arrived than its size.
SettingsRead ReadSettingsFile(std::string& bytes) {
    bytes.clear();
    int error = 0;
    const int fd = OpenOrdinaryFile(SettingsFileName, O_RDONLY, error);
    if (fd < 0)
        return SettingsRead::Missing;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        close(fd);
        return SettingsRead::Missing;
    }
    if (info.st_size > static_cast<off_t>(MaxSettingsFileSize)) {
        close(fd);
        return SettingsRead::TooLarge;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    // One byte more than the buffer, to see a file that grew meanwhile.
    char buffer[MaxSettingsFileSize + 1];
    size_t got = 0;
    while (got < sizeof buffer) {
        const ssize_t part = read(fd, buffer + got, sizeof buffer - got);
        if (part < 0 && errno == EINTR)
            continue;
        if (part < 0) {
            close(fd);
            return SettingsRead::Missing;
        }
        if (part == 0)
            break;
        got += static_cast<size_t>(part);
    }
    close(fd);
    if (got > MaxSettingsFileSize)
        return SettingsRead::TooLarge;
    if (got < size)
        return SettingsRead::Short;
    bytes.assign(buffer, size);
    return SettingsRead::Read;
}

// Beep, " defaults will be set (new version)", Enter.
void ShowDamagedSettings(Console& con) {
    Beep(con);
    WriteLineEnd(con);
    WriteLine(con, NewVersionMessage);
    PressEnter(con);
}

} // namespace

void SetDefaults(RunRec& rec) {
    rec.VersionStamp = VersionText;
    rec.Selection = DefaultSelection;
    rec.ConsiderLevel = DefaultConsiderLevel;
    rec.AutoSelect = DefaultAutoSelect;
    rec.RunCount = 0;
    rec.Learn = DefaultLearn;
    rec.Log = DefaultLog;
    rec.Process = ProcessNormalize;
    rec.PgnInputFile = DefaultPgnInputFile;
    rec.RatingFile = DefaultRatingFile;
    rec.LearningFile = LearningFileName(rec.RatingFile);
    rec.NormalizedOutFile = DefaultOutFile;
    rec.RatedOutFile = DefaultOutFile;
    rec.UnrankedOutFile = DefaultUnrankedOutFile;
}

void NormalizeRunRec(RunRec& rec) {
    CutText(rec.VersionStamp, MaxVersionStamp);
    CutText(rec.PgnInputFile, MaxFileName);
    CutText(rec.RatingFile, MaxFileName);
    CutText(rec.NormalizedOutFile, MaxFileName);
    CutText(rec.RatedOutFile, MaxFileName);
    CutText(rec.UnrankedOutFile, MaxFileName);
    CutText(rec.LearningFile, MaxFileName);
}

std::string LearningFileName(const std::string& name) {
    std::string result = name;
    size_t dot = result.find('.');
    if (dot != std::string::npos)
        result.erase(dot, ReplacedExtensionLength);
    result += LearningExtension;
    CutText(result, MaxFileName);
    return result;
}

std::string BackupFileName(const std::string& learningFile) {
    // A "." in a folder name says nothing about the file: the cut is made in
    // the file's own name, so the backup stands beside the file.
    const size_t slash = learningFile.rfind('/');
    const size_t ownName = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = learningFile.find('.', ownName);
    if (dot == std::string::npos)
        return "";
    std::string backup = learningFile.substr(0, dot) + BackupExtension;
    CutText(backup, MaxFileName);
    return backup;
}

void PackRunRec(const RunRec& rec, RunRecImage& image) {
    image.fill(0);
    PutShortText(image, VersionOffset, rec.VersionStamp, MaxVersionStamp);
    PutShortText(image, PgnInputOffset, rec.PgnInputFile, MaxFileName);
    PutShortText(image, RatingOffset, rec.RatingFile, MaxFileName);
    PutShortText(image, NormalizedOutOffset, rec.NormalizedOutFile, MaxFileName);
    PutShortText(image, RatedOutOffset, rec.RatedOutFile, MaxFileName);
    PutShortText(image, UnrankedOutOffset, rec.UnrankedOutFile, MaxFileName);
    PutShortText(image, LearningOffset, rec.LearningFile, MaxFileName);
    image[ProcessOffset] = rec.Process;
    PutInt16(image, SelectionOffset, rec.Selection);
    PutInt16(image, ConsiderLevelOffset, rec.ConsiderLevel);
    PutInt16(image, AutoSelectOffset, rec.AutoSelect);
    PutInt16(image, RunCountOffset, rec.RunCount);
    image[LearnOffset] = rec.Learn;
    image[LogOffset] = rec.Log;
}

void UnpackRunRec(const RunRecImage& image, RunRec& rec) {
    rec.VersionStamp = GetShortText(image, VersionOffset, MaxVersionStamp);
    rec.PgnInputFile = GetShortText(image, PgnInputOffset, MaxFileName);
    rec.RatingFile = GetShortText(image, RatingOffset, MaxFileName);
    rec.NormalizedOutFile = GetShortText(image, NormalizedOutOffset, MaxFileName);
    rec.RatedOutFile = GetShortText(image, RatedOutOffset, MaxFileName);
    rec.UnrankedOutFile = GetShortText(image, UnrankedOutOffset, MaxFileName);
    rec.LearningFile = GetShortText(image, LearningOffset, MaxFileName);
    rec.Process = image[ProcessOffset];
    rec.Selection = GetInt16(image, SelectionOffset);
    rec.ConsiderLevel = GetInt16(image, ConsiderLevelOffset);
    rec.AutoSelect = GetInt16(image, AutoSelectOffset);
    rec.RunCount = GetInt16(image, RunCountOffset);
    rec.Learn = image[LearnOffset];
    rec.Log = image[LogOffset];
}

bool EncodeSettings(RunRecImage& image, std::string& encoded) {
    encoded.clear();
    for (int i = 0; i < HeaderSize; ++i)
        image[static_cast<size_t>(i)] = UnusedMarker;
    bool present[256] = {};
    for (size_t i = HeaderSize; i < TextLength; ++i)
        present[image[i]] = true;
    int found = 0;
    for (int value = LowestMarker; value <= HighestMarker && found < MarkerCount; ++value) {
        if (value == '\n' || value == '\r' || present[value])
            continue;
        image[static_cast<size_t>(found++)] = static_cast<uint8_t>(value);
    }
    if (found == 0)
        return false;

    const char zeroMarker = static_cast<char>(image[0]);
    for (size_t i = HeaderSize; i < TextLength; ++i)
        if (image[i] == 0)
            image[i] = static_cast<uint8_t>(zeroMarker);
    image[EndOffset] = 0;

    std::string text(reinterpret_cast<const char*>(image.data()), TextLength);
    if (found >= 2) {
        for (int level = 1; level < found; ++level) {
            const std::string run(RunLengths[level], zeroMarker);
            const std::string marker(1, static_cast<char>(image[static_cast<size_t>(level)]));
            while (StrReplaceFirst(marker, run, text)) {
            }
        }
    }
    // The encoded text is left in the image, ended by a zero byte.
    image.fill(0);
    std::memcpy(image.data(), text.data(), text.size());
    encoded = text;
    return true;
}

bool DecodeSettings(const std::string& text, RunRecImage& image) {
    // The text ends at its first zero byte, as a zero-terminated text does.
    std::string work = text.substr(0, text.find('\0'));
    if (work.size() > MaxDecodedText)
        return false;
    // Without a whole header there is nothing after it to expand, and the
    // text cannot have the length of an image.
    if (work.size() < static_cast<size_t>(HeaderSize))
        return false;
    const char zeroMarker = work[0];
    for (int level = MarkerCount - 1; level >= 1; --level) {
        const char marker = work[static_cast<size_t>(level)];
        const size_t runLength = RunLengths[level];
        // The header is never searched; every expansion happens after it.
        size_t at = work.find(marker, HeaderSize);
        while (at != std::string::npos) {
            if (work.size() - 1 + runLength > MaxDecodedText)
                return false;
            work.replace(at, 1, runLength, zeroMarker);
            at = work.find(marker, HeaderSize);
        }
    }
    if (work.size() != TextLength)
        return false;
    image.fill(0);
    for (size_t i = HeaderSize; i < TextLength; ++i)
        image[i] = work[i] == zeroMarker ? 0 : static_cast<uint8_t>(work[i]);
    return true;
}

bool SettingsFromBytes(const std::string& bytes, RunRec& rec) {
    RunRecImage image{};
    if (DecodeSettingsFile(bytes, image) != FileVerdict::Decoded)
        return false;
    UnpackRunRec(image, rec);
    return true;
}

bool LoadSettings(Console& con, RunRec& rec) {
    std::string bytes;
    switch (ReadSettingsFile(bytes)) {
    case SettingsRead::Missing:
        return false;
    case SettingsRead::TooLarge:
        ShowDamagedSettings(con);
        return false;
    case SettingsRead::Short:
        FatalError(con, ShortReadMessage);
    case SettingsRead::Read:
        break;
    }

    RunRecImage image{};
    switch (DecodeSettingsFile(bytes, image)) {
    case FileVerdict::Foreign:
        return false;
    case FileVerdict::Damaged:
        ShowDamagedSettings(con);
        return false;
    case FileVerdict::Decoded:
        break;
    }
    UnpackRunRec(image, rec);
    return true;
}

namespace {

// Whether a plain create of the settings file would have worked: an ordinary
// file that takes writes, or a new file in a folder that takes it. Only then
// is a failed replacement worth telling; a file that cannot be created is
// left alone without a word.
bool CouldBeCreated() {
    struct stat info;
    if (stat(SettingsFileName, &info) != 0)
        return errno == ENOENT && access(".", W_OK | X_OK) == 0;
    return S_ISREG(info.st_mode) && WriteRefusal(SettingsFileName) == 0;
}

// Writes the settings file; the error worth telling, or 0.
int WriteSettingsFile(RunRec& rec) {
    RunRecImage image{};
    PackRunRec(rec, image);
    const RunRecImage saved = image;
    std::string encoded;
    if (!EncodeSettings(image, encoded))
        return 0;
    const std::string content = encoded + LineEnd;
    // A file that would not load back as these very settings is not worth
    // writing over one that does: with fewer than six free markers a byte 255
    // in the record is read back as a marker, and a text of the full image
    // length does not fit the loader's buffer together with its line end.
    RunRecImage check{};
    if (DecodeSettingsFile(content, check) != FileVerdict::Decoded || check != saved)
        return 0;
    int error = 0;
    if (ReplaceFileAtomically(SettingsFileName, content, error) || !CouldBeCreated())
        return 0;
    return error != 0 ? error : EIO;
}

} // namespace

void SaveSettings(Console& con, RunRec& rec) {
    const int error = WriteSettingsFile(rec);
    if (error == 0)
        return;
    Beep(con);
    WriteLine(con, std::string(" could not write ") + SettingsFileName + " - " + ErrorText(error));
}
