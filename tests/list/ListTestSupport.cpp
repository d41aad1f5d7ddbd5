#include "ListTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileBytes.h"
#include "RunProgram.h"
#include "list/ListInput.h"

std::string ListFixture(const std::string& name) {
    return std::string(CADMELON_FIXTURES) + "/list/" + name;
}

namespace {

// Lines and identities are filled even when the read fails, from whatever entries it left; a test
// must look at good first. An open error never gets here, as the callers return before it.
void Finish(ListInput& input, ReadResult& result) {
    result.good = ReadList(input, result.read);
    CloseListInput(input);
    if (!result.good)
        result.error = result.read.fatal;
    result.lines = OrderedRatingLines(result.read);
    result.identities = OrderedIdentities(result.read);
}

} // namespace

std::vector<std::string> OrderedIdentities(const ListRead& read) {
    std::vector<std::string> identities;
    for (size_t index : OrderedEntries(read)) {
        const ListEntry& entry = read.entries[index];
        // An entry without an id still adds an empty string, so that identities[i] belongs to
        // lines[i].
        identities.push_back(entry.identity.fideId != 0 ? IdentityComment(IdentityOfEntry(entry))
                                                        : "");
    }
    return identities;
}

ReadResult ReadListFile(const std::string& path, const ListFilters& filters) {
    ReadResult result;
    result.read.filters = filters;
    ListInput input;
    if (!OpenListFile(input, path, result.error))
        return result;
    Finish(input, result);
    return result;
}

ReadResult ReadListBytes(const std::string& bytes, const ListFilters& filters) {
    ReadResult result;
    result.read.filters = filters;
    ListInput input;
    if (!OpenListMemory(input, bytes.data(), bytes.size(), "mem", result.error))
        return result;
    Finish(input, result);
    return result;
}

ListRunOutcome RunListBinary(const std::string& folder, const std::vector<std::string>& args) {
    ListRunOutcome outcome;
    std::string outPath = folder + "/.stdout";
    std::string errPath = folder + "/.stderr";
    pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        std::string program = CADMELON_LIST_BINARY;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& arg : copies)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = FileBytes(outPath);
    outcome.err = FileBytes(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return outcome;
}

std::string ListRunOutput(const std::vector<std::string>& args) {
    TempFolder folder;
    std::vector<std::string> all = {"-o", "-"};
    all.insert(all.end(), args.begin(), args.end());
    const ListRunOutcome run = RunListBinary(folder.path, all);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
}

std::string CombinedHeader() {
    std::string bytes = FileBytes(ListFixture("players_list_foa.txt"));
    return bytes.substr(0, bytes.find("\r\n"));
}

std::string CombinedLine(const CombinedFields& fields) {
    const std::string header = CombinedHeader();
    std::string line(header.size(), ' ');
    auto put = [&](const char* column, const std::string& value) {
        size_t at = header.find(column);
        EXPECT_NE(at, std::string::npos) << column;
        // A value that runs past the header's end lengthens the line; replacing as many characters
        // as the value has keeps the later columns in place.
        if (line.size() < at + value.size())
            line.resize(at + value.size(), ' ');
        line.replace(at, value.size(), value);
    };
    put("ID Number", "9999999");
    put("Name", fields.name);
    put("Fed", fields.fed);
    put("Sex", "M");
    put("SRtng", fields.standard);
    put("RRtng", fields.rapid);
    put("BRtng", fields.blitz);
    put("B-day", "1990");
    put("Flag", fields.flag);
    return line;
}

std::string CombinedList(const std::vector<CombinedFields>& players) {
    std::string bytes = CombinedHeader() + "\r\n";
    for (const CombinedFields& fields : players)
        bytes += CombinedLine(fields) + "\r\n";
    return bytes;
}
