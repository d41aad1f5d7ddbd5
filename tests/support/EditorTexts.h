// Texts of the line editor that several tests compare whole: what it shows
// when it opens on a text and when it shows an edited text again.
#pragma once

#include <string>

// What the line editor shows when it opens on text, up to its first input.
std::string EditorOpens(const std::string& label, const std::string& text);
// A later pass of the editor, showing the edited text.
std::string EditorShowsAgain(const std::string& label, const std::string& text);
