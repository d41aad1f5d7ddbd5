#include "matching/MatchMemo.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <bit>
#include <cstdint>
#include <functional>
#include <latch>
#include <string_view>

namespace {

// An empty slot of the table of names met.
constexpr uint32_t NoPlace = UINT32_MAX;

// Moves the keys of the shares, in share order, to pending: each distinct key
// that memo does not know yet, once, where it is first met. A collection
// holds thousands of names, so the ones met are kept in a flat table of their
// places in pending (open addressing, no memory per name).
void GatherPending(const MatchMemo& memo, std::vector<std::vector<std::string>>& shareKeys,
                   std::vector<std::string>& pending) {
    size_t total = 0;
    for (const std::vector<std::string>& share : shareKeys)
        total += share.size();
    const size_t slots = std::bit_ceil(2 * total + 1);
    std::vector<uint32_t> seen(slots, NoPlace);
    pending.reserve(total);
    const std::hash<std::string_view> hash;
    for (std::vector<std::string>& share : shareKeys) {
        for (std::string& key : share) {
            if (!memo.results.empty() && memo.results.count(key))
                continue;
            size_t slot = hash(key) & (slots - 1);
            while (seen[slot] != NoPlace && pending[seen[slot]] != key)
                slot = (slot + 1) & (slots - 1);
            if (seen[slot] == NoPlace) {
                seen[slot] = static_cast<uint32_t>(pending.size());
                pending.push_back(std::move(key));
            }
        }
        share = std::vector<std::string>();
    }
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

void CollectAndRememberMatches(MatchMemo& memo, size_t shares, const KeyCollector& collect,
                               const MatchResult& settings, const RatingTable& table,
                               const RatingKeys& keys, int workers) {
    if (shares == 0)
        return;
    std::vector<std::vector<std::string>> shareKeys(shares);
    std::vector<std::string> pending; // the distinct keys not yet remembered, in first order
    std::vector<RememberedMatch> results;
    std::atomic<size_t> nextShare{0};
    std::atomic<size_t> nextName{0};

    // Between the two phases, on one thread while the others wait.
    auto gather = [&]() noexcept {
        GatherPending(memo, shareKeys, pending);
        results.resize(pending.size());
    };
    const size_t threadCount = static_cast<size_t>(std::max(workers, 1));
    std::barrier<decltype(gather)> collected(static_cast<std::ptrdiff_t>(threadCount), gather);

    // Every thread takes the next share as it becomes free, then the next
    // name; every result lands in the name's own slot, so the outcome does
    // not depend on the timing.
    // The threads begin together once all are started: starting a thread
    // maps its stack, which waits while others are taking fresh memory.
    std::latch started(1);
    auto work = [&] {
        started.wait();
        for (size_t s = nextShare++; s < shares; s = nextShare++)
            collect(s, shareKeys[s]);
        collected.arrive_and_wait();
        MatchResult match;
        match.RatingCount = settings.RatingCount;
        match.MaxCandidates = settings.MaxCandidates;
        for (size_t i = nextName++; i < pending.size(); i = nextName++) {
            ResolveName(match, pending[i], table, keys);
            results[i] = Remember(match);
        }
    };
    // The threads that cannot be started are not waited for at the barrier.
    WorkerThreads threads;
    const int running =
        StartWorkers(threads, static_cast<int>(threadCount) - 1, [&](int) { work(); });
    for (int missing = running; missing < static_cast<int>(threadCount) - 1; ++missing)
        collected.arrive_and_drop();
    started.count_down();
    work();
    JoinWorkers(threads);
    memo.results.reserve(memo.results.size() + pending.size());
    for (size_t i = 0; i < pending.size(); ++i)
        memo.results.emplace(std::move(pending[i]), std::move(results[i]));
}

RememberedMatch Remember(const MatchResult& match) {
    RememberedMatch remembered;
    remembered.Certainty = match.Certainty;
    remembered.CandidateCount = match.CandidateCount;
    const size_t count = static_cast<size_t>(std::max<int16_t>(match.CandidateCount, 0));
    remembered.Candidates.reserve(count);
    remembered.Lines.reserve(count);
    for (int slot = 1; slot <= match.CandidateCount; ++slot) {
        remembered.Candidates.push_back(match.Candidates[static_cast<size_t>(slot)]);
        remembered.Lines.push_back(match.Lines[static_cast<size_t>(slot)]);
    }
    return remembered;
}

void Recall(const RememberedMatch& remembered, MatchResult& match) {
    ClearCandidates(match);
    match.Certainty = remembered.Certainty;
    match.CandidateCount = remembered.CandidateCount;
    for (size_t i = 0; i < remembered.Candidates.size(); ++i) {
        match.Candidates[i + 1] = remembered.Candidates[i];
        match.Lines[i + 1] = i < remembered.Lines.size() ? remembered.Lines[i] : 0;
    }
}
