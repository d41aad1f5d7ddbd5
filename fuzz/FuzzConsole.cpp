#include "FuzzConsole.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

FuzzConsole::FuzzConsole(const std::string& script) : in(script) {
    con.in = &in;
    con.out = &out;
    con.programPath = "cadmelon";
    con.tickCount = [this] { return ticks += 1000; };
    con.exitHook = [](int code) { throw FuzzEnded{code}; };
}

const std::string& FuzzFolder() {
    static std::string folder = [] {
        char name[] = "/tmp/cadmelon-fuzz-XXXXXX";
        if (mkdtemp(name) == nullptr)
            std::abort();
        if (chdir(name) != 0)
            std::abort();
        return std::string(name);
    }();
    return folder;
}

std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = FuzzFolder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}
