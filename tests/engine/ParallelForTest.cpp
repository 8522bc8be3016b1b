// Work spread over a few threads: every item once, exceptions brought back, small or bounded work
// kept on the calling thread.
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/ParallelFor.h"

namespace {

struct Outcome {
    std::vector<int> calls;  // how often each item ran
    std::set<std::thread::id> threads;
};

Outcome RunItems(std::size_t count) {
    Outcome run;
    run.calls.assign(count, 0);
    // Guards the counts and the set, as items may run on several threads at once. The body writes
    // to locals of this function, so it relies on ParallelFor returning after its last item.
    std::mutex mutex;
    Engine::ParallelFor(count, [&](std::size_t i) {
        std::lock_guard lock(mutex);
        ++run.calls[i];
        run.threads.insert(std::this_thread::get_id());
    });
    return run;
}

// Resetting in a destructor also covers a test that leaves early, so the bound does not carry over
// to later tests.
struct WorkersGoBack {
    ~WorkersGoBack() { Engine::SetParallelWorkers(0); }
};

TEST(ParallelFor, EveryItemRunsExactlyOnce) {
    // No item, one item and the counts on each side of 64 are where a mistake in splitting would
    // lose or repeat something.
    for (std::size_t count : {0u, 1u, 7u, 63u, 64u, 65u, 1000u, 4099u}) {
        const Outcome run = RunItems(count);
        EXPECT_EQ(run.calls, std::vector<int>(count, 1)) << count << " items";
    }
}

TEST(ParallelFor, SmallWorkAndABoundOfOneStayOnTheCallingThread) {
    WorkersGoBack restore;
    const Outcome small = RunItems(10);
    EXPECT_EQ(small.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    Engine::SetParallelWorkers(1);
    EXPECT_EQ(Engine::ParallelWorkers(), 1u);
    const Outcome bounded = RunItems(2000);
    EXPECT_EQ(bounded.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(bounded.calls, std::vector<int>(2000, 1));
}

TEST(ParallelFor, ManyItemsAreSharedWithOtherThreads) {
    if (Engine::ParallelWorkers() < 2) GTEST_SKIP() << "one core: everything runs on the calling thread";
    // Items slow enough that the other threads start before the calling one has done them all.
    std::mutex mutex;
    std::set<std::thread::id> threads;
    Engine::ParallelFor(512, [&](std::size_t) {
        // The sleep comes before the lock, so threads sleep side by side and not in turn.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
    });
    EXPECT_GT(threads.size(), 1u);
    // The calling thread counts as one of the workers.
    EXPECT_LE(threads.size(), Engine::ParallelWorkers());
}

TEST(ParallelFor, AThrowingItemIsRethrownAfterEveryOtherItemRan) {
    // Ten items stay on the calling thread and a thousand may be spread, and both have to behave
    // the same.
    for (std::size_t count : {10u, 1000u}) {
        std::atomic<std::size_t> done{0};
        EXPECT_THROW(Engine::ParallelFor(count,
                                         [&](std::size_t i) {
                                             if (i == 5) throw std::runtime_error("item 5");
                                             ++done;
                                         }),
                     std::runtime_error);
        // Items after number 5 run too: 9 of 10, and 999 of 1000.
        EXPECT_EQ(done.load(), count - 1) << count << " items";
    }
}

}  // namespace
