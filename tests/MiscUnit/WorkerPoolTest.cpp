// The one worker pool: every worker runs once, the calling thread alone when
// no thread can be started, the ending signals never reach a worker, and the
// processor count is the affinity mask's.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <set>

#include "MiscUnit/WorkerPool.h"

namespace {

// Lifts the test seam's limit when the test ends.
struct ThreadLimit {
    // The limit outlives the call that sets it, so the destructor must reset it, or later tests
    // would run with too few threads.
    explicit ThreadLimit(int most) { LimitWorkerThreadsForTests(most); }
    ~ThreadLimit() { LimitWorkerThreadsForTests(-1); }
};

} // namespace

TEST(WorkerPool, EveryWorkerRunsOnceWithTheEndingSignalsBlocked) {
    std::mutex mutex;
    std::multiset<int> ran;
    // Counts ending signals found unblocked in a worker; atomic because several workers may add to
    // it.
    std::atomic<int> signalsOpen{0};
    const int count = RunOnWorkers(4, [&](int worker) {
        sigset_t mask;
        // With a null set this changes nothing and just reads the thread's current mask.
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        // Worker 0 is the calling thread, whose own mask is not under test.
        if (worker != 0)
            for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP})
                signalsOpen += sigismember(&mask, sig) ? 0 : 1;
        // The set is shared by the workers and needs the lock. Being a multiset, it would also
        // show a worker that ran twice.
        std::lock_guard<std::mutex> lock(mutex);
        ran.insert(worker);
    });
    EXPECT_EQ(count, 4);
    EXPECT_EQ(ran, (std::multiset<int>{0, 1, 2, 3}));
    EXPECT_EQ(signalsOpen.load(), 0);
}

TEST(WorkerPool, FallsBackToTheCallingThreadWhenNoThreadCanStart) {
    struct Case {
        int allowed;
        int ran;
    };
    // The caller works too, so with 2 threads allowed out of 8 wanted, 3 workers run.
    const Case cases[] = {{0, 1}, {1, 2}, {2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowed);
        ThreadLimit limit(c.allowed);
        std::atomic<int> runs{0};
        std::atomic<bool> callerRan{false};
        EXPECT_EQ(RunOnWorkers(8,
                               [&](int worker) {
                                   ++runs;
                                   callerRan = callerRan || worker == 0;
                               }),
                  c.ran);
        EXPECT_EQ(runs.load(), c.ran);
        EXPECT_TRUE(callerRan.load());
        WorkerThreads threads;
        // StartWorkers counts just the started threads, without the caller, hence the allowed
        // number itself.
        EXPECT_EQ(StartWorkers(threads, 8, [](int) {}), c.allowed);
        JoinWorkers(threads);
    }
}

TEST(AvailableProcessors, CountsTheProcessorsOfTheAffinityMask) {
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(AvailableProcessors(), CPU_COUNT(&before));
    int first = 0;
    // Processor 0 may be missing from the mask, so the first permitted one is searched for.
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // Counted while pinned to one processor, but checked only after the old mask is restored.
    const int counted = AvailableProcessors();
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(counted, 1);
}
