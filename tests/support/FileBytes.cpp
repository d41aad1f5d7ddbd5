/*
 * Reads a file's bytes or permission bits and reports failure through the returned value.
 */
#include "FileBytes.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

std::string FileBytes(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    // Binary mode keeps line ends such as \r\n as they are in the file.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream read;
    if (file)
        read << file.rdbuf();
    bytes = read.str();
    // Inserting an empty file sets the fail bit of read, not of file, so an empty file still gives
    // true.
    return static_cast<bool>(file);
}

mode_t ModeOf(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}
