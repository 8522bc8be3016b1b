#include "engine/core/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <vector>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include <thread>
#define LARKSPUR_HAVE_THREADS 1
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace Engine {
namespace {

// Items are claimed a few at a time, so the threads rarely meet on the counter.
constexpr std::size_t kChunk = 8;
#if defined(LARKSPUR_HAVE_THREADS)
// Below this many items a thread costs more to start than it saves.
constexpr std::size_t kMinItemsForThreads = 64;
// A bound on the threads, whatever the machine: each keeps buffers of its own while it works.
constexpr std::size_t kMaxWorkers = 4;
#endif

std::atomic<std::size_t> chosenWorkers{0};

#if defined(LARKSPUR_HAVE_THREADS)
// The cores this process may run on (fewer than the machine's under a CPU set or taskset).
std::size_t UsableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}
#endif

}  // namespace

std::size_t ParallelWorkers() {
#if defined(LARKSPUR_HAVE_THREADS)
    const std::size_t cores = std::clamp<std::size_t>(UsableCores(), 1, kMaxWorkers);
    const std::size_t chosen = chosenWorkers.load(std::memory_order_relaxed);
    return chosen == 0 ? cores : std::min(chosen, cores);
#else
    return 1;
#endif
}

void SetParallelWorkers(std::size_t workers) { chosenWorkers.store(workers, std::memory_order_relaxed); }

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    auto drain = [&] {
        for (;;) {
            const std::size_t begin = next.fetch_add(kChunk, std::memory_order_relaxed);
            if (begin >= count) return;
            const std::size_t end = std::min(count, begin + kChunk);
            for (std::size_t i = begin; i < end; ++i) {
                try {
                    work(i);
                } catch (...) {
                    std::lock_guard lock(failureMutex);
                    if (!failure) failure = std::current_exception();
                }
            }
        }
    };
#if defined(LARKSPUR_HAVE_THREADS)
    std::vector<std::thread> threads;
    if (count >= kMinItemsForThreads) {
        const std::size_t helpers = std::min(ParallelWorkers(), (count + kChunk - 1) / kChunk) - 1;
        threads.reserve(helpers);
        for (std::size_t t = 0; t < helpers; ++t) {
            try {
                threads.emplace_back(drain);
            } catch (const std::system_error&) {
                break;  // no more threads to be had: the ones started and this one do the rest
            }
        }
    }
    drain();
    for (std::thread& t : threads) t.join();
#else
    drain();
#endif
    if (failure) std::rethrow_exception(failure);
}

}  // namespace Engine
