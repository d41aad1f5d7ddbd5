// The scanning layer: finding, counting and copying bytes in long texts (a
// game text, a file's buffer) many bytes at a time. The texts hold few of the
// bytes looked for, a line end every line or a '[' every tag, so a library
// call for each would cost more than the search. Sixteen bytes are looked at
// at once where the processor has a vector unit (SSE2 on x86-64), eight in a
// word elsewhere; the last bytes of a text, fewer than a block, one by one.
// The files of rules (text files, games, tags) call these and keep the rules.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)
// The bytes of a block that equal any of the bytes given, all ones there.
template <typename... More>
inline __m128i BytesEqualToAny(__m128i block, char first, More... more) {
    __m128i hits = _mm_cmpeq_epi8(block, _mm_set1_epi8(first));
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(more)))), ...);
    return hits;
}

// One bit per byte of a block, the lowest for the first byte in memory: set
// where the block holds any of the bytes given.
template <typename... More> inline unsigned BlockMarks(__m128i block, char first, More... more) {
    return static_cast<unsigned>(_mm_movemask_epi8(BytesEqualToAny(block, first, more...)));
}
#endif

// The high bit of each byte of word that equals any of the bytes given: a
// byte equals b when it is zero xored with b. The lowest mark is exact (marks
// above it may be false), which on a little-endian machine marks the first
// such byte in memory; WordMarks is used only there.
template <typename... More> inline uint64_t WordMarks(uint64_t word, char first, More... more) {
    constexpr uint64_t Ones = 0x0101010101010101u;
    constexpr uint64_t Highs = 0x8080808080808080u;
    auto zeroMarks = [](uint64_t w) { return (w - Ones) & ~w & Highs; };
    uint64_t marks = zeroMarks(word ^ (Ones * static_cast<unsigned char>(first)));
    ((marks |= zeroMarks(word ^ (Ones * static_cast<unsigned char>(more)))), ...);
    return marks;
}

// Each kernel below has an entry of its own for each way of looking at the
// bytes, so that every way can be checked on any machine that has it: the
// one with ByBlocks in its name sixteen bytes at a time (only where there is
// SSE2), the one with ByWords eight at a time (little-endian machines; byte
// by byte on others), and the plain name the best of them here.

// The first place in from..end of any of the bytes given, else end.
template <typename... More>
inline const char* FindFirstOfByWords(const char* from, const char* end, char first, More... more) {
    const char* p = from;
    constexpr std::ptrdiff_t WordBytes = sizeof(uint64_t);
    constexpr int BitsPerByte = 8;
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= WordBytes; p += WordBytes) {
            uint64_t word;
            std::memcpy(&word, p, WordBytes);
            const uint64_t marks = WordMarks(word, first, more...);
            if (marks != 0)
                return p + std::countr_zero(marks) / BitsPerByte;
        }
    }
    while (p < end && *p != first && ((*p != more) && ...))
        ++p;
    return p;
}

#if defined(__SSE2__)
template <typename... More>
inline const char* FindFirstOfByBlocks(const char* from, const char* end, char first,
                                       More... more) {
    const char* p = from;
    constexpr std::ptrdiff_t VectorBytes = sizeof(__m128i);
    for (; end - p >= VectorBytes; p += VectorBytes) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned marks = BlockMarks(block, first, more...);
        if (marks != 0)
            return p + std::countr_zero(marks);
    }
    while (p < end && *p != first && ((*p != more) && ...))
        ++p;
    return p;
}
#endif

template <typename... More>
inline const char* FindFirstOf(const char* from, const char* end, char first, More... more) {
#if defined(__SSE2__)
    return FindFirstOfByBlocks(from, end, first, more...);
#else
    return FindFirstOfByWords(from, end, first, more...);
#endif
}

// The first place of byte in from..end, else end.
inline const char* FindByte(const char* from, const char* end, char byte) {
    return FindFirstOf(from, end, byte);
}

// Copies from..end to out up to the first byte and returns where that byte
// stands (end when there is none); out moves past the bytes copied. Blocks
// are stored whole, so bytes past the one found are written too: out must
// have room for end - from bytes, and the caller writes over the rest or cuts
// it off.
inline const char* CopyToByteByWords(const char* from, const char* end, char*& out, char byte) {
    const char* p = from;
    constexpr std::ptrdiff_t WordBytes = sizeof(uint64_t);
    constexpr int BitsPerByte = 8;
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= WordBytes; p += WordBytes, out += WordBytes) {
            uint64_t word;
            std::memcpy(&word, p, WordBytes);
            std::memcpy(out, &word, WordBytes);
            const uint64_t marks = WordMarks(word, byte);
            if (marks != 0) {
                const int at = std::countr_zero(marks) / BitsPerByte;
                out += at;
                return p + at;
            }
        }
    }
    while (p < end && *p != byte)
        *out++ = *p++;
    return p;
}

#if defined(__SSE2__)
inline const char* CopyToByteByBlocks(const char* from, const char* end, char*& out, char byte) {
    const char* p = from;
    constexpr std::ptrdiff_t VectorBytes = sizeof(__m128i);
    for (; end - p >= VectorBytes; p += VectorBytes, out += VectorBytes) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
        const unsigned marks = BlockMarks(block, byte);
        if (marks != 0) {
            const int at = std::countr_zero(marks);
            out += at;
            return p + at;
        }
    }
    while (p < end && *p != byte)
        *out++ = *p++;
    return p;
}
#endif

inline const char* CopyToByte(const char* from, const char* end, char*& out, char byte) {
#if defined(__SSE2__)
    return CopyToByteByBlocks(from, end, out, byte);
#else
    return CopyToByteByWords(from, end, out, byte);
#endif
}

// The number of places of byte in from..end.
#if defined(__SSE2__)
inline size_t CountByteByBlocks(const char* from, const char* end, char byte) {
    size_t count = 0;
    const char* p = from;
    // Each lane of a sum counts down by one for every hit (a hit compares as
    // all ones, -1), for at most 255 blocks before the lanes are added up.
    constexpr std::ptrdiff_t VectorBytes = sizeof(__m128i);
    constexpr int MaxBlocksPerSum = 255;
    while (end - p >= VectorBytes) {
        __m128i hits = _mm_setzero_si128();
        for (int block = 0; block < MaxBlocksPerSum && end - p >= VectorBytes;
             ++block, p += VectorBytes) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            hits = _mm_sub_epi8(hits, BytesEqualToAny(bytes, byte));
        }
        const __m128i sums = _mm_sad_epu8(hits, _mm_setzero_si128());
        count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    for (; p < end; ++p)
        count += *p == byte;
    return count;
}
#endif

inline size_t CountByte(const char* from, const char* end, char byte) {
#if defined(__SSE2__)
    return CountByteByBlocks(from, end, byte);
#else
    size_t count = 0;
    for (const char* p = from; p < end; ++p)
        count += *p == byte;
    return count;
#endif
}

// True when text is squeezed, as SqueezeLongText leaves a text: no tab, no
// space at its start or its end, no two spaces side by side. A block at a
// time where there is SSE2, else byte by byte; the rule itself, for any
// string, is IsSqueezed of the text utilities.
bool IsSqueezedByBlocks(std::string_view text);

// Appends text to out without the spaces next to a mark byte: every run of
// spaces that touches a mark on either side goes.
void AppendWithoutSpacesAround(std::string& out, std::string_view text, char mark);

// AppendWithoutSpacesAround when text is squeezed, and true; false, with out
// as it was, when it is not. The check and the copy are one pass over text
// where the processor has byte shuffles (SSSE3, looked up when the program
// runs), else two.
bool AppendSqueezedWithoutSpacesAround(std::string& out, std::string_view text, char mark);
// The same by each way: AppendSqueezedByShuffles only where HasByteShuffles.
bool HasByteShuffles();
bool AppendSqueezedByShuffles(std::string& out, std::string_view text, char mark);
bool AppendSqueezedInTwoPasses(std::string& out, std::string_view text, char mark);
