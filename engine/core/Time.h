#pragma once
#include <cstdint>

namespace Engine {

// The frame clock. Headless it advances by a fixed step per frame; in the window by the real
// frame time. Everything that waits is timed by it.
struct Time {
    double time = 0;      // seconds since start, at the start of this frame
    float deltaTime = 0;  // duration of this frame
    std::uint64_t frameCount = 0;
};

}  // namespace Engine
