#pragma once
#include <functional>

namespace Engine {
class Runtime;
}

namespace Desktop {

class Window;

// The window's real-time loop. A frame runs when input arrived or the next frame can differ
// (Runtime::NextFrameCanDiffer); it is shown only when its picture changed; when nothing can
// change, the loop waits for the next event or the next scheduled moment (a delayed call, the
// reminder check, the caret's blink) and the app uses no processor time.
class FrameLoop {
public:
    // Runs until the app quits, the window is closed or `stop` (asked before every pass) says so.
    static void Run(Engine::Runtime& runtime, Window& window, const std::function<bool()>& stop = {});
    // The headless real-time loop: frames while the next can differ, sleeps to the next moment
    // otherwise.
    static void RunHeadless(Engine::Runtime& runtime, const std::function<bool()>& stop = {});
    // The longest single wait, so that a quit asked by a signal is seen soon.
    static constexpr double kLongestWait = 0.25;
};

}  // namespace Desktop
