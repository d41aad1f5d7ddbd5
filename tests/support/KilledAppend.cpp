/*
 * Recreates a killed append by running the journal's own steps and then writing only part of the
 * tail.
 */
#include "KilledAppend.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filesafety/AppendJournal.h"

void LeaveKilledAppend(const std::string& path, const std::string& tail, size_t kept) {
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    struct stat info;
    ASSERT_EQ(fstat(fd, &info), 0);
    AppendJournal journal;
    // The plan starts at the old size, which is also where the tail is written below.
    StartAppendPlan(journal, static_cast<long long>(info.st_size));
    // Planned in two parts, as the blocks of games come.
    const size_t first = tail.size() / 3;
    PlanAppendBytes(journal, std::string_view(tail).substr(0, first));
    PlanAppendBytes(journal, std::string_view(tail).substr(first));
    int error = 0;
    ASSERT_TRUE(BeginAppendJournal(journal, fd, path, error)) << error;
    // kept must not exceed the tail's size, as pwrite would read past its end. The journal is
    // begun before this write, so it already covers the bytes that land.
    ASSERT_EQ(pwrite(fd, tail.data(), kept, info.st_size), static_cast<ssize_t>(kept));
    close(journal.fd); // the kill drops the lock
    close(fd);
}
