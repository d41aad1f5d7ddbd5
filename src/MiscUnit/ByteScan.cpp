#include "MiscUnit/ByteScan.h"

#include <algorithm>
#include <array>

// The bytes that stay in a text are packed with a byte shuffle where the
// processor has one (SSSE3, looked up when the program runs).
#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define WITH_SSSE3 1
#include <tmmintrin.h>
#else
#define WITH_SSSE3 0
#endif

namespace {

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
// For the count of bytes left at a text's end, the shuffle that moves them
// from the end of the text's last sixteen bytes to the front, zero after.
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

// AppendSqueezedWithoutSpacesAround sixteen bytes at a time. In a squeezed
// text a run of spaces is a single space, so a space goes exactly when a byte
// next to it is a mark; the bytes that stay are packed with a byte shuffle,
// so the cost does not grow with the number of marks. Tabs and spaces after
// spaces are gathered on the way: when there was one, out is cut back.
[[gnu::target("ssse3")]] bool AppendSqueezedBySsse3(std::string& out, std::string_view text,
                                                    char mark) {
    constexpr size_t BlockBytes = sizeof(__m128i);
    constexpr unsigned WholeBlock = 0xFFFF;
    const size_t size = text.size();
    if (size == 0)
        return true;
    const char* const in = text.data();
    if (in[0] == ' ' || in[0] == '\t' || in[size - 1] == ' ')
        return false;
    const size_t start = out.size();
    // Whole blocks are stored: the room past the text is cut off at the end.
    out.resize(start + size + BlockBytes);
    char* to = out.data() + start;
    unsigned markBefore = 0;  // the byte before the block is a mark
    unsigned spaceBefore = 0; // the byte before the block is a space
    unsigned blemishes = 0;   // tabs and spaces after spaces
    for (size_t at = 0; at < size; at += BlockBytes) {
        const size_t count = std::min(BlockBytes, size - at);
        __m128i bytes;
        if (count == BlockBytes) {
            bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
        } else if (size >= BlockBytes) {
            // The last block that ends at the text's end, moved down to the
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
        const unsigned marks = BlockMarks(bytes, mark);
        const unsigned spaces = BlockMarks(bytes, ' ');
        blemishes |= BlockMarks(bytes, '\t') | (spaces & ((spaces << 1) | spaceBefore));
        const unsigned markAfter = at + BlockBytes < size && in[at + BlockBytes] == mark;
        const unsigned nextToMark =
            (marks << 1) | markBefore | (marks >> 1) | (markAfter << (BlockBytes - 1));
        const unsigned inText = count == BlockBytes ? WholeBlock : (1u << count) - 1;
        const unsigned stay = ~(spaces & nextToMark) & inText;
        markBefore = marks >> (BlockBytes - 1);
        spaceBefore = spaces >> (BlockBytes - 1);
        if (stay == inText) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
            to += count;
            continue;
        }
        const unsigned low = stay & 0xFF;
        const unsigned high = stay >> HalfBlock;
        const __m128i lowShuffle =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(PackShuffles[low].data()));
        const __m128i highShuffle =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(PackShuffles[high].data()));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(bytes, lowShuffle));
        to += PackCounts[low];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to),
                         _mm_shuffle_epi8(_mm_srli_si128(bytes, HalfBlock), highShuffle));
        to += PackCounts[high];
    }
    if (blemishes != 0) {
        out.resize(start);
        return false;
    }
    out.resize(static_cast<size_t>(to - out.data()));
    return true;
}
#endif

} // namespace

bool HasByteShuffles() {
#if WITH_SSSE3
    return __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}

bool AppendSqueezedByShuffles(std::string& out, std::string_view text, char mark) {
#if WITH_SSSE3
    return AppendSqueezedBySsse3(out, text, mark);
#else
    (void)out, (void)text, (void)mark;
    return false;
#endif
}

bool IsSqueezedByBlocks(std::string_view text) {
    // One read pass without branches per byte, so that the many texts that
    // are squeezed already cost little.
    const size_t size = text.size();
    if (size == 0)
        return true;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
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
    // The last bytes of a text long enough are looked at again with the ones
    // before them, a whole vector that ends at the text's end.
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

void AppendWithoutSpacesAround(std::string& out, std::string_view text, char mark) {
    const size_t start = out.size();
    out.resize(start + text.size());
    char* const textStart = out.data() + start;
    char* to = textStart;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (;;) {
        const char* const copied = p;
        p = CopyToByte(p, end, to, mark);
        if (p == end)
            break;
        // The spaces before the mark are counted in text rather than in out,
        // whose last bytes were only just stored.
        const char* spaces = p;
        while (spaces > copied && spaces[-1] == ' ')
            --spaces;
        to -= p - spaces;
        if (spaces == copied)
            while (to > textStart && to[-1] == ' ')
                --to;
        *to++ = mark;
        ++p;
        while (p < end && *p == ' ')
            ++p;
    }
    out.resize(static_cast<size_t>(to - out.data()));
}

// For processors without byte shuffles. Kept out of line, so that the
// choice between the two costs the callers no more than a jump.
[[gnu::noinline]] bool AppendSqueezedInTwoPasses(std::string& out, std::string_view text,
                                                 char mark) {
    if (!IsSqueezedByBlocks(text))
        return false;
    AppendWithoutSpacesAround(out, text, mark);
    return true;
}

bool AppendSqueezedWithoutSpacesAround(std::string& out, std::string_view text, char mark) {
#if WITH_SSSE3
    if (HasByteShuffles())
        return AppendSqueezedBySsse3(out, text, mark);
#endif
    return AppendSqueezedInTwoPasses(out, text, mark);
}
