/*
 * Cuts text into lines by searching for each line end from where the last one stopped, strictly in
 * SplitCrLf and leniently in CrLfLines.
 */
#include "TextLines.h"

bool SplitCrLf(const std::string& bytes, std::vector<std::string>& lines) {
    lines.clear();
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos)
            return false;
        std::string line = bytes.substr(start, end - start);
        // "a\nb\r\n" fails here because of its lone LF; lines keeps whatever was split before the
        // failure.
        if (line.find_first_of("\r\n") != std::string::npos)
            return false;
        lines.push_back(line);
        start = end + 2;
    }
    return true;
}

std::vector<std::string> CrLfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos)
            end = bytes.size();
        lines.push_back(bytes.substr(at, end - at));
        // After an unended last line this passes the size and ends the loop; "a\r\n" gives one
        // line, with no empty one after it.
        at = end + 2;
    }
    return lines;
}

std::string WithoutLines(const std::string& text, const std::string& prefix) {
    std::string kept;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The line end belongs to its line, so it is kept or dropped with it.
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(at, prefix.size(), prefix) != 0)
            kept += text.substr(at, end - at);
        at = end;
    }
    return kept;
}
