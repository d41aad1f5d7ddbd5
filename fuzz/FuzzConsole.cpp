#include "FuzzConsole.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <unistd.h>

FuzzConsole::FuzzConsole(const std::string& script) : in(script) {
    con.in = &in;
    con.out = &out;
    con.programPath = "cadmelon";
    con.tickCount = [this] { return ticks += 1000; };
    con.exitHook = [](int code) { throw FuzzEnded{code}; };
}

namespace {

void RemoveFuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FuzzFolder(), ignored);
}

} // namespace

const std::string& FuzzFolder() {
    // Made on the heap and never destroyed, so that the removal at exit still
    // finds the name. The fuzzer is given absolute paths for its corpora and
    // findings, since the target works inside this folder.
    static const std::string* folder = [] {
        char name[] = "/tmp/cadmelon-fuzz-XXXXXX";
        if (mkdtemp(name) == nullptr)
            std::abort();
        if (chdir(name) != 0)
            std::abort();
        auto* made = new std::string(name);
        std::atexit(RemoveFuzzFolder);
        return made;
    }();
    return *folder;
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

std::string WriteFuzzFile(const std::string& name, const std::string& bytes) {
    return WriteFuzzFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void EmptyFuzzFolder() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(FuzzFolder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    // A run may have made the folder read-only or left it elsewhere.
    if (chdir(FuzzFolder().c_str()) != 0)
        std::abort();
}

std::set<int> OpenFiles() {
    std::set<int> open;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr)
        return open;
    const int own = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && fd != own)
            open.insert(fd);
    }
    closedir(dir);
    return open;
}

void CloseFilesSince(const std::set<int>& before) {
    for (int fd : OpenFiles())
        if (before.count(fd) == 0)
            close(fd);
}
