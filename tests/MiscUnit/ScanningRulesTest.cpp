// The scanning layer, the file layer and the field writer against their
// plain rules, written byte by byte: the kernels look at many bytes at a
// time, the line reader scans with them, the writer keeps a large buffer of
// its own, and PutField copies the field as a block. Seeded random inputs put
// the bytes looked for, line ends, Ctrl-Z and buffer refills at every place.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "MiscUnit/ByteScan.h"
#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "RunProgram.h"

namespace {

using Lines = std::vector<std::string>;

// The lines of bytes, byte by byte: a line ends at CR LF, a lone CR or a
// lone LF; Ctrl-Z ends the text; a line keeps at most maxChars bytes.
Lines LinesByTheRules(const std::string& bytes, size_t maxChars) {
    Lines lines;
    std::string line;
    bool open = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        if (ch == '\x1a')
            break;
        if (ch == '\r' || ch == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (ch == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            continue;
        }
        if (line.size() < maxChars)
            line += ch;
        open = true;
    }
    if (open)
        lines.push_back(line);
    return lines;
}

Lines LinesRead(const TempFolder& folder, const std::string& bytes, size_t maxChars) {
    folder.Write("f.txt", bytes);
    LineReader reader;
    EXPECT_TRUE(OpenLineReader(reader, folder.File("f.txt")));
    Lines lines;
    std::string line;
    while (!AtEndOfText(reader)) {
        EXPECT_TRUE(ReadTextLine(reader, line, maxChars));
        lines.push_back(line);
    }
    EXPECT_FALSE(ReadTextLine(reader, line, maxChars));
    EXPECT_EQ(line, "");
    CloseLineReader(reader);
    return lines;
}

// The same through ReadTextLineView; each view is taken after AtEndOfText,
// which must leave it whole.
Lines LinesViewed(const TempFolder& folder, const std::string& bytes, size_t maxChars) {
    folder.Write("f.txt", bytes);
    LineReader reader;
    EXPECT_TRUE(OpenLineReader(reader, folder.File("f.txt")));
    Lines lines;
    std::string spill;
    std::string_view line;
    while (!AtEndOfText(reader)) {
        EXPECT_TRUE(ReadTextLineView(reader, line, spill, maxChars));
        AtEndOfText(reader);
        lines.emplace_back(line);
    }
    EXPECT_FALSE(ReadTextLineView(reader, line, spill, maxChars));
    EXPECT_EQ(line, "");
    CloseLineReader(reader);
    return lines;
}

// Random bytes, line ends mostly, some runs long enough for whole vectors.
std::string RandomText(std::mt19937& random, size_t length) {
    static const char Alphabet[] = {'a', 'b', ' ', '.', '\r', '\n', '\r', '\t', 'x', 'y'};
    std::string text;
    while (text.size() < length) {
        if (random() % 8 == 0)
            text.append(random() % 40, 'z');
        else
            text += Alphabet[random() % sizeof Alphabet];
    }
    if (random() % 16 == 0)
        text[random() % text.size()] = '\x1a';
    return text;
}

// PutField column by column.
void PutFieldByTheRules(const std::string& src, std::string& line, int col, int width) {
    int last = col + width - 1;
    if (static_cast<int>(line.size()) < last)
        SetLengthPad(line, last);
    for (int j = col; j <= last; ++j) {
        if (j < 1 || static_cast<size_t>(j) > line.size())
            continue;
        size_t from = static_cast<size_t>(j - col);
        line[static_cast<size_t>(j) - 1] = from < src.size() ? src[from] : ' ';
    }
}

// A text of 'a's with some places of the bytes looked for; sometimes long
// enough for many blocks, sometimes every byte one of them.
std::string RandomHits(std::mt19937& random, std::string_view wanted) {
    const size_t length = random() % 4 == 0 ? random() % 9000 : random() % 70;
    std::string text(length, 'a');
    const size_t hits = random() % 3 == 0 ? length : random() % 6;
    for (size_t i = 0; i < hits && length > 0; ++i)
        text[random() % length] = wanted[random() % wanted.size()];
    return text;
}

// Squeezed, byte by byte: no tab, no space first or last, no two spaces
// side by side.
bool IsSqueezedByteByByte(std::string_view text) {
    if (!text.empty() && (text.front() == ' ' || text.back() == ' '))
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\t' || (i > 0 && text[i] == ' ' && text[i - 1] == ' '))
            return false;
    return true;
}

// Text without the spaces next to a mark, byte by byte: a space stays unless
// the run of spaces it stands in has a mark just before or just after it.
std::string WithoutSpacesAroundByteByByte(std::string_view text, char mark) {
    std::string kept;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ') {
            kept += text[i];
            continue;
        }
        size_t first = i;
        size_t last = i;
        while (first > 0 && text[first - 1] == ' ')
            --first;
        while (last + 1 < text.size() && text[last + 1] == ' ')
            ++last;
        const bool touches = (first > 0 && text[first - 1] == mark) ||
                             (last + 1 < text.size() && text[last + 1] == mark);
        if (!touches)
            kept += ' ';
    }
    return kept;
}

// Random lines of spaces, tabs and marks among letters, of every length
// around the block sizes.
std::string RandomLine(std::mt19937& random) {
    static const char Alphabet[] = {'N', 'f', '3', ' ', ' ', '\t', '.', '.', 'e', ' '};
    const size_t length = random() % 4 == 0 ? random() % 90 : random() % 40;
    std::string line;
    while (line.size() < length)
        line += Alphabet[random() % sizeof Alphabet];
    // Most lines of a game file are squeezed already.
    if (random() % 2 == 0)
        SqueezeLongText(line);
    return line;
}

} // namespace

TEST(ReadTextLine, SplitsRandomTextsAsTheRulesSay) {
    TempFolder folder;
    std::mt19937 random(20240712);
    for (int round = 0; round < 300; ++round) {
        const std::string bytes = RandomText(random, random() % 300);
        const size_t maxChars = random() % 2 == 0 ? 255 : random() % 20;
        SCOPED_TRACE(round);
        ASSERT_EQ(LinesRead(folder, bytes, maxChars), LinesByTheRules(bytes, maxChars));
        ASSERT_EQ(LinesViewed(folder, bytes, maxChars), LinesByTheRules(bytes, maxChars));
    }
}

TEST(ReadTextLine, FindsLineEndsAcrossBufferRefills) {
    // More than one read chunk of the reader, with line ends at every offset
    // around its end, CR LF split over two chunks among them.
    TempFolder folder;
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        std::string bytes = RandomText(random, 140000);
        for (char& ch : bytes)
            if (ch == '\x1a')
                ch = 'q';
        bytes[65535 + round - 3] = '\r';
        bytes[65536 + round - 3] = '\n';
        SCOPED_TRACE(round);
        ASSERT_EQ(LinesRead(folder, bytes, 255), LinesByTheRules(bytes, 255));
        ASSERT_EQ(LinesViewed(folder, bytes, 255), LinesByTheRules(bytes, 255));
    }
}

TEST(ReadTextLine, FindsEachLineEndAtEveryPlaceInALine) {
    TempFolder folder;
    for (const char* end : {"\r", "\n", "\r\n", "\x1a"}) {
        for (size_t length = 0; length <= 40; ++length) {
            const std::string line(length, 'w');
            const std::string bytes = line + end + "next\n";
            SCOPED_TRACE(std::to_string(length) + " " + end);
            ASSERT_EQ(LinesRead(folder, bytes, 255), LinesByTheRules(bytes, 255));
            ASSERT_EQ(LinesViewed(folder, bytes, 255), LinesByTheRules(bytes, 255));
        }
    }
}

TEST(TextWriter, WritesLargeTextsWhole) {
    TempFolder folder;
    std::mt19937 random(11);
    std::string expected;
    TextWriter writer;
    ASSERT_TRUE(CreateTextFile(writer, folder.File("out.txt")));
    while (expected.size() < 300000) {
        std::string piece = RandomText(random, random() % 3 == 0 ? 70000 : random() % 900);
        WriteBytes(writer, piece);
        expected += piece;
    }
    EXPECT_TRUE(CloseTextWriter(writer));
    EXPECT_EQ(writer.file, nullptr);
    EXPECT_EQ(writer.buffer, nullptr);
    EXPECT_TRUE(CloseTextWriter(writer)) << "a closed writer closes again without harm";
    EXPECT_EQ(folder.Read("out.txt"), expected);

    ASSERT_TRUE(AppendTextFile(writer, folder.File("out.txt")));
    WriteBytes(writer, "tail\r\n");
    EXPECT_TRUE(CloseTextWriter(writer));
    EXPECT_EQ(folder.Read("out.txt"), expected + "tail\r\n");
}

TEST(PutField, CopiesTheFieldAsTheColumnRuleSays) {
    std::mt19937 random(3);
    for (int round = 0; round < 20000; ++round) {
        const std::string src(random() % 12, static_cast<char>('a' + random() % 26));
        std::string line(random() % 2 == 0 ? random() % 30 : random() % 300, '-');
        for (size_t i = 0; i < line.size(); i += 3)
            line[i] = static_cast<char>('A' + i % 26);
        const int col = static_cast<int>(random() % 40) - 5;
        const int width = random() % 8 == 0 ? static_cast<int>(random() % 300)
                                            : static_cast<int>(random() % 16) - 3;
        std::string expected = line;
        PutFieldByTheRules(src, expected, col, width);
        PutField(src, line, col, width);
        ASSERT_EQ(line, expected) << "src " << src << " col " << col << " width " << width;
    }
}

TEST(FindByte, FindsAndCountsWhatTheLibraryFindsAndCounts) {
    std::mt19937 random(37);
    for (int round = 0; round < 400; ++round) {
        const char wanted = static_cast<char>(random() % 2 == 0 ? '\r' : '\xff');
        const std::string text = RandomHits(random, std::string_view(&wanted, 1));
        SCOPED_TRACE(round);
        const char* begin = text.data();
        const char* end = begin + text.size();
        for (size_t from = 0; from <= text.size(); from += 1 + random() % 40) {
            ASSERT_EQ(FindByte(begin + from, end, wanted), std::find(begin + from, end, wanted));
            ASSERT_EQ(CountByte(begin + from, end, wanted),
                      static_cast<size_t>(std::count(begin + from, end, wanted)));
        }
    }
}

TEST(FindFirstOf, FindsWhatTheLibraryFinds) {
    std::mt19937 random(41);
    const std::string_view wanted = "\r\n\x1a";
    for (int round = 0; round < 400; ++round) {
        const std::string text = RandomHits(random, wanted);
        SCOPED_TRACE(round);
        const char* begin = text.data();
        const char* end = begin + text.size();
        for (size_t from = 0; from <= text.size(); from += 1 + random() % 40)
            ASSERT_EQ(FindFirstOf(begin + from, end, '\r', '\n', '\x1a'),
                      std::find_first_of(begin + from, end, wanted.begin(), wanted.end()));
    }
}

TEST(CopyToByte, CopiesUpToTheFirstPlaceOfTheByte) {
    std::mt19937 random(43);
    for (int round = 0; round < 400; ++round) {
        const std::string text = RandomHits(random, ".");
        SCOPED_TRACE(round);
        const char* begin = text.data();
        const char* end = begin + text.size();
        const char* const found = std::find(begin, end, '.');
        std::string copy(text.size(), '-');
        char* out = copy.data();
        ASSERT_EQ(CopyToByte(begin, end, out, '.'), found);
        ASSERT_EQ(out, copy.data() + (found - begin));
        ASSERT_EQ(copy.substr(0, static_cast<size_t>(found - begin)),
                  text.substr(0, static_cast<size_t>(found - begin)));
    }
}

TEST(IsSqueezed, TellsWhatTheByteByByteCheckTells) {
    const std::string_view cases[] = {"", "a", " ", "\t", "a b", "a  b", " a", "a ", "a\tb"};
    for (std::string_view text : cases)
        EXPECT_EQ(IsSqueezed(text), IsSqueezedByteByByte(text)) << text;
    std::mt19937 random(47);
    for (int round = 0; round < 20000; ++round) {
        const std::string line = RandomLine(random);
        ASSERT_EQ(IsSqueezed(line), IsSqueezedByteByByte(line)) << line;
    }
}

TEST(AppendWithoutSpacesAround, DropsTheRunsOfSpacesThatTouchAMark) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"1. e4 e5 2. Nf3", "1.e4 e5 2.Nf3"},
        {"Smith, J. R.", "Smith, J.R."},
        {"a . b", "a.b"},
        {"a   .   b", "a.b"},
        {" . . ", ".."},
        {"1...e5", "1...e5"},
        {"1. \r2.", "1.\r2."},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out = "kept ";
        AppendWithoutSpacesAround(out, c.text, '.');
        EXPECT_EQ(out, "kept " + c.expected);
        EXPECT_EQ(c.expected, WithoutSpacesAroundByteByByte(c.text, '.'));
    }
    std::mt19937 random(53);
    for (int round = 0; round < 20000; ++round) {
        const std::string line = RandomLine(random);
        const char mark = round % 5 == 0 ? 'e' : '.';
        std::string out = round % 3 == 0 ? "" : "x ";
        const std::string before = out;
        AppendWithoutSpacesAround(out, line, mark);
        ASSERT_EQ(out, before + WithoutSpacesAroundByteByByte(line, mark)) << line;
    }
}

TEST(AppendSqueezedWithoutSpacesAround, AppendsOnlySqueezedTexts) {
    std::mt19937 random(59);
    for (int round = 0; round < 20000; ++round) {
        const std::string line = RandomLine(random);
        const char mark = round % 5 == 0 ? 'f' : '.';
        std::string out = round % 3 == 0 ? "" : "x ";
        const std::string before = out;
        const bool squeezed = IsSqueezedByteByByte(line);
        ASSERT_EQ(AppendSqueezedWithoutSpacesAround(out, line, mark), squeezed) << line;
        ASSERT_EQ(out, squeezed ? before + WithoutSpacesAroundByteByByte(line, mark) : before)
            << line;
    }
}
