// Text utilities on short texts, and the few routines on long texts.
//
// These run in the inner loops of the matcher and the game reader, so they
// work in place and take no heap memory beyond what a result text needs.
#include "MiscUnit/Text.h"

#include <algorithm>
#include <cstdint>

#include "driver/Console.h"

namespace {

constexpr char Space = ' ';
constexpr char Tab = '\t';
// ZeroPadInt never writes more asterisks than this.
constexpr int MaxOverflowMarks = 16;
// Tick differences are counted in milliseconds; a tenth has this many.
constexpr int64_t TicksPerTenth = 100;
inline const char* const ProgrammerErrorText = "***programmer error***";

bool IsBlankOrTab(char ch) {
    return ch == Space || ch == Tab;
}

// Gives 0 to 15 for a hex digit in either case and -1 for any other byte, so the caller can tell a
// bad character from the digit 0.
int HexDigitValue(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// The squeeze of one pass: tabs read as spaces, leading spaces and repeated
// spaces dropped, a final single space dropped.
void SqueezeInPlace(std::string& text) {
    // kept never runs ahead of i, so writing to text[kept] cannot overwrite a byte that is still
    // to be read.
    size_t kept = 0;
    // Starting as true makes leading blanks drop out through the same test as repeated ones. "\ta
    // \t b " becomes "a b".
    bool blankBefore = true; // the last byte kept is a blank, or none is kept yet
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == Tab)
            ch = Space;
        if (ch == Space) {
            if (blankBefore)
                continue;
            blankBefore = true;
        } else {
            blankBefore = false;
        }
        text[kept++] = ch;
    }
    // At most one space can be left at the end, because the loop never keeps two in a row, so a
    // single step back is enough.
    if (kept > 0 && text[kept - 1] == Space)
        --kept;
    text.resize(kept);
}

} // namespace

// Only shortens: a text already within maxLength is left alone and never padded.
void CutText(std::string& text, size_t maxLength) {
    if (text.size() > maxLength)
        text.resize(maxLength);
}

// Positions are 1-based and the search includes start itself: for 'a' in "abcabc" from 3 the
// result is 4. Not found, or a start outside the text, gives -1, whereas NthCharPos reports a miss
// as 0.
int FindCharFrom(char ch, int start, const std::string& text) {
    if (start < 1 || text.empty() || static_cast<size_t>(start) > text.size())
        return -1;
    for (size_t i = static_cast<size_t>(start) - 1; i < text.size(); ++i)
        if (text[i] == ch)
            return static_cast<int>(i) + 1;
    return -1;
}

// Counts first and erases once, so the rest of the text moves only one time. Tabs are not trimmed
// here or in TrimTrailingBlanks.
void TrimLeadingBlanks(std::string& text) {
    size_t count = 0;
    while (count < text.size() && text[count] == Space)
        ++count;
    text.erase(0, count);
}

void TrimTrailingBlanks(std::string& text) {
    size_t length = text.size();
    while (length > 0 && text[length - 1] == Space)
        --length;
    text.resize(length);
}

// True when SqueezeInPlace would leave the text unchanged: no tab, no blank at either end and no
// two spaces together. The two must agree, since Squeeze skips the rewrite on this answer.
bool IsSqueezed(const std::string& text) {
    if (text.empty())
        return true;
    if (IsBlankOrTab(text.front()) || IsBlankOrTab(text.back()))
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == Tab)
            return false;
        if (text[i] == Space && i + 1 < text.size() && text[i + 1] == Space)
            return false;
    }
    return true;
}

void SqueezeBlanks(std::string& text) {
    SqueezeInPlace(text);
}

void Squeeze(std::string& text) {
    if (!IsSqueezed(text))
        SqueezeBlanks(text);
}

// The bytes are removed rather than turned into blanks, so "a\nb" becomes "ab".
void DropLineBreakingBytes(std::string& text) {
    std::erase_if(text,
                  [](char ch) { return ch == '\0' || ch == '\r' || ch == '\n' || ch == 0x1A; });
}

int CountChar(char ch, const std::string& text) {
    int count = 0;
    for (char c : text)
        if (c == ch)
            ++count;
    return count;
}

// Only the bytes a to z change, whatever the locale; all other bytes, including those of
// multi-byte characters, stay as they are.
void UpperAscii(std::string& text) {
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
}

// Tabs must be turned into spaces first, because the trims and CollapseSpaces recognise only the
// space. "  e4\t e5 " ends as "E4 E5".
void CleanUpper(std::string& text) {
    // Tabs count as blanks.
    for (char& ch : text)
        if (ch == Tab)
            ch = Space;
    TrimTrailingBlanks(text);
    TrimLeadingBlanks(text);
    CollapseSpaces(text);
    UpperAscii(text);
}

bool IsDigitChar(char ch) {
    return ch >= '0' && ch <= '9';
}

// An empty text is not a number, so it gives false even though it holds no wrong character.
bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char ch : text)
        if (!IsDigitChar(ch))
            return false;
    return true;
}

// The caller must pass digits only, with a value that fits an int, as neither is checked here.
// Leading zeros do no harm ("007" gives 7) and an empty text gives 0.
int DigitsValue(std::string_view digits) {
    int value = 0;
    for (char ch : digits)
        value = value * 10 + (ch - '0');
    return value;
}

// The words are views into the caller's characters, not copies, so they are valid only while that
// storage lives unchanged.
std::vector<std::string_view> BlankSeparatedWords(std::string_view text) {
    const auto isBlank = [](char ch) { return ch == ' ' || ch == '\t'; };
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isBlank(text[at]))
            ++at;
        const size_t start = at;
        while (at < text.size() && !isBlank(text[at]))
            ++at;
        // Blanks at the end of the text leave an empty run here, which must not be counted as a
        // word.
        if (at > start)
            words.push_back(text.substr(start, at - start));
    }
    return words;
}

int CompareNoCase(const std::string& first, const std::string& second) {
    // Characters compare by their byte codes, after folding a to z only.
    auto fold = [](char ch) {
        // Unsigned codes put bytes from 0x80 up after all ASCII characters, even where char is
        // signed.
        unsigned char code = static_cast<unsigned char>(ch);
        // Folding goes to upper case, which matters for the characters between the two alphabets:
        // 'a' counts as 65 and so sorts before '_' (95).
        if (code >= 'a' && code <= 'z')
            code = static_cast<unsigned char>(code - 'a' + 'A');
        return code;
    };
    size_t common = first.size() < second.size() ? first.size() : second.size();
    for (size_t i = 0; i < common; ++i) {
        unsigned char a = fold(first[i]);
        unsigned char b = fold(second[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    // One text is a prefix of the other, or they are equal; the shorter comes first.
    if (first.size() == second.size())
        return 0;
    return first.size() < second.size() ? -1 : 1;
}

// A word is a run of characters other than blank and tab, however many
// blanks stand between words.
std::string NthWord(const std::string& text, int n) {
    // Words are numbered from 1. An n below 1 or beyond the last word gives an empty text.
    if (n < 1)
        return std::string();
    int index = 0;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlankOrTab(text[i]))
            ++i;
        if (i == text.size())
            break;
        size_t start = i;
        while (i < text.size() && !IsBlankOrTab(text[i]))
            ++i;
        if (++index == n)
            return text.substr(start, i - start);
    }
    return std::string();
}

int WordCount(const std::string& text) {
    int count = 0;
    bool inWord = false;
    for (char ch : text) {
        bool blank = IsBlankOrTab(ch);
        // A word is counted at its first character, so blanks at the ends or in runs add nothing,
        // and the count agrees with the words NthWord can return.
        if (!blank && !inWord)
            ++count;
        inWord = !blank;
    }
    return count;
}

void MarkTicks(Console& con, uint32_t& ticks) {
    ticks = CurrentTicks(con);
}

int32_t TenthsSince(Console& con, uint32_t ticks) {
    // The counter wraps: the unsigned difference read as signed 32 bits.
    uint32_t raw = CurrentTicks(con) - ticks;
    // Widened to 64 bits so that the most negative 32-bit difference can be negated. A start at
    // 0xFFFFFFCE read again at 100 gives 150 ms despite the wrap.
    int64_t diff = static_cast<int32_t>(raw);
    int64_t magnitude = diff < 0 ? -diff : diff;
    int64_t quotient = magnitude / TicksPerTenth;
    // Rounding works on the magnitude, so negative differences mirror positive ones: both 150 ms
    // and 250 ms give 2 tenths, and -150 ms gives -2.
    int64_t remainder = magnitude % TicksPerTenth;
    // Nearest whole tenth, halves to the even neighbour.
    if (remainder * 2 > TicksPerTenth || (remainder * 2 == TicksPerTenth && quotient % 2 == 1))
        ++quotient;
    return static_cast<int32_t>(diff < 0 ? -quotient : quotient);
}

void SetLengthPad(std::string& text, int n) {
    SetLengthFill(text, n, Space);
}

// Sets the length both ways, cutting a longer text and filling a shorter one. n is clamped to
// 0..MaxShortText before the cast, since a negative n would become a huge size.
void SetLengthFill(std::string& text, int n, char fill) {
    if (n > MaxShortText)
        n = MaxShortText;
    if (n < 0)
        n = 0;
    text.resize(static_cast<size_t>(n), fill);
}

// Returns a 1-based position: the second 'a' of "banana" is at 4. 0 means there are fewer than n
// hits, or n is below 1.
int NthCharPos(char ch, const std::string& text, int n) {
    if (n < 1)
        return 0;
    int hits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ch && ++hits == n)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// Accepts leading spaces, one sign, then decimal digits or '$' and hex digits: "-$1F" gives -31.
// Anything else, even a trailing space, gives 0, so a caller cannot tell bad input from a real
// zero.
int32_t TextToInt(const std::string& text) {
    constexpr int64_t Largest = INT32_MAX;
    constexpr int64_t SmallestMagnitude = -static_cast<int64_t>(INT32_MIN);
    size_t i = 0;
    while (i < text.size() && text[i] == Space)
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == text.size())
        return 0;
    // The negative range reaches one further than the positive, so "-2147483648" is accepted while
    // "2147483648" gives 0.
    const int64_t limit = negative ? SmallestMagnitude : Largest;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        int digit =
            base == 16 ? HexDigitValue(text[i]) : (IsDigitChar(text[i]) ? text[i] - '0' : -1);
        if (digit < 0)
            return 0;
        value = value * base + digit;
        // Testing after each digit also keeps the 64-bit value from overflowing on a long run of
        // digits.
        if (value > limit)
            return 0;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

std::string ZeroPadInt(int16_t value, int16_t width) {
    // Holds the digits in reverse order, at most five of them and a sign.
    char digits[8];
    int length = 0;
    // Computed as int because the magnitude of -32768 does not fit in 16 bits.
    int magnitude = value < 0 ? -static_cast<int>(value) : value;
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0)
        digits[length++] = '-';

    // A number that does not fit is shown as asterisks over the width, never cut: -12 in width 2
    // gives "**". Past this point width is at least 1, so out[0] exists.
    if (length > width) {
        int marks = width < 0 ? 0 : (width > MaxOverflowMarks ? MaxOverflowMarks : width);
        return std::string(static_cast<size_t>(marks), '*');
    }
    std::string out(static_cast<size_t>(width), Space);
    for (int k = 0; k < length; ++k)
        out[static_cast<size_t>(width - 1 - k)] = digits[k];

    if (value >= 0) {
        for (size_t j = 0; j < out.size() && out[j] == Space; ++j)
            out[j] = '0';
    } else if (out[0] != '-') {
        // The sign moves to the front, and the blanks and the old sign become zeros: -5 in width 4
        // goes from "  -5" to "-005".
        out[0] = '-';
        for (size_t j = 1; j < out.size() && (out[j] == Space || out[j] == '-'); ++j)
            out[j] = '0';
    }
    return out;
}

bool ReplaceFirst(const std::string& newText, const std::string& oldText, std::string& text) {
    if (oldText.empty())
        return false;
    size_t at = text.find(oldText);
    if (at == std::string::npos)
        return false;
    if (newText.size() == 1 && oldText.size() == 1) {
        text[at] = newText[0];
        return true;
    }
    // A full text that would grow by a replacement that contains what it
    // replaces would make the callers' repeat-while-found loops endless.
    if (text.size() >= static_cast<size_t>(MaxShortText) && newText.size() >= oldText.size() &&
        newText.compare(0, oldText.size(), oldText) == 0) {
        text = ProgrammerErrorText;
        return false;
    }
    text.replace(at, oldText.size(), newText);
    // Growth past MaxShortText is cut from the end of the text, not refused.
    CutText(text, MaxShortText);
    return true;
}

void PutField(const std::string& src, std::string& line, int col, int width) {
    // col is 1-based and last is the field's final column. With "xy" at column 3, width 3,
    // "ABCDEF" becomes "ABxy F".
    int last = col + width - 1;
    if (static_cast<int>(line.size()) < last)
        SetLengthPad(line, last);
    // The columns of the field that lie within the line, 1-based: the text
    // goes to the first of them, blanks to the rest.
    const int64_t first = std::max<int64_t>(col, 1);
    const int64_t end = std::min<int64_t>(last, static_cast<int64_t>(line.size())) + 1;
    if (first >= end)
        return;
    // A field starting left of column 1 loses that many characters of src: "wxyz" at column -1,
    // width 4, puts "yz" in columns 1 and 2.
    const int64_t skipped = first - col;
    const int64_t available = std::max<int64_t>(static_cast<int64_t>(src.size()) - skipped, 0);
    const int64_t copied = std::min(available, end - first);
    char* const field = line.data() + (first - 1);
    // When nothing is copied the offset is 0, because skipped may lie past the end of src.
    std::copy_n(src.data() + (copied > 0 ? skipped : 0), copied, field);
    std::fill(field + copied, field + (end - first), Space);
}

// Unlike the squeeze, this keeps one space at each end and leaves tabs alone: "  a  b " becomes "
// a b ".
void CollapseSpaces(std::string& text) {
    // One pass: a space right after a kept space is dropped.
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == Space && kept > 0 && text[kept - 1] == Space)
            continue;
        text[kept++] = text[i];
    }
    text.resize(kept);
}

void SqueezeLongText(std::string& text) {
    SqueezeInPlace(text);
}

// first and last are 0-based and both included: 2 to 4 of "abcdef" is "cde".
std::string SliceText(const std::string& text, int first, int last) {
    int64_t count = static_cast<int64_t>(last) - first + 1;
    if (count <= 0)
        return std::string();
    if (count > MaxShortText)
        count = MaxShortText;
    int64_t begin = first;
    int64_t end = begin + count; // one past the last character taken
    // The part before the text is lost, not shifted: -2 to 3 of "abcdef" gives "abcd".
    if (begin < 0)
        begin = 0;
    if (end > static_cast<int64_t>(text.size()))
        end = static_cast<int64_t>(text.size());
    if (begin >= end)
        return std::string();
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

// Unlike ReplaceFirst, the result may grow to any length, so a loop that repeats while this
// returns true ends only if newText does not bring oldText back.
bool StrReplaceFirst(const std::string& newText, const std::string& oldText, std::string& text) {
    // An empty old text is never "found": the repeat-while-found loops of the
    // callers would otherwise never end.
    if (oldText.empty())
        return false;
    size_t at = text.find(oldText);
    if (at == std::string::npos)
        return false;
    text.replace(at, oldText.size(), newText);
    return true;
}

std::string VisibleText(std::string_view text) {
    constexpr unsigned char FirstPrintable = 0x20;
    constexpr unsigned char Delete = 0x7F;
    constexpr char CaretOffset = 0x40;
    std::string shown;
    shown.reserve(text.size());
    for (char ch : text) {
        // Read as unsigned so that bytes from 0x80 up are not taken for control codes and pass
        // through unchanged.
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (byte < FirstPrintable) {
            shown.push_back('^');
            // Adding 0x40 gives the usual caret letter: a tab, 9, becomes 73, shown as "^I". A
            // real '^' is not marked, so the shown text cannot be turned back reliably.
            shown.push_back(static_cast<char>(ch + CaretOffset));
        } else if (byte == Delete) {
            shown.append("^?");
        } else {
            shown.push_back(ch);
        }
    }
    return shown;
}
