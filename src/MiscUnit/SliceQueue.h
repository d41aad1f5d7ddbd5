// Work in slices, read side by side and joined in order: one thread cuts the
// work into slices and puts them in the queue, numbered from 0 in the order
// put; the worker threads (MiscUnit/WorkerPool.h) each take the next waiting
// slice and make its part; the cutting thread joins the parts in the order
// of the slices as soon as the next one is done, and frees each once joined,
// so that what is held stays bounded however long the work. A slice that has
// been read comes back to the queue as a spare, whose storage the next slice
// may take.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

template <typename Slice, typename Part> struct SliceQueue {
    std::mutex mutex;
    std::condition_variable work; // a slice is waiting, or the queue is closed
    std::condition_variable room; // a slice has been read
    std::deque<size_t> waiting;
    std::vector<Slice> slices; // by number; emptied once taken
    std::vector<std::unique_ptr<Part>> parts;
    std::vector<uint8_t> done; // by number: the part is made
    std::vector<Slice> spare;  // slices read, for their storage
    size_t inFlight = 0;       // put and not yet read
    size_t joined = 0;         // parts joined (and freed) so far
    bool closed = false;
};

// Waits until fewer than most slices are waiting or being read.
template <typename Slice, typename Part>
void WaitForSliceRoom(SliceQueue<Slice, Part>& queue, size_t most) {
    std::unique_lock<std::mutex> lock(queue.mutex);
    queue.room.wait(lock, [&] { return queue.inFlight < most; });
}

// Puts slice in the queue, once fewer than most slices are waiting or being
// read; returns its number.
template <typename Slice, typename Part>
size_t PutSlice(SliceQueue<Slice, Part>& queue, Slice&& slice, size_t most) {
    std::unique_lock<std::mutex> lock(queue.mutex);
    queue.room.wait(lock, [&] { return queue.inFlight < most; });
    queue.slices.push_back(std::move(slice));
    queue.parts.push_back(std::make_unique<Part>());
    queue.done.push_back(0);
    queue.waiting.push_back(queue.slices.size() - 1);
    ++queue.inFlight;
    const size_t number = queue.slices.size() - 1;
    lock.unlock();
    queue.work.notify_one();
    return number;
}

// A spare slice, when one came back; false when there is none.
template <typename Slice, typename Part>
bool TakeSpareSlice(SliceQueue<Slice, Part>& queue, Slice& slice) {
    std::lock_guard<std::mutex> lock(queue.mutex);
    if (queue.spare.empty())
        return false;
    slice = std::move(queue.spare.back());
    queue.spare.pop_back();
    return true;
}

// For a worker: waits for the next slice and takes it with its part to make;
// false once the queue is closed and no slice waits.
template <typename Slice, typename Part>
bool TakeSlice(SliceQueue<Slice, Part>& queue, size_t& number, Slice& slice, Part*& part) {
    std::unique_lock<std::mutex> lock(queue.mutex);
    queue.work.wait(lock, [&] { return !queue.waiting.empty() || queue.closed; });
    if (queue.waiting.empty())
        return false;
    number = queue.waiting.front();
    queue.waiting.pop_front();
    slice = std::move(queue.slices[number]);
    part = queue.parts[number].get();
    return true;
}

// For a worker: the part of slice number is made; the slice becomes a spare.
template <typename Slice, typename Part>
void FinishSlice(SliceQueue<Slice, Part>& queue, size_t number, Slice&& slice) {
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.done[number] = 1;
        --queue.inFlight;
        queue.spare.push_back(std::move(slice));
    }
    queue.room.notify_one();
}

// The next part to join, when it is made; nullptr when it is not (yet), or
// every part put is joined.
template <typename Slice, typename Part> Part* NextMadePart(SliceQueue<Slice, Part>& queue) {
    std::lock_guard<std::mutex> lock(queue.mutex);
    if (queue.joined >= queue.parts.size() || !queue.done[queue.joined])
        return nullptr;
    return queue.parts[queue.joined].get();
}

// The part NextMadePart gave is joined: it is freed and the next comes up.
template <typename Slice, typename Part> void PartJoined(SliceQueue<Slice, Part>& queue) {
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.parts[queue.joined++].reset();
}

// No more slices come: the workers return once the waiting ones are taken.
template <typename Slice, typename Part> void CloseSliceQueue(SliceQueue<Slice, Part>& queue) {
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.closed = true;
    }
    queue.work.notify_all();
}
