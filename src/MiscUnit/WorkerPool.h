// The worker threads of both programs: work shared out over the processors
// this process may run on (the matcher scoring a collection's names ahead,
// the list program reading a large list in slices and narrowing it to the
// names of games). The workers never take the signals that end the program
// (filesafety/EndingSignals): its handler runs on the calling thread, the one
// that writes the files. A thread that the system will not start only makes
// the work slower: the calling thread is always one of the workers and does
// what no other thread could take.
#pragma once

#include <functional>
#include <thread>
#include <vector>

// The number of processors this process may run on: those of its affinity
// mask (sched_getaffinity), else those the system has; at least 1.
int AvailableProcessors();

struct WorkerThreads {
    std::vector<std::thread> threads;
};

// Starts up to count threads, each running work(worker) for worker 1, 2 and
// so on, with the ending signals blocked in them. Returns how many were
// started: fewer than count, down to 0, when the system will not start more.
int StartWorkers(WorkerThreads& workers, int count, const std::function<void(int worker)>& work);
// Waits for every thread that StartWorkers started.
void JoinWorkers(WorkerThreads& workers);
// Runs work(worker) once on each of workers threads, the calling thread
// worker 0 among them, and returns when all have returned. Returns how many
// threads ran it (1 when no other thread could be started).
int RunOnWorkers(int workers, const std::function<void(int worker)>& work);

// For tests: from now on at most most threads are started by StartWorkers,
// as if the system would start no more (-1: no limit, as at the start).
void LimitWorkerThreadsForTests(int most);
