#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

// Makes a root object a screen of UI: it covers the screen (the event system's logical screen
// size, 540 by 960 by default, unless overrideSize is set). Canvases are drawn by sorting
// order, then in the order of their roots; within one, children in sibling order. What is
// drawn last is top-most for hit testing. A Canvas below a root has no effect of its own.
class Canvas : public Component {
public:
    int sortingOrder = 0;
    Vector2 overrideSize{0, 0};  // used when both are above 0
    // What the screen shows under every canvas: front ends clear with it, the layout audit
    // blends what is drawn over it.
    static Color screenColor;

    Vector2 size() const;
};

}  // namespace Engine
