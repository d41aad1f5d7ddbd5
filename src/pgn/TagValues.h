// Tag values taken out of a game's text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The raw text of the first occurrence of key: length characters from its '['
// (SliceText). False when the key does not occur.
bool TagWindow(const std::string& gameText, const std::string& key, int length, std::string& raw);

// For each of count keys, the position of its first occurrence in gameText
// (npos when it does not occur), as gameText.find gives it; keys that begin
// with the same byte are looked for in one pass over the text.
void FindTagKeys(const std::string& gameText, const std::string_view* keys, size_t* positions,
                 size_t count);

// TagWindow for a key found at position at of gameText (npos: not found).
bool TagWindowAt(const std::string& gameText, size_t at, int length, std::string& raw);

// Checks a raw text and cuts it to the value between its quotes; an optional
// tag also passes when blank (left as it is).
bool CheckTagValue(std::string& raw, bool required);
