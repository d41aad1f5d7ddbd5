// Text utilities on short texts.
//
// A short text is a std::string of at most 255 bytes (MaxShortText); many
// fields are shorter still and CutText cuts a text to its field. Texts are
// bytes: a blank is the space (a tab only where a routine says so), case
// folding touches a to z only. Positions in results are 1-based; 0 or -1
// means "not found" as each routine states.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Console;

constexpr int MaxShortText = 255;

// Cuts text to at most maxLength bytes (the one helper for every field limit).
void CutText(std::string& text, size_t maxLength);

// Takes out of text, in place, the bytes that end a line or the whole text
// in the files the program reads: zero, CR, LF and Ctrl-Z.
void DropLineBreakingBytes(std::string& text);

// First position of ch at or after start, else -1.
int FindCharFrom(char ch, int start, const std::string& text);
// Removes leading spaces (tabs stay).
void TrimLeadingBlanks(std::string& text);
// Removes trailing spaces (tabs stay).
void TrimTrailingBlanks(std::string& text);
// True when the text needs no squeezing.
bool IsSqueezed(const std::string& text);
// Tabs become spaces, leading spaces go, runs of spaces become one, a trailing space goes.
void SqueezeBlanks(std::string& text);
// SqueezeBlanks only when IsSqueezed is false.
void Squeeze(std::string& text);
// Number of occurrences of ch.
int CountChar(char ch, const std::string& text);
// a to z become A to Z.
void UpperAscii(std::string& text);
// Tabs to spaces, trim both ends, collapse spaces, upper-case.
void CleanUpper(std::string& text);
bool IsDigitChar(char ch);
// Non-empty and all digits.
bool AllDigits(std::string_view text);
// The value of a run of digits (short enough for an int).
int DigitsValue(std::string_view digits);
// The words of text between blanks and tabs.
std::vector<std::string_view> BlankSeparatedWords(std::string_view text);
// -1, 0 or 1: comparison of the upper-cased texts.
int CompareNoCase(const std::string& first, const std::string& second);
// The n-th word of the text, or empty.
std::string NthWord(const std::string& text, int n);
// Number of words.
int WordCount(const std::string& text);
// ticks becomes the console's current tick count.
void MarkTicks(Console& con, uint32_t& ticks);
// Tenths of a second since ticks, to the nearest tenth (32-bit signed difference).
int32_t TenthsSince(Console& con, uint32_t ticks);
// The length becomes n (above 255 counts as 255); new positions are spaces.
void SetLengthPad(std::string& text, int n);
// The same with fill as the filling character.
void SetLengthFill(std::string& text, int n, char fill);
// Position of the n-th ch, else 0.
int NthCharPos(char ch, const std::string& text, int n);
// The integer value of the text (leading spaces, a sign, then decimal digits or
// $ and hex digits, nothing after them), else 0; also 0 beyond signed 32 bits.
int32_t TextToInt(const std::string& text);
// The value in width characters with leading zeros (width asterisks, at most
// 16, when the number is wider).
std::string ZeroPadInt(int16_t value, int16_t width);
// Replaces the first oldText by newText; false when oldText is absent (and in
// the endless-growth case, where the text becomes "***programmer error***").
bool ReplaceFirst(const std::string& newText, const std::string& oldText, std::string& text);
// Writes src left-aligned, blank-filled and cut into columns col..col+width-1 of line.
void PutField(const std::string& src, std::string& line, int col, int width);
// Every run of two or more spaces becomes one space.
void CollapseSpaces(std::string& text);

// Long texts (game texts, file lines) are std::strings without a length limit.

// SqueezeBlanks for a long text, in place.
void SqueezeLongText(std::string& text);
// Characters first..last (0-based, both included) of a long text as a short
// text: at most 255, never past the end, empty when last < first.
std::string SliceText(const std::string& text, int first, int last);
// Replaces the first oldText in a long text by newText; false when absent (an
// empty oldText is never found). A std::string always has room to grow.
bool StrReplaceFirst(const std::string& newText, const std::string& oldText, std::string& text);

// The text with its control characters in caret notation (ESC as ^[, DEL as
// ^?): what a terminal shows of a file's bytes without being retitled,
// cleared or moved by them.
std::string VisibleText(std::string_view text);
