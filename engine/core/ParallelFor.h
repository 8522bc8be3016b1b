#pragma once
#include <cstddef>
#include <functional>

namespace Engine {

// Runs work(i) for every i in [0, count), spread over a few threads of its own and the calling
// thread, and returns when every call has returned. Meant for many independent pieces of the same
// work (reading and parsing a home's files): each call touches only its own item and whatever is
// safe to share between threads. Runs everything on the calling thread when the count is small,
// when the platform has no threads, or when no thread can be started. An exception thrown by a
// call is rethrown here once every thread is done (the first one thrown; the others are dropped).
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work);

// The most threads ParallelFor uses, the calling one included; 1 means everything runs in order on
// the calling thread.
std::size_t ParallelWorkers();
// Sets that bound (at most the machine's cores and a fixed cap); 0 goes back to as many as the
// machine has. For a host that wants the work in order, and for tests that compare the two.
void SetParallelWorkers(std::size_t workers);

}  // namespace Engine
