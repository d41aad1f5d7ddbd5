/*
 * Builds the line editor's expected output from a label and a text.
 */
#include "EditorTexts.h"

std::string EditorOpens(const std::string& label, const std::string& text) {
    // The label's width in spaces puts the input prompt right below the text shown.
    return "\n Underwrite with changes or press Enter to accept.\n\n " + label + " > " + text +
           "\n " + std::string(label.size(), ' ') + " > ";
}

std::string EditorShowsAgain(const std::string& label, const std::string& text) {
    return "\n " + label + " > " + text + " (press Enter if ok)\n " +
           std::string(label.size(), ' ') + " > ";
}
