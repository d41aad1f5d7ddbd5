// Finding and counting a byte in a long text (a game text, a file's
// buffer): sixteen bytes at a time where the processor has a vector unit
// (SSE2 on x86-64), eight at a time in a word elsewhere. The texts hold few
// of the bytes looked for, a CR every line or a '[' every tag, so a library
// call for each would cost more than the search.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first place of byte in from..end, else end.
inline const char* FindByte(const char* from, const char* end, char byte) {
    const char* p = from;
#if defined(__SSE2__)
    constexpr std::ptrdiff_t VectorBytes = sizeof(__m128i);
    const __m128i wanted = _mm_set1_epi8(byte);
    for (; end - p >= VectorBytes; p += VectorBytes) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned marks =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
        if (marks != 0)
            return p + std::countr_zero(marks);
    }
#else
    // A word holds the byte when one of its bytes, xored with it, is zero;
    // the zero test marks the lowest such byte exactly, which on a
    // little-endian machine is the first in memory.
    constexpr uint64_t Ones = 0x0101010101010101u;
    constexpr uint64_t Highs = 0x8080808080808080u;
    constexpr std::ptrdiff_t WordBytes = sizeof(uint64_t);
    constexpr int BitsPerByte = 8;
    if constexpr (std::endian::native == std::endian::little) {
        const uint64_t pattern = Ones * static_cast<unsigned char>(byte);
        for (; end - p >= WordBytes; p += WordBytes) {
            uint64_t word;
            std::memcpy(&word, p, WordBytes);
            word ^= pattern;
            const uint64_t marks = (word - Ones) & ~word & Highs;
            if (marks != 0)
                return p + std::countr_zero(marks) / BitsPerByte;
        }
    }
#endif
    while (p < end && *p != byte)
        ++p;
    return p;
}

// The number of places of byte in from..end.
inline size_t CountByte(const char* from, const char* end, char byte) {
    size_t count = 0;
    const char* p = from;
#if defined(__SSE2__)
    // Each lane of a sum counts down by one for every hit (a hit compares as
    // all ones, -1), for at most 255 blocks before the lanes are added up.
    constexpr std::ptrdiff_t VectorBytes = sizeof(__m128i);
    constexpr int MaxBlocksPerSum = 255;
    const __m128i wanted = _mm_set1_epi8(byte);
    while (end - p >= VectorBytes) {
        __m128i hits = _mm_setzero_si128();
        for (int block = 0; block < MaxBlocksPerSum && end - p >= VectorBytes;
             ++block, p += VectorBytes) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            hits = _mm_sub_epi8(hits, _mm_cmpeq_epi8(bytes, wanted));
        }
        const __m128i sums = _mm_sad_epu8(hits, _mm_setzero_si128());
        count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; p < end; ++p)
        count += *p == byte;
    return count;
}
