// The installed tree: `cmake --install` into a prefix of its own and the
// Debian package that cpack makes of the same tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "CommandRun.h"
#include "FileBytes.h"
#include "RunProgram.h"

namespace {

// What the installed tree holds, relative to the prefix, and where each
// file comes from in the source tree ("" for the programs).
struct InstalledFile {
    std::string path;
    std::string source;
};

// Sample files are read from the source folder, so a new one is expected without a change here; a
// new program or page needs its own entry, or the comparison with FilesUnder fails.
std::vector<InstalledFile> ExpectedFiles() {
    const std::string source = CADMELON_SOURCE_DIR;
    std::vector<InstalledFile> files = {
        {"bin/cadmelon", ""},
        {"bin/cadmelon-list", ""},
        {"bin/cadmelon-split", ""},
        {"share/doc/cadmelon/README.md", source + "/README.md"},
        {"share/man/man1/cadmelon-list.1", source + "/man/cadmelon-list.1"},
        {"share/man/man1/cadmelon-split.1", source + "/man/cadmelon-split.1"},
        {"share/man/man1/cadmelon.1", source + "/man/cadmelon.1"},
    };
    for (const std::string& name : FilesUnder(source + "/sample"))
        files.push_back({"share/doc/cadmelon/sample/" + name, source + "/sample/" + name});
    // The test compares this list with FilesUnder position by position, so it must be sorted too.
    // '-' comes before '.', which puts cadmelon-list.1 ahead of cadmelon.1.
    std::sort(files.begin(), files.end(),
              [](const InstalledFile& a, const InstalledFile& b) { return a.path < b.path; });
    return files;
}

// Keeps the order of files. The prefix is joined as it stands and must bring its own slash:
// "./usr/" and "bin/cadmelon" give "./usr/bin/cadmelon".
std::vector<std::string> PathsOf(const std::vector<InstalledFile>& files,
                                 const std::string& prefix = "") {
    std::vector<std::string> paths;
    for (const InstalledFile& file : files)
        paths.push_back(prefix + file.path);
    return paths;
}

// Tests the owner's execute bit alone; a path that stat cannot look up counts as not executable.
bool IsExecutable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}

} // namespace

TEST(Install, PutsTheProgramsPagesAndDocumentsUnderThePrefixAndNothingElse) {
    TempFolder prefix;
    TempFolder work;
    // Run from work, apart from the prefix, so that a file written to the current folder is caught
    // below.
    CommandOutcome install = RunCommand(
        {CADMELON_CMAKE, "--install", CADMELON_BUILD_DIR, "--prefix", prefix.path}, work.path);
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

    const std::vector<InstalledFile> expected = ExpectedFiles();
    // Whole lists are compared, so an extra file fails the test as a missing one does.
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
    // The version is spelled out here and in the package checks below; a new release changes them
    // together.
    EXPECT_EQ(version.out, "cadmelon 3.5\n");
    CommandOutcome split = RunCommand({prefix.File("bin/cadmelon-split"), "--version"}, work.path);
    EXPECT_EQ(split.exitCode, 0);
    EXPECT_EQ(split.out, "cadmelon-split 3.5\n");
}

namespace {

// The Debian package that cpack makes of the build folder, in a folder of
// its own; empty (with a failure) when cpack makes none.
struct BuiltPackage {
    TempFolder output;
    std::string path;
};

// ASSERT_ macros leave with a plain return, which needs a void function, so the package comes back
// through the argument. They end this function alone; callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void MakePackage(BuiltPackage& package) {
    CommandOutcome pack = RunCommand({CADMELON_CPACK, "-G", "DEB", "--config",
                                      std::string(CADMELON_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                                      package.output.path},
                                     package.output.path);
    ASSERT_EQ(pack.exitCode, 0) << pack.out << pack.err;
    std::vector<std::string> packages;
    // Top level only: what cpack leaves in folders below this one is not counted.
    for (const auto& entry : std::filesystem::directory_iterator(package.output.path))
        if (entry.path().extension() == ".deb")
            packages.push_back(entry.path().filename().string());
    ASSERT_EQ(packages.size(), 1u) << pack.out;
    // rfind from position 0 matches only at the start, so the rest of the name, such as the
    // architecture, is left open.
    EXPECT_EQ(packages[0].rfind("cadmelon_3.5_", 0), 0u) << packages[0];
    package.path = package.output.File(packages[0]);
}

// The names of the packages a Depends field names, in its order.
std::vector<std::string> DependedOn(const std::string& depends) {
    std::vector<std::string> names;
    size_t at = 0;
    while (at < depends.size()) {
        size_t end = depends.find(',', at);
        // The last item has no comma after it; ending it at the size makes at = size + 1 below,
        // which ends the loop.
        if (end == std::string::npos)
            end = depends.size();
        std::string item = depends.substr(at, end - at);
        const size_t first = item.find_first_not_of(' ');
        item = first == std::string::npos ? "" : item.substr(first);
        // "libc6 (>= 2.34)" gives "libc6", and the newline that ends the field is cut from the
        // last item. Of alternatives such as "a | b" just the first name is kept.
        names.push_back(item.substr(0, item.find_first_of(" (\n")));
        at = end + 1;
    }
    return names;
}

} // namespace

TEST(Install, DebianPackageHoldsTheTreeAndNamesTheLibrariesOfTheListProgram) {
    std::string dpkgDeb = FindProgram("dpkg-deb");
    if (dpkgDeb.empty())
        GTEST_SKIP() << "dpkg-deb is not installed: the package cannot be looked into";
    BuiltPackage built;
    ASSERT_NO_FATAL_FAILURE(MakePackage(built));
    const std::string& package = built.path;
    const std::string& folder = built.output.path;

    // Asked for several fields, dpkg-deb prints "Name: value" lines; asked for one, as with
    // Depends below, it prints the bare value, which DependedOn relies on.
    CommandOutcome fields =
        RunCommand({dpkgDeb, "-f", package, "Package", "Version", "Maintainer"}, folder);
    ASSERT_EQ(fields.exitCode, 0) << fields.err;
    EXPECT_NE(fields.out.find("Package: cadmelon\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Version: 3.5\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Maintainer: Cadmelon developers <cadmelon@example.org>\n"),
              std::string::npos)
        << fields.out;

    // Each library once, whether dpkg-shlibdeps named it or the build did.
    CommandOutcome depends = RunCommand({dpkgDeb, "-f", package, "Depends"}, folder);
    ASSERT_EQ(depends.exitCode, 0) << depends.err;
    std::vector<std::string> names = DependedOn(depends.out);
    for (const char* library : {"libexpat1", "libarchive13", "libstdc++6", "libc6"})
        EXPECT_EQ(std::count(names.begin(), names.end(), library), 1)
            << library << " in " << depends.out;
    // adjacent_find sees equal neighbours only, so the names are sorted first.
    std::sort(names.begin(), names.end());
    EXPECT_TRUE(std::adjacent_find(names.begin(), names.end()) == names.end())
        << "a package named twice in " << depends.out;

    // The package's files are the installed tree under /usr, with the
    // manual pages gzipped, and the copyright file and changelog Debian asks
    // for.
    CommandOutcome contents = RunCommand({dpkgDeb, "--contents", package}, folder);
    ASSERT_EQ(contents.exitCode, 0) << contents.err;
    std::vector<std::string> paths = PathsOf(ExpectedFiles(), "./usr/");
    // The suffix alone picks the pages, so no other expected path may end in .1.
    for (std::string& path : paths)
        if (path.ends_with(".1"))
            path += ".gz";
    paths.push_back("./usr/share/doc/cadmelon/copyright");
    paths.push_back("./usr/share/doc/cadmelon/changelog.gz");
    // The blank before and the newline after make the match exact: ./usr/bin/cadmelon is not found
    // in the line of ./usr/bin/cadmelon-list.
    for (const std::string& path : paths)
        EXPECT_NE(contents.out.find(" " + path + "\n"), std::string::npos) << path;
    EXPECT_EQ(contents.out.find(".1\n"), std::string::npos) << "a manual page not gzipped";

    // The changelog's latest entry is this version.
    CommandOutcome unpack = RunCommand({dpkgDeb, "-x", package, folder + "/tree"}, folder);
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
    CommandOutcome changelog =
        RunCommand({"gzip", "-dc", folder + "/tree/usr/share/doc/cadmelon/changelog.gz"}, folder);
    ASSERT_EQ(changelog.exitCode, 0) << changelog.err;
    // The newest entry stands first in a Debian changelog, so the match must be at the very start.
    EXPECT_EQ(changelog.out.rfind("cadmelon (3.5) ", 0), 0u) << changelog.out;
}

TEST(Install, DebianPackagePassesLintian) {
    std::string lintian = FindProgram("lintian");
    if (lintian.empty())
        GTEST_SKIP() << "lintian is not installed (apt-get install lintian)";
    BuiltPackage built;
    ASSERT_NO_FATAL_FAILURE(MakePackage(built));
    CommandOutcome check =
        RunCommand({lintian, "--fail-on", "error,warning", built.path}, built.output.path);
    // With --fail-on, warnings as well as errors make the exit status non-zero; out lists the
    // findings.
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(check.out.find("E: "), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("W: "), std::string::npos) << check.out;
}
