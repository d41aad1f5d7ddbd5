// The scanning layer, the file layer and the field writer against their
// plain rules, written byte by byte: the kernels look at many bytes at a
// time, the line reader scans with them, the writer keeps a large buffer of
// its own, and PutField copies the field as a block. Seeded random inputs put
// the bytes looked for, line ends, Ctrl-Z and buffer refills at every place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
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

// A text in memory of its own that starts offset bytes past a boundary of
// sixteen and ends where that memory ends, so that a kernel that reads or
// writes a byte too far is caught by the address sanitizer.
constexpr size_t BlockBytes = 16;
class PlacedText {
  public:
    PlacedText(std::string_view text, size_t offset)
        : memory_(static_cast<char*>(
              ::operator new (offset + text.size() + 1, std::align_val_t{BlockBytes}))),
          begin_(memory_ + offset + 1), size_(text.size()) {
        // The byte just before the text is a blank, so that a kernel that
        // looks one byte back finds nothing it should count.
        memory_[offset] = ' ';
        std::copy(text.begin(), text.end(), begin_);
    }
    PlacedText(const PlacedText&) = delete;
    PlacedText& operator=(const PlacedText&) = delete;
    ~PlacedText() { ::operator delete (memory_, std::align_val_t{BlockBytes}); }
    char* begin() const { return begin_; }
    char* end() const { return begin_ + size_; }
    std::string_view view() const { return {begin_, size_}; }

  private:
    char* memory_;
    char* begin_;
    size_t size_;
};

// Every alignment of a text: the offsets of its first byte past a boundary.
constexpr size_t Alignments = BlockBytes;

// The first byte is at offset + 1 of the memory: offset BlockBytes - 1 puts
// it on a boundary.
size_t OffsetFor(size_t alignment) {
    return (alignment + BlockBytes - 1) % BlockBytes;
}

// Longer than one block: mostly a few blocks, at times more than the 255
// blocks that a vector count adds up at once.
size_t LongLength(std::mt19937& random, int round) {
    return round % 25 == 0 ? 4000 + random() % 5000 : BlockBytes + 1 + random() % 200;
}

// Letters with a few of the bytes looked for (at times none, at times many).
std::string LongRandomHits(std::mt19937& random, std::string_view wanted, int round) {
    const size_t length = LongLength(random, round);
    std::string text(length, 'a');
    const size_t hits = random() % 3 == 0 ? random() % length : random() % 4;
    for (size_t i = 0; i < hits; ++i)
        text[random() % length] = wanted[random() % wanted.size()];
    return text;
}

// A squeezed line, or one with a single blemish: a tab, two spaces, a space
// at one end, or tabs and spaces anywhere.
std::string LongRandomLine(std::mt19937& random, int round) {
    static const char Letters[] = {'N', 'f', '3', '.', '.', 'e', 'x', 'd'};
    const size_t length = LongLength(random, round);
    std::string line;
    while (line.size() < length) {
        if (!line.empty() && line.back() != ' ' && random() % 3 == 0)
            line += ' ';
        else
            line += Letters[random() % sizeof Letters];
    }
    if (line.back() == ' ')
        line.back() = 'e';
    switch (random() % 6) {
    case 0:
    case 1:
        break;
    case 2:
        line[random() % line.size()] = '\t';
        break;
    case 3:
        line.insert(random() % line.size(), "  ");
        break;
    case 4:
        line.insert(random() % 2 == 0 ? 0 : line.size(), " ");
        break;
    default:
        for (size_t i = random() % 4; i > 0; --i)
            line[random() % line.size()] = random() % 2 == 0 ? '\t' : ' ';
    }
    return line;
}

const char* FindFirstOfByteByByte(const char* from, const char* end, std::string_view wanted) {
    for (const char* p = from; p < end; ++p)
        if (wanted.find(*p) != std::string_view::npos)
            return p;
    return end;
}

size_t CountByteByByte(const char* from, const char* end, char byte) {
    size_t count = 0;
    for (const char* p = from; p < end; ++p)
        count += *p == byte ? 1 : 0;
    return count;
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
    for (std::string_view text : cases) {
        EXPECT_EQ(IsSqueezed(std::string(text)), IsSqueezedByteByByte(text)) << text;
        EXPECT_EQ(IsSqueezedByBlocks(text), IsSqueezedByteByByte(text)) << text;
    }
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

// Each kernel of the scanning layer through its own entry, on texts longer
// than one block at every alignment, against the rule byte by byte.

TEST(ScanKernels, FindTheFirstOfTheBytesAtEveryAlignment) {
    using Find = const char* (*)(const char*, const char*);
    struct Kernel {
        const char* name;
        std::string_view wanted;
        Find find;
    };
    const Kernel kernels[] = {
#if defined(__SSE2__)
        {"FindFirstOfByBlocks", "\r\n\x1a",
         [](const char* b, const char* e) {
             return FindFirstOfByBlocks(b, e, '\r', '\n', '\x1a');
         }},
        {"FindFirstOfByBlocks one byte", "\xff",
         [](const char* b, const char* e) { return FindFirstOfByBlocks(b, e, '\xff'); }},
#endif
        {"FindFirstOfByWords", "\r\n\x1a",
         [](const char* b, const char* e) { return FindFirstOfByWords(b, e, '\r', '\n', '\x1a'); }},
        {"FindFirstOfByWords one byte", "\xff",
         [](const char* b, const char* e) { return FindFirstOfByWords(b, e, '\xff'); }},
        {"FindFirstOf", "[\"",
         [](const char* b, const char* e) { return FindFirstOf(b, e, '[', '"'); }},
        {"FindByte", "\r", [](const char* b, const char* e) { return FindByte(b, e, '\r'); }},
    };
    std::mt19937 random(61);
    for (const Kernel& kernel : kernels) {
        SCOPED_TRACE(kernel.name);
        for (int round = 0; round < 300; ++round) {
            const std::string text = LongRandomHits(random, kernel.wanted, round);
            for (size_t alignment = 0; alignment < Alignments; ++alignment) {
                const PlacedText placed(text, OffsetFor(alignment));
                ASSERT_EQ(kernel.find(placed.begin(), placed.end()),
                          FindFirstOfByteByByte(placed.begin(), placed.end(), kernel.wanted))
                    << "round " << round << ", alignment " << alignment;
            }
        }
    }
}

TEST(ScanKernels, CountTheByteAtEveryAlignment) {
    using Count = size_t (*)(const char*, const char*, char);
    struct Kernel {
        const char* name;
        Count count;
    };
    const Kernel kernels[] = {
#if defined(__SSE2__)
        {"CountByteByBlocks", CountByteByBlocks},
#endif
        {"CountByte", CountByte},
    };
    std::mt19937 random(67);
    for (const Kernel& kernel : kernels) {
        SCOPED_TRACE(kernel.name);
        for (int round = 0; round < 300; ++round) {
            const char byte = round % 2 == 0 ? '\r' : '\xff';
            const std::string text = LongRandomHits(random, std::string_view(&byte, 1), round);
            for (size_t alignment = 0; alignment < Alignments; ++alignment) {
                const PlacedText placed(text, OffsetFor(alignment));
                ASSERT_EQ(kernel.count(placed.begin(), placed.end(), byte),
                          CountByteByByte(placed.begin(), placed.end(), byte))
                    << "round " << round << ", alignment " << alignment;
            }
        }
    }
}

TEST(ScanKernels, CopyUpToTheByteAtEveryAlignment) {
    using Copy = const char* (*)(const char*, const char*, char*&, char);
    struct Kernel {
        const char* name;
        Copy copy;
    };
    const Kernel kernels[] = {
#if defined(__SSE2__)
        {"CopyToByteByBlocks", CopyToByteByBlocks},
#endif
        {"CopyToByteByWords", CopyToByteByWords},
        {"CopyToByte", CopyToByte},
    };
    std::mt19937 random(71);
    for (const Kernel& kernel : kernels) {
        SCOPED_TRACE(kernel.name);
        for (int round = 0; round < 300; ++round) {
            const std::string text = LongRandomHits(random, ".", round);
            for (size_t alignment = 0; alignment < Alignments; ++alignment) {
                SCOPED_TRACE("round " + std::to_string(round) + ", alignment " +
                             std::to_string(alignment));
                const PlacedText placed(text, OffsetFor(alignment));
                // The copy goes to memory of another alignment, as large as the text.
                const PlacedText copy(std::string(text.size(), '-'),
                                      OffsetFor((alignment * 7 + 3) % Alignments));
                const char* const found = FindFirstOfByteByByte(placed.begin(), placed.end(), ".");
                const size_t copied = static_cast<size_t>(found - placed.begin());
                char* out = copy.begin();
                ASSERT_EQ(kernel.copy(placed.begin(), placed.end(), out, '.'), found);
                ASSERT_EQ(out, copy.begin() + copied);
                ASSERT_EQ(copy.view().substr(0, copied), placed.view().substr(0, copied));
            }
        }
    }
}

TEST(ScanKernels, TellSqueezedTextsAtEveryAlignment) {
    std::mt19937 random(73);
    for (int round = 0; round < 1000; ++round) {
        const std::string line = LongRandomLine(random, round);
        const bool squeezed = IsSqueezedByteByByte(line);
        for (size_t alignment = 0; alignment < Alignments; ++alignment) {
            const PlacedText placed(line, OffsetFor(alignment));
            ASSERT_EQ(IsSqueezedByBlocks(placed.view()), squeezed)
                << "round " << round << ", alignment " << alignment << ": " << line;
        }
    }
}

TEST(ScanKernels, DropTheSpacesAroundMarksAtEveryAlignment) {
    using Append = bool (*)(std::string&, std::string_view, char);
    struct Kernel {
        const char* name;
        Append append;
        bool onlySqueezed; // false: appends every text, and returns true
    };
    std::vector<Kernel> kernels = {
        {"AppendWithoutSpacesAround",
         [](std::string& out, std::string_view text, char mark) {
             AppendWithoutSpacesAround(out, text, mark);
             return true;
         },
         false},
        {"AppendSqueezedInTwoPasses", AppendSqueezedInTwoPasses, true},
        {"AppendSqueezedWithoutSpacesAround", AppendSqueezedWithoutSpacesAround, true},
    };
    if (HasByteShuffles())
        kernels.push_back({"AppendSqueezedByShuffles", AppendSqueezedByShuffles, true});
    std::mt19937 random(79);
    for (const Kernel& kernel : kernels) {
        SCOPED_TRACE(kernel.name);
        for (int round = 0; round < 500; ++round) {
            const std::string line = LongRandomLine(random, round);
            const char mark = round % 5 == 0 ? 'f' : '.';
            const bool appends = !kernel.onlySqueezed || IsSqueezedByteByByte(line);
            for (size_t alignment = 0; alignment < Alignments; ++alignment) {
                const PlacedText placed(line, OffsetFor(alignment));
                std::string out = alignment % 3 == 0 ? "" : "x ";
                const std::string before = out;
                ASSERT_EQ(kernel.append(out, placed.view(), mark), appends)
                    << "round " << round << ", alignment " << alignment << ": " << line;
                ASSERT_EQ(out,
                          appends ? before + WithoutSpacesAroundByteByByte(line, mark) : before)
                    << "round " << round << ", alignment " << alignment << ": " << line;
            }
        }
    }
}
