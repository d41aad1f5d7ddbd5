#include "matching/MatchMemo.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <sched.h>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

// An empty slot of the table of names met.
constexpr uint32_t NoPlace = UINT32_MAX;

RememberedMatch Remember(const MatchResult& match) {
    RememberedMatch remembered;
    remembered.Certainty = match.Certainty;
    remembered.CandidateCount = match.CandidateCount;
    for (int slot = 1; slot <= match.CandidateCount; ++slot)
        remembered.Candidates.push_back(match.Candidates[static_cast<size_t>(slot)]);
    return remembered;
}

void Recall(const RememberedMatch& remembered, MatchResult& match) {
    ClearCandidates(match);
    match.Certainty = remembered.Certainty;
    match.CandidateCount = remembered.CandidateCount;
    for (size_t i = 0; i < remembered.Candidates.size(); ++i)
        match.Candidates[i + 1] = remembered.Candidates[i];
}

} // namespace

void ResolveNameRemembered(MatchMemo& memo, MatchResult& match, const std::string& nameKey,
                           const RatingTable& table, const RatingKeys& keys) {
    auto found = memo.results.find(nameKey);
    if (found != memo.results.end()) {
        Recall(found->second, match);
        return;
    }
    ResolveName(match, nameKey, table, keys);
    memo.results.emplace(nameKey, Remember(match));
}

void RememberMatches(MatchMemo& memo, const std::vector<std::string>& nameKeys,
                     const MatchResult& settings, const RatingTable& table, const RatingKeys& keys,
                     int workers) {
    // The distinct keys not yet remembered, in their first order; the views
    // point into nameKeys, which outlives the call. A collection holds
    // thousands of names, so the ones met are kept in a flat table of their
    // places in pending (open addressing, no memory per name).
    std::vector<std::string_view> pending;
    const size_t slots = std::bit_ceil(2 * nameKeys.size() + 1);
    std::vector<uint32_t> seen(slots, NoPlace);
    const std::hash<std::string_view> hash;
    for (const std::string& key : nameKeys) {
        if (!memo.results.empty() && memo.results.count(key))
            continue;
        size_t slot = hash(key) & (slots - 1);
        while (seen[slot] != NoPlace && pending[seen[slot]] != key)
            slot = (slot + 1) & (slots - 1);
        if (seen[slot] == NoPlace) {
            seen[slot] = static_cast<uint32_t>(pending.size());
            pending.push_back(key);
        }
    }
    if (pending.empty())
        return;

    // Each worker takes the next name as it becomes free; every result lands
    // in the name's own slot, so the outcome does not depend on the timing.
    std::vector<RememberedMatch> results(pending.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        MatchResult match;
        match.RatingCount = settings.RatingCount;
        match.MaxCandidates = settings.MaxCandidates;
        std::string key;
        for (size_t i = next++; i < pending.size(); i = next++) {
            key.assign(pending[i]);
            ResolveName(match, key, table, keys);
            results[i] = Remember(match);
        }
    };
    const size_t helpers = workers > 1 ? std::min(pending.size(), size_t(workers)) - 1 : 0;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (size_t t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads only make it slower
        }
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
    memo.results.reserve(memo.results.size() + pending.size());
    for (size_t i = 0; i < pending.size(); ++i)
        memo.results.emplace(std::string(pending[i]), std::move(results[i]));
}

int AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}
