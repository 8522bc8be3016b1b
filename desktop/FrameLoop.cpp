#include "desktop/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/Runtime.h"

#ifdef LARKSPUR_HAVE_SDL
#include <SDL.h>

#include "desktop/Window.h"
#endif

namespace Desktop {

namespace {
using Clock = std::chrono::steady_clock;

// A frame's time step: the real time since the last frame, at most 0.1 s while things move (a
// stall does not make animations jump); after a rest the clock catches up with the whole wait,
// so that what was scheduled in it comes due.
float StepOf(Clock::time_point from, Clock::time_point to, bool afterRest) {
    float dt = std::chrono::duration<float>(to - from).count();
    if (!afterRest) dt = std::min(dt, 0.1f);
    return dt > 0 ? dt : 1.0f / 60.0f;
}

// The frame clock's time now: the last frame's time plus the real time since.
double ClockNow(const Engine::Runtime& runtime, Clock::time_point lastFrame) {
    return runtime.time().time + std::chrono::duration<double>(Clock::now() - lastFrame).count();
}
}  // namespace

void FrameLoop::RunHeadless(Engine::Runtime& runtime, const std::function<bool()>& stop) {
    auto last = Clock::now();
    bool rested = false;
    // A worker with a result for the frame loop ends the wait (Runtime::Wake).
    std::mutex wakeMutex;
    std::condition_variable wakeUp;
    bool woken = false;
    runtime.SetWaker([&] {
        std::lock_guard lock(wakeMutex);
        woken = true;
        wakeUp.notify_one();
    });
    while (!runtime.hasQuit()) {
        if (stop && stop()) break;
        if (!runtime.NextFrameCanDiffer()) {
            const double wait = runtime.NextScheduledTime() - ClockNow(runtime, last);
            if (wait > 0) {
                std::unique_lock lock(wakeMutex);
                wakeUp.wait_for(lock, std::chrono::duration<double>(std::min(wait, kLongestWait)),
                                [&] { return woken; });
                woken = false;
                rested = true;
                continue;
            }
        }
        const auto frameStart = Clock::now();
        runtime.Frame(StepOf(last, frameStart, rested));
        last = frameStart;
        rested = false;
        std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
    }
    runtime.SetWaker({});
}

#ifdef LARKSPUR_HAVE_SDL
void FrameLoop::Run(Engine::Runtime& runtime, Window& window, const std::function<bool()>& stop) {
    auto last = Clock::now();
    bool rested = false;
    // An event of no meaning to the window ends its wait for events (SDL_PushEvent may be
    // called from any thread).
    runtime.SetWaker([] {
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
    });
    while (!runtime.hasQuit()) {
        if (stop && stop()) break;
        const double now = ClockNow(runtime, last);
        if (!runtime.NextFrameCanDiffer() && !window.WantsFrame(now) && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
            const double wait = std::min(runtime.NextScheduledTime(), window.NextOwnChange(now)) - now;
            if (wait > 0) {
                const double ms = std::ceil(std::min(wait, kLongestWait) * 1000.0);
                SDL_WaitEventTimeout(nullptr, static_cast<int>(std::max(1.0, ms)));
                rested = true;
                continue;
            }
        }
        const auto frameStart = Clock::now();
        window.PumpEvents(runtime);
        if (runtime.hasQuit()) break;
        runtime.Frame(StepOf(last, frameStart, rested));
        last = frameStart;
        rested = false;
        if (runtime.hasQuit()) break;
        window.PlaySounds(runtime);
        if (runtime.lastFrameChanged() || window.WantsFrame(runtime.time().time)) window.Present(runtime);
        // Without vsync (some drivers ignore it) the loop still keeps to about 60 frames a second.
        std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16000));
    }
    runtime.SetWaker({});
}
#endif

}  // namespace Desktop
