// A console for the fuzz targets: scripted answers, output thrown away, and
// program endings turned into an exception that the target catches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>

#include "driver/Console.h"

struct FuzzEnded {
    int exitCode;
};

struct FuzzConsole {
    std::istringstream in;
    std::ostringstream out;
    uint32_t ticks = 0;
    Console con;
    explicit FuzzConsole(const std::string& script);
};

// A private working folder for the target, made once, entered, and removed
// when the fuzzer ends normally.
const std::string& FuzzFolder();
// Writes bytes to name inside the fuzz folder and returns its path.
std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size);
std::string WriteFuzzFile(const std::string& name, const std::string& bytes);
// Removes everything inside the fuzz folder, so that each input starts alike.
void EmptyFuzzFolder();

// The file descriptors open now; CloseFilesSince closes those opened after.
// A run that ends in the middle (a quit, a fatal stop) leaves the files it
// had open, as the real program leaves them to the system at its end.
std::set<int> OpenFiles();
void CloseFilesSince(const std::set<int>& before);
