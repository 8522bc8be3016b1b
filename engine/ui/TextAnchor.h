#pragma once

namespace Engine {

// Where content sits in a box: text in its rectangle, children in a layout group.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// 0 left/top, 0.5 centre, 1 right/bottom.
inline float AnchorFractionX(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
inline float AnchorFractionFromTop(TextAnchor a) {
    const int row = static_cast<int>(a) / 3;  // NOLINT(bugprone-integer-division): the anchor's row, a whole number
    return static_cast<float>(row) * 0.5f;
}

}  // namespace Engine
