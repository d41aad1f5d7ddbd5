// Tag values taken out of a game's text.
#pragma once

#include <string>

// The raw text of the first occurrence of key: length characters from its '['
// (SliceText). False when the key does not occur.
bool TagWindow(const std::string& gameText, const std::string& key, int length, std::string& raw);

// Checks a raw text and cuts it to the value between its quotes; an optional
// tag also passes when blank (left as it is).
bool CheckTagValue(std::string& raw, bool required);
