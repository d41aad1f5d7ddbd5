/*
 * Builds learning lists and file bytes for tests, and makes the learning file's second read fail
 * through a replaceable read call.
 */
#include "LearningLists.h"

#include <cerrno>
#include <unistd.h>

#include "ratings/LearnFileIo.h"

RunRec LearnRec(const std::string& path) {
    RunRec rec;
    rec.LearningFile = path;
    return rec;
}

LearnLists LoadedLists(const std::vector<LearnEntry>& entries, size_t minSlots) {
    LearnLists lists;
    lists.loaded.slots = entries;
    // Padding only adds empty slots; loadedCount below still counts the entries alone, so 2
    // entries with minSlots 8 give 8 slots and a count of 2.
    if (lists.loaded.slots.size() < minSlots)
        lists.loaded.slots.resize(minSlots);
    lists.loadedCount = static_cast<int>(entries.size());
    lists.loadedPresent = true;
    return lists;
}

int DecisionsLearned(const LearnLists& lists) {
    if (!lists.learnedPresent)
        return 0;
    int count = 0;
    // The size test comes first, since a full list has no empty slot to stop at.
    while (count < static_cast<int>(lists.learned.slots.size()) &&
           !lists.learned.slots[static_cast<size_t>(count)].Variant.empty())
        ++count;
    return count;
}

std::string OldLearningFile(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) {
        std::string n = std::to_string(i);
        bytes += std::to_string(i % 7 + 1) + " 8 [Earlier Player" + n + "] [Player" + n +
                 ", Earlier 2100]\r\n";
    }
    return bytes;
}

namespace {

// The reads done since the seam was set; the read seam is a plain function,
// so its count cannot travel with it.
int readsDone = 0;

ssize_t SecondReadFails(int fd, void* buffer, size_t size) {
    // Only the second call fails; the first and any after it really read.
    if (++readsDone == 2) {
        errno = EIO;
        return -1;
    }
    return read(fd, buffer, size);
}

} // namespace

FailingSecondRead::FailingSecondRead() {
    // The count is shared by the whole program, so each record starts it afresh, and two records
    // must not be alive at once.
    readsDone = 0;
    SetReadCallForTests(SecondReadFails);
}

FailingSecondRead::~FailingSecondRead() {
    SetReadCallForTests(nullptr);
}
