// The underwrite line editor: a correction line typed under the text.
#pragma once

#include <string>

struct Console;

// Lets the user edit text (at most 63 characters) under label until an empty
// line accepts it; a single "*", "H", "h", "Q" or "q" returns that character
// in upper case as the whole text for the caller to act on.
void Underwrite(Console& con, const std::string& label, std::string& text);
