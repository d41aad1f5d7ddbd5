// The game file is plain PGN text, but the reader does not parse PGN: it cuts
// the file into games at terminator lines, lines whose last word is a result
// token. Everything up to and including such a line (tags, comments, moves and
// any text before the first game) is one game. Each line has its white space
// collapsed, blank lines are dropped, lines are joined with a bare CR, and
// spaces next to periods are removed, so "1. e4" is kept as "1.e4".
#include "pgn/GameReader.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The bytes that stay in a line are packed with a byte shuffle where the
// processor has one (SSSE3, looked up when the program runs).
#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define WITH_SSSE3 1
#include <tmmintrin.h>
#else
#define WITH_SSSE3 0
#endif

#include "MiscUnit/Text.h"
#include "driver/Console.h"

namespace {

constexpr char LineBreak = '\r';
constexpr int OpenErrorWidth = 3;

struct ResultToken {
    std::string_view token;
    int16_t code;
};

// Tried in this order; two of them are single bytes of the Windows ANSI code
// page (one-half and the guillemets), compared as bytes.
constexpr std::array<ResultToken, 18> ResultTokens = {{
    {"1-0", 1},
    {"1/2-1/2", 2},
    {"1/2", 2},
    {"0-1", 3},
    {"(1-0)", 1},
    {"(0-1)", 3},
    {"(draw)", 2},
    {"1:0", 1},
    {"0:1", 3},
    {"0.5", 2},
    {"(DRAW)", 2},
    {"*", 0},
    {"DRAW", 2},
    {"Draw", 2},
    {"\xBD-\xBD", 2},
    {"\xAB-\xBB", 2},
    {"+-+", 2},
    {"4:4", 2},
}};

// The first bytes of the result tokens: most lines end in a move, which
// begins with none of them.
constexpr std::array<bool, 256> StartsResultToken = [] {
    std::array<bool, 256> starts{};
    for (const ResultToken& result : ResultTokens)
        starts[static_cast<unsigned char>(result.token[0])] = true;
    return starts;
}();

bool IsFileLetter(char ch) {
    return ch >= 'a' && ch <= 'h';
}

// The files a knight can reach from b1 or g1 (and so on move 1).
bool IsKnightTargetFile(char ch) {
    return ch == 'a' || ch == 'b' || ch == 'c' || ch == 'f' || ch == 'g' || ch == 'h';
}

// The character at pos, or 0 past the end (0 matches none of the tests).
char CharAt(const std::string& text, size_t pos) {
    return pos < text.size() ? text[pos] : '\0';
}

// A move number must stand at the start of the text or after white space, so
// that 21.e4 is not taken for move 1.
bool StandsAlone(const std::string& text, size_t k) {
    if (k == 0)
        return true;
    char before = text[k - 1];
    return before == ' ' || before == '\t' || before == '\r' || before == '\n';
}

bool IsMoveOneAt(const std::string& text, size_t k) {
    char a = CharAt(text, k + 2);
    char b = CharAt(text, k + 3);
    if (!IsFileLetter(a) && a != 'N')
        return false;
    if (b == '2' || b == '3' || b == '4')
        return StandsAlone(text, k);
    if (a == 'N' && IsKnightTargetFile(b))
        return StandsAlone(text, k);
    if (b == '1' && (a == 'b' || a == 'g')) {
        // Long notation: 1.g1f3 or 1.b1-c3.
        if (IsKnightTargetFile(CharAt(text, k + 4)) && CharAt(text, k + 5) == '3')
            return true;
        return CharAt(text, k + 4) == '-' && IsKnightTargetFile(CharAt(text, k + 5)) &&
               CharAt(text, k + 6) == '3';
    }
    return false;
}

// Most lines of a game file are already clean; this test is one read pass
// without branches per character (sixteen bytes at a time with the vector
// unit where there is one), so they skip the squeezing.
bool IsLineSqueezed(std::string_view line) {
    const size_t size = line.size();
    if (size == 0)
        return true;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line.data());
    unsigned blemish = bytes[0] == ' ' || bytes[0] == '\t' || bytes[size - 1] == ' ';
    size_t i = 1;
#if defined(__SSE2__)
    const __m128i tabs = _mm_set1_epi8('\t');
    const __m128i spaces = _mm_set1_epi8(' ');
    constexpr size_t VectorBytes = sizeof(__m128i);
    __m128i found = _mm_setzero_si128();
    auto look = [&](size_t at) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at - 1));
        const __m128i twoSpaces =
            _mm_and_si128(_mm_cmpeq_epi8(here, spaces), _mm_cmpeq_epi8(before, spaces));
        found = _mm_or_si128(found, _mm_or_si128(_mm_cmpeq_epi8(here, tabs), twoSpaces));
    };
    for (; i + VectorBytes <= size; i += VectorBytes)
        look(i);
    // The last bytes of a line long enough are looked at again with the
    // ones before them, a whole vector that ends at the line's end.
    if (i < size && size > VectorBytes) {
        look(size - VectorBytes);
        i = size;
    }
    blemish |= _mm_movemask_epi8(found) != 0;
#endif
    for (; i < size; ++i) {
        unsigned tab = bytes[i] == '\t';
        unsigned twoSpaces = (bytes[i] == ' ') & (bytes[i - 1] == ' ');
        blemish |= tab | twoSpaces;
    }
    return blemish == 0;
}

// Copies from..end to out up to the first period and returns where that
// period stands (end when there is none); out moves past the bytes copied.
// The bytes go sixteen at a time with the vector unit where there is one,
// else eight at a time in a word where the machine is little-endian: a word
// holds a period when one of its bytes, xored with it, is zero, and the zero
// test marks the lowest such byte exactly. A block is stored whole, so bytes
// past the period are written too; the caller writes over them or cuts them
// off, and out never runs past the room of the bytes consumed.
const char* CopyToPeriod(const char* from, const char* end, char*& out) {
    const char* p = from;
#if defined(__SSE2__)
    constexpr std::ptrdiff_t VectorBytes = sizeof(__m128i);
    const __m128i periods = _mm_set1_epi8('.');
    for (; end - p >= VectorBytes; p += VectorBytes, out += VectorBytes) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        const unsigned marks =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, periods)));
        if (marks != 0) {
            const int at = std::countr_zero(marks);
            out += at;
            return p + at;
        }
    }
#else
    constexpr uint64_t ByteOnes = 0x0101010101010101u;
    constexpr uint64_t Highs = 0x8080808080808080u;
    constexpr size_t WordBytes = sizeof(uint64_t);
    constexpr int BitsPerByte = 8;
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= static_cast<std::ptrdiff_t>(WordBytes);
             p += WordBytes, out += WordBytes) {
            uint64_t word;
            std::memcpy(&word, p, WordBytes);
            std::memcpy(out, &word, WordBytes);
            const uint64_t dots = word ^ (ByteOnes * '.');
            const uint64_t marks = (dots - ByteOnes) & ~dots & Highs;
            if (marks != 0) {
                const int at = std::countr_zero(marks) / BitsPerByte;
                out += at;
                return p + at;
            }
        }
    }
#endif
    while (p < end && *p != '.')
        *out++ = *p++;
    return p;
}

// Appends line to work without the spaces that touch a period. A squeezed
// line neither begins nor ends with a space, and lines are joined by CRs, so
// this removes exactly what RemovePeriodSpaces removes from the joined text.
void AppendWithoutPeriodSpaces(std::string& work, std::string_view line) {
    const size_t start = work.size();
    work.resize(start + line.size());
    char* const lineStart = work.data() + start;
    char* out = lineStart;
    const char* p = line.data();
    const char* const end = p + line.size();
    for (;;) {
        const char* const copied = p;
        p = CopyToPeriod(p, end, out);
        if (p == end)
            break;
        // The spaces before the period are counted in the line rather than
        // in work, whose last bytes were only just stored.
        const char* blanks = p;
        while (blanks > copied && blanks[-1] == ' ')
            --blanks;
        out -= p - blanks;
        if (blanks == copied)
            while (out > lineStart && out[-1] == ' ')
                --out;
        *out++ = '.';
        ++p;
        while (p < end && *p == ' ')
            ++p;
    }
    work.resize(static_cast<size_t>(out - work.data()));
}

#if WITH_SSSE3
// For each mask of the bytes of a half block that stay, the places of those
// bytes in order: a shuffle that packs them to the front.
constexpr int HalfBlock = 8;
constexpr std::array<std::array<uint8_t, HalfBlock>, 256> PackShuffles = [] {
    std::array<std::array<uint8_t, HalfBlock>, 256> shuffles{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        int kept = 0;
        for (int place = 0; place < HalfBlock; ++place)
            if (mask & (1u << place))
                shuffles[mask][static_cast<size_t>(kept++)] = static_cast<uint8_t>(place);
    }
    return shuffles;
}();
// For the count of bytes left at a line's end, the shuffle that moves them
// from the end of the line's last sixteen bytes to the front, zero after.
constexpr std::array<std::array<uint8_t, 16>, 17> TailShuffles = [] {
    constexpr int Zero = 0x80;
    std::array<std::array<uint8_t, 16>, 17> shuffles{};
    for (int count = 0; count <= 16; ++count)
        for (int place = 0; place < 16; ++place)
            shuffles[static_cast<size_t>(count)][static_cast<size_t>(place)] =
                static_cast<uint8_t>(place < count ? 16 - count + place : Zero);
    return shuffles;
}();
// How many bytes each mask keeps.
constexpr std::array<uint8_t, 256> PackCounts = [] {
    std::array<uint8_t, 256> counts{};
    for (unsigned mask = 0; mask < 256; ++mask)
        counts[mask] = static_cast<uint8_t>(std::popcount(mask));
    return counts;
}();

// AppendWithoutPeriodSpaces for a squeezed line, sixteen bytes at a time,
// checking on the way that the line is squeezed: false, with work as it was,
// when it is not. In a squeezed line a run of blanks is a single blank, so a
// blank goes exactly when a byte next to it is a period; the bytes that stay
// are packed with a byte shuffle (SSSE3), so the cost does not grow with the
// number of periods.
[[gnu::target("ssse3")]] bool AppendIfSqueezed(std::string& work, std::string_view line) {
    constexpr size_t BlockBytes = sizeof(__m128i);
    constexpr unsigned WholeBlock = 0xFFFF;
    const size_t size = line.size();
    if (size == 0)
        return true;
    const char* const in = line.data();
    if (in[0] == ' ' || in[0] == '\t' || in[size - 1] == ' ')
        return false;
    const size_t start = work.size();
    // Whole blocks are stored: the room past the text is cut off at the end.
    work.resize(start + size + BlockBytes);
    char* out = work.data() + start;
    const __m128i periods = _mm_set1_epi8('.');
    const __m128i blanks = _mm_set1_epi8(' ');
    const __m128i tabs = _mm_set1_epi8('\t');
    unsigned periodBefore = 0; // the byte before the block is a period
    unsigned blankBefore = 0;  // the byte before the block is a blank
    unsigned blemishes = 0;    // tabs and blanks after blanks
    for (size_t at = 0; at < size; at += BlockBytes) {
        const size_t count = std::min(BlockBytes, size - at);
        __m128i bytes;
        if (count == BlockBytes) {
            bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
        } else if (size >= BlockBytes) {
            // The last block that ends at the line's end, moved down to the
            // bytes not yet taken; the rest of the vector is zero.
            const __m128i tail =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size - BlockBytes));
            bytes = _mm_shuffle_epi8(tail, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                               TailShuffles[count].data())));
        } else {
            alignas(BlockBytes) char last[BlockBytes] = {};
            std::memcpy(last, in + at, count);
            bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(last));
        }
        const unsigned dots =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, periods)));
        const unsigned spaces =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blanks)));
        blemishes |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, tabs))) |
                     (spaces & ((spaces << 1) | blankBefore));
        const unsigned periodAfter = at + BlockBytes < size && in[at + BlockBytes] == '.';
        const unsigned nextToPeriod =
            (dots << 1) | periodBefore | (dots >> 1) | (periodAfter << (BlockBytes - 1));
        const unsigned inText = count == BlockBytes ? WholeBlock : (1u << count) - 1;
        const unsigned stay = ~(spaces & nextToPeriod) & inText;
        periodBefore = dots >> (BlockBytes - 1);
        blankBefore = spaces >> (BlockBytes - 1);
        if (stay == inText) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
            out += count;
            continue;
        }
        const unsigned low = stay & 0xFF;
        const unsigned high = stay >> HalfBlock;
        const __m128i lowShuffle =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(PackShuffles[low].data()));
        const __m128i highShuffle =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(PackShuffles[high].data()));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, lowShuffle));
        out += PackCounts[low];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(_mm_srli_si128(bytes, HalfBlock), highShuffle));
        out += PackCounts[high];
    }
    if (blemishes != 0) {
        work.resize(start);
        return false;
    }
    work.resize(static_cast<size_t>(out - work.data()));
    return true;
}

bool HasByteShuffles() {
    return __builtin_cpu_supports("ssse3");
}
#endif

// Appends line to work without the spaces that touch a period when the line
// is squeezed; false, with work as it was, when it is not.
bool AppendCleanLine(std::string& work, std::string_view line) {
#if WITH_SSSE3
    if (HasByteShuffles())
        return AppendIfSqueezed(work, line);
#endif
    if (!IsLineSqueezed(line))
        return false;
    AppendWithoutPeriodSpaces(work, line);
    return true;
}

// IsTerminatorLine on a view of the line.
bool IsTerminatorText(std::string_view line, int16_t& code) {
    code = 0;
    if (line.empty() || line.back() == ']')
        return false;
    size_t lastSpace = line.rfind(' ');
    std::string_view word(line);
    if (lastSpace != std::string_view::npos)
        word.remove_prefix(lastSpace + 1);
    if (word.size() > MaxResultTokenLength)
        return false;
    if (word.empty() || !StartsResultToken[static_cast<unsigned char>(word[0])])
        return false;
    for (const ResultToken& result : ResultTokens) {
        if (word.size() == result.token.size() && word[0] == result.token[0] &&
            word == result.token) {
            code = result.code;
            return true;
        }
    }
    return false;
}

void ReportHeader(Console& con, const GameInput& input, const GameTable& table) {
    long long stored = static_cast<long long>(table.games.size());
    WriteText(con, "Error in game text at or about Line ");
    WriteNumber(con, input.lineCount);
    WriteText(con, ", Game ");
    WriteNumber(con, stored);
    WriteText(con, " or ");
    WriteNumber(con, stored + 1);
}

// The console report of a rejected game; a stored game or a clean end says nothing.
void ReportOutcome(Console& con, GameOutcome outcome, const GameInput& input,
                   const GameTable& table) {
    if (outcome == GameOutcome::TooLong || outcome == GameOutcome::NoMoveOne) {
        // Each report is a block of whole lines: a blank line, the header,
        // a blank line, the message; PressEnter then leaves a blank line too.
        WriteLineEnd(con);
        ReportHeader(con, input, table);
        WriteLineEnd(con);
        WriteLineEnd(con);
        WriteText(con, outcome == GameOutcome::TooLong ? "Too much game text preceding terminator"
                                                       : "Move 1 not found");
        WriteLineEnd(con);
        PressEnter(con);
    } else if (outcome == GameOutcome::TrailingText) {
        WriteLineEnd(con);
        WriteText(con, "Non-blank text follows last game");
        WriteLineEnd(con);
        PressEnter(con);
    }
}

} // namespace

bool IsTerminatorLine(const std::string& line, int16_t& code) {
    return IsTerminatorText(line, code);
}

int FindMoveOne(const std::string& text) {
    for (size_t k = text.find('1'); k != std::string::npos; k = text.find('1', k + 1)) {
        char next = CharAt(text, k + 1);
        if ((next == '.' || next == ' ') && IsMoveOneAt(text, k))
            return static_cast<int>(k);
    }
    return -1;
}

// Removing the first " ." again and again until none is left, and then the
// first ". ", drops exactly the runs of spaces that touch a period on either
// side (neither removal makes a space touch a period that did not). So one
// pass does it: the text between periods is moved down in blocks, a period
// takes back the spaces just before it and skips the spaces after it.
void RemovePeriodSpaces(std::string& text) {
    char* bytes = text.data();
    const size_t size = text.size();
    size_t kept = 0;
    size_t from = 0;
    for (;;) {
        const void* found = std::memchr(bytes + from, '.', size - from);
        size_t period =
            found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - bytes) : size;
        if (kept != from)
            std::memmove(bytes + kept, bytes + from, period - from);
        kept += period - from;
        if (found == nullptr)
            break;
        while (kept > 0 && bytes[kept - 1] == ' ')
            --kept;
        bytes[kept++] = '.';
        from = period + 1;
        while (from < size && bytes[from] == ' ')
            ++from;
    }
    text.resize(kept);
}

GameOutcome ReadOneGame(GameInput& input, GameTable& table) {
    std::string& work = input.work;
    work.clear();
    // The limit counts the text as read, CRs included, before the spaces
    // next to periods go; those go line by line on the way into work.
    size_t readSize = 0;
    bool terminated = false;
    int16_t code = 0;
    bool atEnd = false;
    for (;;) {
        // Most lines are clean and go into work as they are read, from the
        // reader's own buffer; another is squeezed into input.line first.
        std::string_view line;
        ReadTextLineView(input.file, line, input.line, MaxGameLine);
        ++input.lineCount;
        const bool appended = AppendCleanLine(work, line);
        if (!appended) {
            if (line.data() != input.line.data())
                input.line.assign(line);
            SqueezeLongText(input.line);
            line = input.line;
        }
        atEnd = AtEndOfText(input.file);
        if (line.empty() && !atEnd)
            continue;
        terminated = IsTerminatorText(line, code);
        if (!appended)
            AppendWithoutPeriodSpaces(work, line);
        readSize += line.size();
        if (!terminated) {
            work += LineBreak;
            ++readSize;
        }
        // The end of the file, if it was reached here, is found by the next call.
        if (readSize > static_cast<size_t>(MaxGameText))
            return GameOutcome::TooLong;
        if (atEnd || terminated)
            break;
    }
    if (atEnd) {
        input.ended = true;
        if (!terminated)
            return work.size() == 1 && work[0] == LineBreak ? GameOutcome::CleanEnd
                                                            : GameOutcome::TrailingText;
    }
    if (FindMoveOne(work) < 0)
        return GameOutcome::NoMoveOne;
    // The copy takes only the room the text needs, so the table grows with
    // the games actually stored.
    table.games.push_back(GameEntry{work, code, false});
    return GameOutcome::Stored;
}

bool ReadGameFile(Console& con, const std::string& path, GameTable& table, std::string& message) {
    table.games.clear();
    message.clear();
    GameInput input;
    if (!OpenLineReader(input.file, path)) {
        message =
            "I/O Result : " + ZeroPadInt(static_cast<int16_t>(input.file.error), OpenErrorWidth) +
            " Could not open " + path;
        return false;
    }
    if (AtEndOfText(input.file)) {
        CloseLineReader(input.file);
        message = "File " + path + " does not hold any games";
        return false;
    }
    input.work.reserve(static_cast<size_t>(MaxGameText) + MaxGameLine + 1);
    // The table never grows past MaxGames entries: room for them at once
    // spares the moves of a growing table.
    table.games.reserve(static_cast<size_t>(MaxGames));
    do {
        GameOutcome outcome = ReadOneGame(input, table);
        ReportOutcome(con, outcome, input, table);
    } while (!input.ended && table.games.size() < static_cast<size_t>(MaxGames));
    if (table.games.size() >= static_cast<size_t>(MaxGames)) {
        WriteLineEnd(con);
        WriteText(con, "Games in file exceed ");
        WriteNumber(con, MaxGames);
        WriteText(con, ". Balance ignored.");
        WriteLineEnd(con);
        PressEnter(con);
    }
    CloseLineReader(input.file);
    if (table.games.empty()) {
        message = "No games to get";
        return false;
    }
    return true;
}
