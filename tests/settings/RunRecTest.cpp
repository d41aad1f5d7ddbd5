// Tests of the settings record, its image, its encoding and the settings file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "settings/RunRec.h"

namespace {

// Every kind of damage gives this same text. It waits for Enter, which is why the tests that
// expect it put a line into the script.
const std::string DamagedTranscript =
    "\a\n defaults will be set (new version)\n\n Press Enter to continue... ";

// The conversion to uint8_t makes bytes above 127 compare as 128 to 255 even where char is signed.
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

RunRec DefaultRecord() {
    RunRec rec;
    SetDefaults(rec);
    return rec;
}

// The tests compare records through their images, since an image holds all fields at once. It
// starts as zeros so that a byte the packing might not write cannot differ by chance.
RunRecImage ImageOf(const RunRec& rec) {
    RunRecImage image{};
    PackRunRec(rec, image);
    return image;
}

// An image whose bytes 6..407 are all 'A' except a run of zeros of the
// given length starting at byte 7.
RunRecImage ImageWithZeroRun(size_t length) {
    // Bytes 0 to 5 stay zero as the room for the markers, and byte 408 stays zero as the end. Byte
    // 6 remains 'A' and so separates the run from the header. With a length of 300 the zeros fill
    // bytes 7 to 306 and 'A' the bytes 307 to 407. A length above 401 would run into the end byte.
    RunRecImage image{};
    for (size_t i = 6; i < RunRecSize - 1; ++i)
        image[i] = 'A';
    for (size_t i = 0; i < length; ++i)
        image[7 + i] = 0;
    return image;
}

// A record with names of every length and many byte values; the numbers too.
RunRec VariedRecord(std::mt19937& random) {
    // The names leave the 114 values from 141 to 254 unused. The numbers fill only 11 bytes of the
    // image and the length bytes stay at 63 or below, so more than six of those values remain free
    // whatever is drawn.
    auto name = [&random](size_t maxLength) {
        std::uniform_int_distribution<size_t> length(0, maxLength);
        // Printable bytes and a few above 127 keep at least six markers free.
        std::uniform_int_distribution<int> byte(32, 140);
        std::string text(length(random), ' ');
        for (char& ch : text)
            ch = static_cast<char>(byte(random));
        return text;
    };
    std::uniform_int_distribution<int> any16(INT16_MIN, INT16_MAX);
    std::uniform_int_distribution<int> small(0, 3);
    RunRec rec;
    rec.VersionStamp = "@3.5";
    // Up to 70 characters, seven more than the field holds, so that cutting is exercised too. The
    // round trip tests run NormalizeRunRec on the record before they pack or save it.
    rec.PgnInputFile = name(70);
    rec.RatingFile = name(63);
    rec.NormalizedOutFile = name(20);
    rec.RatedOutFile = name(63);
    rec.UnrankedOutFile = name(5);
    rec.LearningFile = name(63);
    rec.Process = static_cast<uint8_t>(small(random));
    rec.Selection = static_cast<int16_t>(any16(random));
    rec.ConsiderLevel = static_cast<int16_t>(any16(random));
    rec.AutoSelect = static_cast<int16_t>(any16(random));
    rec.RunCount = static_cast<int16_t>(any16(random));
    rec.Learn = static_cast<uint8_t>(small(random));
    rec.Log = static_cast<uint8_t>(small(random));
    return rec;
}

// A record in which nearly every candidate marker value occurs, leaving the
// given number of values of 1..254 (10 and 13 aside) free.
RunRec RecordLeavingFreeMarkers(int freeCount, bool with255) {
    // Counting down leaves the highest values free: a count of 2 frees 254 and 253. The low values
    // must be the used ones, because length bytes and default numbers such as 1, 2, 9 and 63 occur
    // in the image anyway and would otherwise take away a value meant to be free.
    std::string values;
    int skipped = 0;
    for (int v = 254; v >= 1; --v) {
        if (v == 10 || v == 13)
            continue;
        if (skipped < freeCount) {
            ++skipped;
            continue;
        }
        values += static_cast<char>(v);
    }
    if (with255)
        values += static_cast<char>(255);
    // The defaults supply the stamp and the small numbers; the six names are all overwritten
    // below, those beyond the last value with an empty text.
    RunRec rec = DefaultRecord();
    std::string* fields[] = {&rec.PgnInputFile, &rec.RatingFile,      &rec.NormalizedOutFile,
                             &rec.RatedOutFile, &rec.UnrankedOutFile, &rec.LearningFile};
    // There are 252 candidates. With none left free they fill four names of 63 characters exactly,
    // and the last two become empty, since substr accepts a start equal to the length.
    size_t used = 0;
    for (std::string* field : fields) {
        *field = values.substr(used, MaxFileName);
        used += field->size();
    }
    // Guards the helper itself: if the values did not fit into the six names, more markers would
    // be free than the caller asked for.
    EXPECT_EQ(used, values.size());
    return rec;
}

} // namespace

TEST(SetDefaults, WritesEveryDefault) {
    RunRec rec;
    // A value that is not the default, to show that the call overwrites what a used record holds.
    rec.RunCount = 41;
    SetDefaults(rec);
    EXPECT_EQ(rec.VersionStamp, "@3.5");
    EXPECT_EQ(rec.PgnInputFile, "Trial.txt");
    EXPECT_EQ(rec.RatingFile, "RateAll.txt");
    EXPECT_EQ(rec.NormalizedOutFile, "TrialOut.txt");
    EXPECT_EQ(rec.RatedOutFile, "TrialOut.txt");
    EXPECT_EQ(rec.UnrankedOutFile, "toss.txt");
    EXPECT_EQ(rec.LearningFile, "RateAll.lrn");
    EXPECT_EQ(rec.Process, 0);
    EXPECT_EQ(rec.Selection, 1);
    EXPECT_EQ(rec.ConsiderLevel, 2);
    EXPECT_EQ(rec.AutoSelect, 9);
    EXPECT_EQ(rec.RunCount, 0);
    EXPECT_EQ(rec.Learn, 1);
    EXPECT_EQ(rec.Log, 1);
}

// The first period in the whole text counts, even one in a folder name, and up to four characters
// go from there. "top.list" loses ".lis" and becomes "topt", then gets ".lrn". The result is cut
// to 63 characters: 62 letters leave room for the period only, and 63 leave none, so the name
// comes back unchanged.
TEST(LearningFileName, ReplacesTheFirstDotAndThreeCharacters) {
    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {"RateAll.txt", "RateAll.lrn"},
        {"RATINGS", "RATINGS.lrn"},
        {"top.list", "topt.lrn"},
        {"C:\\CHESS.DIR\\RATEALL.TXT", "C:\\CHESS\\RATEALL.TXT.lrn"},
        {"a.b", "a.lrn"},
        {"", ".lrn"},
        {std::string(62, 'x'), std::string(62, 'x') + "."},
        {std::string(63, 'x'), std::string(63, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LearningFileName(c.name), c.expected);
    }
}

// The stamp holds 6 characters and the file names 63. The 64 letters test the limit just one past
// the end, and the input file name shows that a text that fits is not touched.
TEST(NormalizeRunRec, CutsEveryTextToItsField) {
    RunRec rec = DefaultRecord();
    rec.VersionStamp = "@3.5 extra";
    rec.RatingFile = std::string(100, 'r');
    rec.LearningFile = std::string(64, 'l');
    NormalizeRunRec(rec);
    EXPECT_EQ(rec.VersionStamp, "@3.5 e");
    EXPECT_EQ(rec.RatingFile, std::string(63, 'r'));
    EXPECT_EQ(rec.LearningFile, std::string(63, 'l'));
    EXPECT_EQ(rec.PgnInputFile, "Trial.txt");
}

// A text is stored as a length byte followed by its characters, padded with zeros to the full
// field. The stamp takes 1 + 6 bytes from 6 to 12, and each name 1 + 63, so the names start at 13,
// 77, 141, 205, 269 and 333 and the numbers at 397. Moving a field would change the encoded file
// and make saved settings unreadable.
TEST(PackRunRec, LaysOutTheFieldsAtTheirOffsets) {
    RunRec rec = DefaultRecord();
    rec.Process = 2;
    rec.Selection = 2;
    // A negative level shows both the sign and the byte order: -2 is 0xFFFE, stored with the low
    // byte first as FE FF.
    rec.ConsiderLevel = -2;
    rec.AutoSelect = 10;
    rec.RunCount = 0x1234;
    rec.Learn = 0;
    rec.Log = 1;
    RunRecImage image = ImageOf(rec);
    // The first six bytes belong to no field; the encoding puts its markers there.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image[i], 0);
    EXPECT_EQ(image[6], 4);
    EXPECT_EQ(std::string(image.begin() + 7, image.begin() + 11), "@3.5");
    EXPECT_EQ(image[11], 0);
    EXPECT_EQ(image[13], 9);
    EXPECT_EQ(std::string(image.begin() + 14, image.begin() + 23), "Trial.txt");
    EXPECT_EQ(image[77], 11);
    EXPECT_EQ(image[141], 12);
    EXPECT_EQ(image[205], 12);
    EXPECT_EQ(image[269], 8);
    EXPECT_EQ(image[333], 11);
    EXPECT_EQ(std::string(image.begin() + 334, image.begin() + 345), "RateAll.lrn");
    EXPECT_EQ(image[397], 2);
    EXPECT_EQ(image[398], 2);
    EXPECT_EQ(image[399], 0);
    EXPECT_EQ(image[400], 0xFE);
    EXPECT_EQ(image[401], 0xFF);
    EXPECT_EQ(image[402], 10);
    EXPECT_EQ(image[404], 0x34);
    EXPECT_EQ(image[405], 0x12);
    EXPECT_EQ(image[406], 0);
    EXPECT_EQ(image[407], 1);
    EXPECT_EQ(image[408], 0);

    RunRec back;
    UnpackRunRec(image, back);
    EXPECT_EQ(back.ConsiderLevel, -2);
    EXPECT_EQ(back.RunCount, 0x1234);
    EXPECT_EQ(back.LearningFile, "RateAll.lrn");
    // Packing the unpacked record again compares all fields at once, including those not checked
    // one by one above.
    EXPECT_EQ(ImageOf(back), image);
}

TEST(UnpackRunRec, CutsTextsToTheirFields) {
    RunRecImage image = ImageOf(DefaultRecord());
    // A length byte read from a file can be larger than its field. It must be cut, or the text
    // would run into the next field.
    image[6] = 200; // version stamp length beyond its 6 characters
    image[77] = 255;
    RunRec rec;
    UnpackRunRec(image, rec);
    EXPECT_EQ(rec.VersionStamp.size(), 6u);
    // Only the first four characters are compared, because the other two come from the padding of
    // the field.
    EXPECT_EQ(rec.VersionStamp.substr(0, 4), "@3.5");
    EXPECT_EQ(rec.RatingFile.size(), 63u);
    EXPECT_EQ(rec.RatingFile.substr(0, 11), "RateAll.txt");
}

TEST(EncodeSettings, EncodesTheDefaultRecordToTheKnownText) {
    // The first six bytes are the markers, the lowest values the record does not use: 1, 2, 4, 8,
    // 9, 11 and 12 occur in it, and 10 and 13 are barred, which leaves 3, 5, 6, 7, 14 and 15. They
    // stand for 1, 256, 33, 8, 4 and 2 zeros. After "Trial.txt" come 54 zeros, written as 06 07 07
    // 0e 03: 33 + 8 + 8 + 4 + 1.
    const std::vector<uint8_t> expected = {
        0x03, 0x05, 0x06, 0x07, 0x0e, 0x0f, 0x04, 0x40, 0x33, 0x2e, 0x35, 0x0f, 0x09, 0x54, 0x72,
        0x69, 0x61, 0x6c, 0x2e, 0x74, 0x78, 0x74, 0x06, 0x07, 0x07, 0x0e, 0x03, 0x0b, 0x52, 0x61,
        0x74, 0x65, 0x41, 0x6c, 0x6c, 0x2e, 0x74, 0x78, 0x74, 0x06, 0x07, 0x07, 0x0f, 0x03, 0x0c,
        0x54, 0x72, 0x69, 0x61, 0x6c, 0x4f, 0x75, 0x74, 0x2e, 0x74, 0x78, 0x74, 0x06, 0x07, 0x07,
        0x0f, 0x0c, 0x54, 0x72, 0x69, 0x61, 0x6c, 0x4f, 0x75, 0x74, 0x2e, 0x74, 0x78, 0x74, 0x06,
        0x07, 0x07, 0x0f, 0x08, 0x74, 0x6f, 0x73, 0x73, 0x2e, 0x74, 0x78, 0x74, 0x06, 0x07, 0x07,
        0x0e, 0x0f, 0x0b, 0x52, 0x61, 0x74, 0x65, 0x41, 0x6c, 0x6c, 0x2e, 0x6c, 0x72, 0x6e, 0x06,
        0x07, 0x07, 0x0e, 0x01, 0x03, 0x02, 0x03, 0x09, 0x0f, 0x03, 0x01, 0x01};
    const RunRecImage original = ImageOf(DefaultRecord());
    // Encoding works inside the image it is given and destroys it, so the original is kept apart
    // for the comparison after decoding.
    RunRecImage image = original;
    std::string encoded;
    ASSERT_TRUE(EncodeSettings(image, encoded));
    EXPECT_EQ(encoded.size(), 117u);
    EXPECT_EQ(Bytes(encoded), expected);
    // The text is also left in the image, ended by a zero byte.
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 117), expected);
    EXPECT_EQ(image[117], 0);

    RunRecImage decoded{};
    // Filled with a value that is not zero, so decoding must itself write every byte, including
    // the six at the front and the zero at the end.
    decoded.fill(0xAA);
    ASSERT_TRUE(DecodeSettings(encoded, decoded));
    EXPECT_EQ(decoded, original);
}

// A run is taken apart from the largest step down: 256, 33, 8, 4, 2 and 1 zeros. For 300 that
// gives 256 + 33 + 8 + 2 + 1, the markers 2, 3, 4, 6 and 1. The marker order is not the size order
// throughout: the first marker is the single zero, the second the largest run.
TEST(EncodeSettings, WritesZeroRunsLevelByLevel) {
    // Markers for an image of 'A' and zeros: 1, 2, 3, 4, 5, 6.
    struct Case {
        size_t zeros;
        std::vector<uint8_t> run;
    } cases[] = {
        {300, {2, 3, 4, 6, 1}},
        {64, {3, 4, 4, 4, 5, 6, 1}},
        {1, {1}},
        {2, {6}},
        {3, {6, 1}},
        {256, {2}},
        {255, {3, 3, 3, 3, 3, 3, 3, 4, 4, 4}},
        {32, {4, 4, 4, 4}},
        {7, {5, 6, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zeros) + " zeros");
        const RunRecImage original = ImageWithZeroRun(c.zeros);
        RunRecImage image = original;
        std::string encoded;
        ASSERT_TRUE(EncodeSettings(image, encoded));
        const std::vector<uint8_t> header = {1, 2, 3, 4, 5, 6, 'A'};
        std::vector<uint8_t> expected(header);
        expected.reserve(RunRecSize);
        expected.insert(expected.end(), c.run.begin(), c.run.end());
        // The text covers the 408 bytes before the end byte. Without the 7 of the header and the
        // zeros of the run the rest is 'A': for 300 zeros, 408 - 7 - 300 = 101 letters.
        expected.resize(expected.size() + RunRecSize - 1 - header.size() - c.zeros, 'A');
        EXPECT_EQ(Bytes(encoded), expected);
        RunRecImage decoded{};
        ASSERT_TRUE(DecodeSettings(encoded, decoded));
        EXPECT_EQ(decoded, original);
    }
}

TEST(EncodeSettings, SkipsValuesInTheRecordAndLineEnds) {
    RunRecImage image = ImageWithZeroRun(0);
    // With 1 and 3 in use the search takes 2 and then goes on from 4, giving 2, 4, 5, 6, 7 and 8.
    image[20] = 1;
    image[21] = 3;
    // Each encoding gets a fresh copy, because the call overwrites the image and the next step
    // still needs it.
    RunRecImage copy = image;
    std::string encoded;
    ASSERT_TRUE(EncodeSettings(copy, encoded));
    EXPECT_EQ(Bytes(encoded.substr(0, 6)), (std::vector<uint8_t>{2, 4, 5, 6, 7, 8}));
    // With 10 and 13 taken as well, the markers jump over them.
    image[22] = 2;
    image[23] = 4;
    image[24] = 5;
    image[25] = 6;
    copy = image;
    ASSERT_TRUE(EncodeSettings(copy, encoded));
    EXPECT_EQ(Bytes(encoded.substr(0, 6)), (std::vector<uint8_t>{7, 8, 9, 11, 12, 14}));
}

// Without a single free value there is no way to write a zero byte, so the record has no text at
// all. The old content of the result must be cleared, or a caller could take it for the new text.
TEST(EncodeSettings, GivesNoTextWhenNoMarkerIsFree) {
    RunRecImage image = ImageOf(RecordLeavingFreeMarkers(0, false));
    std::string encoded = "old";
    EXPECT_FALSE(EncodeSettings(image, encoded));
    EXPECT_TRUE(encoded.empty());
}

// Two free values serve as the markers for one zero and for 256 zeros; the other four stay at 255.
// This decodes correctly only because no byte of this record is 255. SaveSettings is tested below
// with a record where one is.
TEST(EncodeSettings, KeepsUnfoundMarkersAt255) {
    RunRecImage original = ImageOf(RecordLeavingFreeMarkers(2, false));
    RunRecImage image = original;
    std::string encoded;
    ASSERT_TRUE(EncodeSettings(image, encoded));
    EXPECT_EQ(Bytes(encoded.substr(0, 6)), (std::vector<uint8_t>{253, 254, 255, 255, 255, 255}));
    RunRecImage decoded{};
    ASSERT_TRUE(DecodeSettings(encoded, decoded));
    EXPECT_EQ(decoded, original);
}

TEST(DecodeSettings, RoundTripsVariedRecords) {
    // The fixed seed makes each run of the test draw the same records, so a failing round can be
    // repeated by its number.
    std::mt19937 random(1849);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        RunRec rec = VariedRecord(random);
        NormalizeRunRec(rec);
        const RunRecImage original = ImageOf(rec);
        RunRecImage image = original;
        std::string encoded;
        ASSERT_TRUE(EncodeSettings(image, encoded));
        // The text may be no longer than the image without its end byte, since it is built in the
        // same space.
        EXPECT_LE(encoded.size(), 408u);
        // Each zero of the record is written through a marker, and a zero byte in a text makes
        // decoding refuse it.
        EXPECT_EQ(encoded.find('\0'), std::string::npos);
        RunRecImage decoded{};
        ASSERT_TRUE(DecodeSettings(encoded, decoded));
        EXPECT_EQ(decoded, original);
        RunRec back;
        UnpackRunRec(decoded, back);
        // The second comparison covers unpacking, which the check of the decoded image alone does
        // not reach.
        EXPECT_EQ(ImageOf(back), original);
    }
}

// Decoding succeeds only if the text unfolds to exactly the size of an image. A failure must leave
// the target alone, so that a caller can go on using what it had.
TEST(DecodeSettings, RefusesTextsThatDoNotGiveAnImage) {
    std::string good;
    RunRecImage image = ImageOf(DefaultRecord());
    ASSERT_TRUE(EncodeSettings(image, good));

    std::string oneLonger = good;
    // Position 20 lies inside "Trial.txt" in the encoded default record. A plain letter added or
    // removed there changes the unfolded size by exactly one byte, the smallest error in size
    // there can be; a marker at this place could change it by more.
    oneLonger.insert(20, "x");
    std::string oneShorter = good;
    oneShorter.erase(20, 1);
    std::string cutAtZero = good;
    cutAtZero[50] = '\0';
    // Header markers that are runs of the zero marker itself grow without end.
    std::string selfGrowing = good;
    selfGrowing[5] = selfGrowing[0];
    // Many level-1 markers ask for far more than the work buffer holds.
    std::string overflowing = good.substr(0, 6) + std::string(20, good[1]);

    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 6)},
        {"shorter than a header", good.substr(0, 3)},
        {"one character more", oneLonger},
        {"one character less", oneShorter},
        {"zero byte inside", cutAtZero},
        {"self-growing marker", selfGrowing},
        {"overflowing markers", overflowing},
        {"longer than the work buffer", std::string(900, 'A')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunRecImage untouched{};
        // A fill that no successful decoding would leave, so even a partial write into the target
        // shows in the comparison.
        untouched.fill(0x5A);
        RunRecImage target = untouched;
        EXPECT_FALSE(DecodeSettings(c.text, target));
        EXPECT_EQ(target, untouched);
    }
}

// The six header bytes are not copied into the image: its first six bytes must come out as zeros
// like the rest, which the loop checks from byte 0.
TEST(DecodeSettings, ExpandsALevelOneMarker) {
    // After the header, one m1 (256 zeros) and 146 plain zero markers make
    // exactly the 402 bytes that follow the header in an image.
    std::string text = {1, 2, 3, 4, 5, 6};
    text += static_cast<char>(2);
    text += std::string(146, static_cast<char>(1));
    RunRecImage image{};
    ASSERT_TRUE(DecodeSettings(text, image));
    for (size_t i = 0; i < RunRecSize; ++i)
        EXPECT_EQ(image[i], 0) << i;
}

TEST(LoadSettings, ReadsTheDefaultSettingsFile) {
    WorkingFolder work;
    work.folder.Write("Cadmelon.INI", ReadFixture("settings/default_settings.ini"));
    ScriptedConsole sc;
    RunRec rec;
    // Differs from the default, so the comparison below fails if loading leaves old values in the
    // record.
    rec.RunCount = 77;
    ASSERT_TRUE(LoadSettings(sc.con, rec));
    EXPECT_EQ(sc.Output(), "");
    EXPECT_EQ(ImageOf(rec), ImageOf(DefaultRecord()));
}

// A file that cannot be recognized as settings of this version is passed over without a question.
// The consoles therefore get no script, and the caller must be able to go on with the record it
// passed in.
TEST(LoadSettings, IgnoresMissingAndForeignFilesSilently) {
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
    } cases[] = {
        {"missing", false, ""},
        {"empty file", true, ""},
        {"one byte", true, "@"},
        {"two bytes", true, "\r\n"},
        {"other version", true, ReadFixture("settings/other_version.ini")},
        {"stamp only in the line end", true, "abc@3.5"},
        {"other program", true, "[General]\r\nColour=blue\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkingFolder work;
        if (c.present)
            work.folder.Write("Cadmelon.INI", c.bytes);
        ScriptedConsole sc;
        RunRec rec = DefaultRecord();
        // Neither the default nor a name from a file, so it shows both a reset to defaults and a
        // partly loaded record.
        rec.RatingFile = "kept.txt";
        EXPECT_FALSE(LoadSettings(sc.con, rec));
        EXPECT_EQ(sc.Output(), "");
        EXPECT_EQ(rec.RatingFile, "kept.txt");
    }
}

// Unlike the foreign files above, the texts built here carry the version stamp but do not decode,
// so the user is told. The message speaks of defaults, yet the loader does not set them: it
// returns false and leaves the record to the caller.
TEST(LoadSettings, ReportsDamagedFilesAndKeepsTheRecord) {
    std::string good = ReadFixture("settings/default_settings.ini");
    std::string withZero = good;
    withZero[40] = '\0';
    // The line end is taken off and put back after the filler, so only the length is wrong: 117 +
    // 300 + 2 = 419 bytes, where a full image with its line end has 410.
    std::string tooLong = good.substr(0, good.size() - 2) + std::string(300, 'x') + "\r\n";
    // Markers that would grow the text far beyond the work buffer.
    std::string overflowing = good.substr(0, 6) + "@3.5" + std::string(100, good[1]) + "\r\n";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"changed by hand", ReadFixture("settings/changed_by_hand.ini")},
        {"line feed only", ReadFixture("settings/lf_line_end.ini")},
        {"zero byte in the text", withZero},
        {"larger than an image", tooLong},
        {"overflowing markers", overflowing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkingFolder work;
        work.folder.Write("Cadmelon.INI", c.bytes);
        ScriptedConsole sc("\n");
        RunRec rec = DefaultRecord();
        rec.RatingFile = "kept.txt";
        // The code -1 shows that after Enter the loader returns to its caller and does not end the
        // program.
        EXPECT_EQ(ExitCodeOf([&] { EXPECT_FALSE(LoadSettings(sc.con, rec)); }), -1);
        EXPECT_EQ(sc.Output(), DamagedTranscript);
        EXPECT_EQ(rec.RatingFile, "kept.txt");
    }
}

TEST(SaveSettings, WritesTheEncodedLineWithCrLf) {
    WorkingFolder work;
    RunRec rec = DefaultRecord();
    ScriptedConsole saving;
    SaveSettings(saving.con, rec);
    EXPECT_EQ(saving.Output(), "");
    EXPECT_EQ(work.folder.Read("Cadmelon.INI"), ReadFixture("settings/default_settings.ini"));
    // Nothing but the settings file is left in the folder.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(work.folder.path)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(SaveSettings, LoadsBackWhatItSaved) {
    std::mt19937 random(2846);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A new folder in each round, so that loading cannot succeed with the file of the round
        // before.
        WorkingFolder work;
        RunRec rec = VariedRecord(random);
        // Without this the saved names could be longer than their fields, and the record would no
        // longer equal the one loaded back.
        NormalizeRunRec(rec);
        ScriptedConsole sc;
        SaveSettings(sc.con, rec);
        RunRec back;
        ASSERT_TRUE(LoadSettings(sc.con, back));
        EXPECT_EQ(ImageOf(back), ImageOf(rec));
    }
}

TEST(SaveSettings, KeepsLineEndBytesOfTheNumbers) {
    // Levels of 10 and a run count of 13 put LF and CR into the encoded
    // text; the loader reads bytes, not lines, so they come back.
    WorkingFolder work;
    RunRec rec = DefaultRecord();
    // The values 10 and 13 are barred only as markers; as bytes of the record they go into the
    // text unchanged. Reading the file line by line would end the text at the first of them.
    rec.ConsiderLevel = 10;
    rec.AutoSelect = 10;
    rec.RunCount = 13;
    ScriptedConsole sc;
    SaveSettings(sc.con, rec);
    RunRec back;
    ASSERT_TRUE(LoadSettings(sc.con, back));
    EXPECT_EQ(back.ConsiderLevel, 10);
    EXPECT_EQ(back.AutoSelect, 10);
    EXPECT_EQ(back.RunCount, 13);
}

// Only the first record fails in the encoding itself. The other two do give a text, so a
// successful encoding is not enough: a save must find out whether the text would load back, and
// must do so before it touches the old file.
TEST(SaveSettings, LeavesTheOldFileWhenTheRecordCannotBeKept) {
    struct Case {
        const char* what;
        RunRec rec;
    } cases[] = {
        {"no free marker", RecordLeavingFreeMarkers(0, false)},
        // Fewer than six markers: an unfound marker is 255 and so is a byte
        // of the record, which would come back as a run of zeros.
        {"255 read back as a marker", RecordLeavingFreeMarkers(3, true)},
        // Two markers shrink only runs of 256 zeros: the text keeps the full
        // 408 characters, and with its line end the file would be larger
        // than the loader reads.
        {"text too long to load back", RecordLeavingFreeMarkers(2, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkingFolder work;
        work.folder.Write("Cadmelon.INI", "old settings\r\n");
        RunRec rec = c.rec;
        ScriptedConsole saving;
        SaveSettings(saving.con, rec);
        // The refusal is silent, so a caller cannot learn from the console that the settings were
        // not kept.
        EXPECT_EQ(saving.Output(), "");
        EXPECT_EQ(work.folder.Read("Cadmelon.INI"), "old settings\r\n");
    }
}

TEST(SaveSettings, KeepsARecordWithFewMarkersThatLoadsBack) {
    WorkingFolder work;
    // Three markers: the zero runs still shrink by 33 at a time.
    RunRec rec = RecordLeavingFreeMarkers(3, false);
    ScriptedConsole sc;
    SaveSettings(sc.con, rec);
    ASSERT_TRUE(work.folder.Exists("Cadmelon.INI"));
    RunRec back;
    ASSERT_TRUE(LoadSettings(sc.con, back));
    EXPECT_EQ(ImageOf(back), ImageOf(rec));
}

TEST(SaveSettings, LeavesTheOldFileInAReadOnlyFolder) {
    // The permission bits do not hold root back, so the save would succeed and the test would fail
    // for no fault of the code.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    WorkingFolder work;
    work.folder.Write("Cadmelon.INI", "old settings\r\n");
    // Mode 0555 forbids creating, renaming and removing entries in the folder. The file inside
    // keeps its own permissions and could still be written directly.
    ASSERT_EQ(chmod(work.folder.path.c_str(), 0555), 0);
    RunRec rec = DefaultRecord();
    ScriptedConsole saving;
    SaveSettings(saving.con, rec);
    // Write permission is given back before the check, because files cannot be removed from a
    // folder without it.
    chmod(work.folder.path.c_str(), 0755);
    EXPECT_EQ(work.folder.Read("Cadmelon.INI"), "old settings\r\n");
}

// A settings file that takes writes in a folder that takes no new file is
// not replaced, and the console says so; a settings file that could not be
// created at all is left without a word.
TEST(SaveSettings, SaysSoWhenTheFileCannotBeReplaced) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    // The three cases differ only in the settings file; the folder refuses new entries in all of
    // them. Only a file that could itself have been written brings the message, since there the
    // user would expect the save to work. A read-only or missing file stays silent.
    struct Case {
        const char* what;
        bool exists;
        mode_t mode;
        std::string console;
    };
    const Case cases[] = {
        {"writable file", true, 0644, "\a could not write Cadmelon.INI - Permission denied\n"},
        {"read-only file", true, 0444, ""},
        {"no file", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkingFolder work;
        if (c.exists) {
            work.folder.Write("Cadmelon.INI", "old settings\r\n");
            // Asserted, because with a wrong mode the case would quietly test one of the others.
            ASSERT_EQ(chmod("Cadmelon.INI", c.mode), 0);
        }
        ASSERT_EQ(chmod(work.folder.path.c_str(), 0555), 0);
        ScriptedConsole sc;
        RunRec rec = DefaultRecord();
        SaveSettings(sc.con, rec);
        // Restored straight after the save and before the first check, so that a failing check
        // cannot leave a locked folder behind.
        chmod(work.folder.path.c_str(), 0755);
        EXPECT_EQ(sc.Output(), c.console);
        // For the last case this shows that the failed save has not created a file either.
        EXPECT_EQ(work.folder.Exists("Cadmelon.INI"), c.exists);
        if (c.exists) {
            chmod("Cadmelon.INI", 0644);
            EXPECT_EQ(work.folder.Read("Cadmelon.INI"), "old settings\r\n");
        }
    }
}

// The counterpart to the refused saves: in an ordinary folder the same record is written in full
// and without the message, so the silent cases above cannot be told from success by the console
// alone.
TEST(SaveSettings, IsSilentWhenTheFileIsWritten) {
    WorkingFolder work;
    ScriptedConsole sc;
    RunRec rec = DefaultRecord();
    SaveSettings(sc.con, rec);
    EXPECT_EQ(sc.Output(), "");
    EXPECT_EQ(work.folder.Read("Cadmelon.INI"), ReadFixture("settings/default_settings.ini"));
}
