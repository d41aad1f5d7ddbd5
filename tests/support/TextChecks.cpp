/*
 * Plain substring checks, exact to the byte and case.
 */
#include "TextChecks.h"

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool EndsWith(const std::string& text, const std::string& end) {
    // Checking the sizes first keeps the subtraction from wrapping.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Advancing by one finds overlaps: "aa" occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
