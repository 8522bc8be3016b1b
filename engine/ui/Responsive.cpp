/*
 * Runs `place` when the parent or screen size changed, or on demand.
 */
#include "engine/ui/Responsive.h"

namespace Engine {

void Responsive::Apply(Vector2 parentSize, Vector2 screenSize) {
    if (applied_ && parent_ == parentSize && screen_ == screenSize) return;
    // Set before the call, so an Invalidate made inside `place` still counts.
    applied_ = true;
    parent_ = parentSize;
    screen_ = screenSize;
    if (place) place(object(), LayoutRoom{parentSize, screenSize});
}

void Responsive::ApplyNow(Vector2 parentSize, Vector2 screenSize) {
    if (place) place(object(), LayoutRoom{parentSize, screenSize});
    applied_ = false;
}

}  // namespace Engine
