#pragma once

namespace Engine {

// How a looping tween starts its next pass: Restart jumps back to the start value and plays
// forward again; Yoyo plays every second pass backwards, so the tween goes back and forth.
enum class LoopType { Restart, Yoyo };

}  // namespace Engine
