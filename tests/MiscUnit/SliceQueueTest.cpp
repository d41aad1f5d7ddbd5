// The slice queue: slices put in order, made into parts by worker threads in
// any order, joined in the order put, each slice taken once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "MiscUnit/SliceQueue.h"
#include "MiscUnit/WorkerPool.h"

namespace {

struct NumberSlice {
    std::vector<int> values;
};

struct SumPart {
    long sum = 0;
};

// Puts count slices (slice n holds n and n + 1) through the queue on
// workers threads, joining the parts as they come; the sums in the order
// joined. taken counts the takes of each slice.
std::vector<long> RunSlices(int count, int workers, size_t most, std::vector<int>& taken) {
    SliceQueue<NumberSlice, SumPart> queue;
    std::vector<std::atomic<int>> takes(static_cast<size_t>(count));
    WorkerThreads threads;
    StartWorkers(threads, workers, [&](int) {
        size_t number = 0;
        NumberSlice slice;
        SumPart* part = nullptr;
        while (TakeSlice(queue, number, slice, part)) {
            ++takes[number];
            // Later slices are made sooner, so that parts are done out of order.
            std::this_thread::sleep_for(std::chrono::microseconds((count - number) % 7 * 50));
            for (int value : slice.values)
                part->sum += value;
            FinishSlice(queue, number, std::move(slice));
        }
    });
    std::vector<long> joined;
    auto join = [&] {
        while (const SumPart* part = NextMadePart(queue)) {
            joined.push_back(part->sum);
            PartJoined(queue);
        }
    };
    for (int n = 0; n < count; ++n) {
        NumberSlice slice;
        TakeSpareSlice(queue, slice);
        slice.values = {n, n + 1};
        EXPECT_EQ(PutSlice(queue, std::move(slice), most), static_cast<size_t>(n));
        join();
    }
    CloseSliceQueue(queue);
    JoinWorkers(threads);
    join();
    taken.clear();
    for (const std::atomic<int>& take : takes)
        taken.push_back(take.load());
    return joined;
}

} // namespace

TEST(SliceQueue, JoinsThePartsInTheOrderTheSlicesWerePutEachSliceTakenOnce) {
    struct Case {
        int count;
        int workers;
        size_t most;
    };
    const Case cases[] = {
        {0, 3, 6},   // no slice: the workers end at once, nothing is joined
        {1, 3, 6},   // a single slice
        {200, 4, 8}, // many, read out of order
        {50, 1, 1},  // one at a time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<int> taken;
        const std::vector<long> joined = RunSlices(c.count, c.workers, c.most, taken);
        std::vector<long> expected;
        for (int n = 0; n < c.count; ++n)
            expected.push_back(2L * n + 1);
        EXPECT_EQ(joined, expected);
        EXPECT_EQ(taken, std::vector<int>(static_cast<size_t>(c.count), 1));
    }
}

TEST(SliceQueue, NoMoreThanTheGivenNumberOfSlicesAreInFlight) {
    SliceQueue<NumberSlice, SumPart> queue;
    size_t most = 0;
    WorkerThreads threads;
    StartWorkers(threads, 4, [&](int) {
        size_t number = 0;
        NumberSlice slice;
        SumPart* part = nullptr;
        while (TakeSlice(queue, number, slice, part)) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            FinishSlice(queue, number, std::move(slice));
        }
    });
    for (int n = 0; n < 100; ++n) {
        PutSlice(queue, NumberSlice{}, 3);
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            most = std::max(most, queue.inFlight);
        }
        while (NextMadePart(queue) != nullptr)
            PartJoined(queue);
    }
    CloseSliceQueue(queue);
    JoinWorkers(threads);
    EXPECT_LE(most, 3u);
    // Every slice that was read came back as a spare.
    EXPECT_EQ(queue.spare.size(), 100u);
}
