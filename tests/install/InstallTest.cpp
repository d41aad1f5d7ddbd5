// The installed tree: `cmake --install` into a prefix of its own and the
// Debian package that cpack makes of the same tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "CommandRun.h"
#include "RunProgram.h"

namespace {

// What the installed tree holds, relative to the prefix, and where each
// file comes from in the source tree ("" for the programs).
struct InstalledFile {
    std::string path;
    std::string source;
};

std::vector<InstalledFile> ExpectedFiles() {
    const std::string source = CADMELON_SOURCE_DIR;
    std::vector<InstalledFile> files = {
        {"bin/cadmelon", ""},
        {"bin/cadmelon-list", ""},
        {"share/doc/cadmelon/README.md", source + "/README.md"},
        {"share/man/man1/cadmelon-list.1", source + "/man/cadmelon-list.1"},
        {"share/man/man1/cadmelon.1", source + "/man/cadmelon.1"},
    };
    for (const std::string& name : FilesUnder(source + "/sample"))
        files.push_back({"share/doc/cadmelon/sample/" + name, source + "/sample/" + name});
    std::sort(files.begin(), files.end(),
              [](const InstalledFile& a, const InstalledFile& b) { return a.path < b.path; });
    return files;
}

std::vector<std::string> PathsOf(const std::vector<InstalledFile>& files,
                                 const std::string& prefix = "") {
    std::vector<std::string> paths;
    for (const InstalledFile& file : files)
        paths.push_back(prefix + file.path);
    return paths;
}

bool IsExecutable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}

} // namespace

TEST(Install, PutsTheProgramsPagesAndDocumentsUnderThePrefixAndNothingElse) {
    TempFolder prefix;
    TempFolder work;
    CommandOutcome install = RunCommand(
        {CADMELON_CMAKE, "--install", CADMELON_BUILD_DIR, "--prefix", prefix.path}, work.path);
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

    const std::vector<InstalledFile> expected = ExpectedFiles();
    EXPECT_EQ(FilesUnder(prefix.path), PathsOf(expected));
    for (const InstalledFile& file : expected) {
        SCOPED_TRACE(file.path);
        if (file.source.empty())
            EXPECT_TRUE(IsExecutable(prefix.File(file.path)));
        else
            EXPECT_EQ(FileBytes(prefix.File(file.path)), FileBytes(file.source));
    }
    // Nothing was written beside the prefix.
    EXPECT_EQ(FilesUnder(work.path), std::vector<std::string>{});

    // The installed program is the program.
    CommandOutcome version = RunCommand({prefix.File("bin/cadmelon"), "--version"}, work.path);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "cadmelon 3.5\n");
}

TEST(Install, DebianPackageHoldsTheTreeAndNamesTheLibrariesOfTheListProgram) {
    std::string dpkgDeb = FindProgram("dpkg-deb");
    if (dpkgDeb.empty())
        GTEST_SKIP() << "dpkg-deb is not installed: the package cannot be looked into";
    TempFolder output;
    CommandOutcome pack =
        RunCommand({CADMELON_CPACK, "-G", "DEB", "--config",
                    std::string(CADMELON_BUILD_DIR) + "/CPackConfig.cmake", "-B", output.path},
                   output.path);
    ASSERT_EQ(pack.exitCode, 0) << pack.out << pack.err;
    std::vector<std::string> packages;
    for (const auto& entry : std::filesystem::directory_iterator(output.path))
        if (entry.path().extension() == ".deb")
            packages.push_back(entry.path().filename().string());
    ASSERT_EQ(packages.size(), 1u) << pack.out;
    EXPECT_EQ(packages[0].rfind("cadmelon_3.5_", 0), 0u) << packages[0];
    const std::string package = output.File(packages[0]);

    CommandOutcome fields =
        RunCommand({dpkgDeb, "-f", package, "Package", "Version", "Depends"}, output.path);
    ASSERT_EQ(fields.exitCode, 0) << fields.err;
    EXPECT_NE(fields.out.find("Package: cadmelon\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Version: 3.5\n"), std::string::npos) << fields.out;
    for (const char* library : {"libexpat1", "libarchive13", "libstdc++6", "libc6"})
        EXPECT_NE(fields.out.find(library), std::string::npos) << library << " in " << fields.out;

    // The package's files are the installed tree under /usr.
    CommandOutcome contents = RunCommand({dpkgDeb, "--contents", package}, output.path);
    ASSERT_EQ(contents.exitCode, 0) << contents.err;
    for (const std::string& path : PathsOf(ExpectedFiles(), "./usr/"))
        EXPECT_NE(contents.out.find(" " + path + "\n"), std::string::npos) << path;
}
