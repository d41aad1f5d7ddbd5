// A console for the fuzz targets: scripted answers, output thrown away, and
// program endings turned into an exception that the target catches.
#pragma once

#include <cstddef>
#include <cstdint>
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

// A private working folder for the target, made once and entered.
const std::string& FuzzFolder();
// Writes bytes to name inside the fuzz folder and returns its path.
std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size);
