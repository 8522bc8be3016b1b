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

#include "desktop/SdlLibrary.h"
#include "desktop/Window.h"
#endif

namespace Desktop {

namespace {
using Clock = std::chrono::steady_clock;

// A frame's time: its step, the real time since the last frame but at most 0.1 s (a stall does
// not make animations jump), and after a rest the rest of the wait, by which the clock catches
// up so that what was scheduled in it comes due (Runtime::Frame).
struct FrameTime {
    float step;
    double caughtUp;
};
FrameTime StepOf(Clock::time_point from, Clock::time_point to, bool afterRest) {
    const double dt = std::chrono::duration<double>(to - from).count();
    if (dt <= 0) return {1.0f / 60.0f, 0};
    const auto step = static_cast<float>(std::min(dt, 0.1));
    return {step, afterRest ? dt - step : 0};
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
        const FrameTime t = StepOf(last, frameStart, rested);
        runtime.Frame(t.step, t.caughtUp);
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
        Sdl().SDL_PushEvent(&wake);
    });
    while (!runtime.hasQuit()) {
        if (stop && stop()) break;
        const double now = ClockNow(runtime, last);
        if (!runtime.NextFrameCanDiffer() && !window.WantsFrame(now) &&
            !Sdl().SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
            const double wait = std::min(runtime.NextScheduledTime(), window.NextOwnChange(now)) - now;
            if (wait > 0) {
                const double ms = std::ceil(std::min(wait, kLongestWait) * 1000.0);
                Sdl().SDL_WaitEventTimeout(nullptr, static_cast<int>(std::max(1.0, ms)));
                rested = true;
                continue;
            }
        }
        const auto frameStart = Clock::now();
        window.PumpEvents(runtime);
        if (runtime.hasQuit()) break;
        const FrameTime t = StepOf(last, frameStart, rested);
        runtime.Frame(t.step, t.caughtUp);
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
