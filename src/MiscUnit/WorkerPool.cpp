/*
 * Shares work between the calling thread and whatever threads will start. RunOnWorkers starts the
 * others, does its own part as worker 0, then joins them, so work must not count on every number
 * being run.
 */
#include "MiscUnit/WorkerPool.h"

#include <atomic>
#include <sched.h>
#include <system_error>

#include "filesafety/EndingSignals.h"

namespace {

std::atomic<int> threadLimit{-1};

} // namespace

int AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Fails when the system's mask is larger than cpu_set_t; the fallback below may itself give 0
    // for unknown.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}

int StartWorkers(WorkerThreads& workers, int count, const std::function<void(int worker)>& work) {
    const int limit = threadLimit.load();
    if (limit >= 0 && count > limit)
        count = limit;
    // New threads take the signal mask of the thread that starts them.
    SignalMask mask;
    // Blocked before the first thread exists, so none runs even briefly with these signals open.
    const bool blocked = BlockEndingSignals(mask);
    int started = 0;
    for (int worker = 1; worker <= count; ++worker) {
        try {
            workers.threads.emplace_back(work, worker);
            ++started;
        } catch (const std::system_error&) {
            // Numbers stay without gaps: if the third start fails, workers 1 and 2 run and 2 is
            // returned.
            break;
        }
    }
    if (blocked)
        RestoreSignalMask(mask);
    return started;
}

void JoinWorkers(WorkerThreads& workers) {
    for (std::thread& thread : workers.threads)
        thread.join();
    workers.threads.clear();
}

int RunOnWorkers(int workers, const std::function<void(int worker)>& work) {
    WorkerThreads threads;
    const int started = StartWorkers(threads, workers - 1, work);
    work(0);
    JoinWorkers(threads);
    return started + 1;
}

void LimitWorkerThreadsForTests(int most) {
    threadLimit.store(most);
}
