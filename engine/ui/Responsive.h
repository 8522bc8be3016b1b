#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

class Object;

// What an arrangement is laid out for: the size of the object's parent and of the whole screen
// (a phone's width, portrait or landscape), in layout units.
struct LayoutRoom {
    Vector2 parent;
    Vector2 screen;
    bool landscape() const { return screen.x > screen.y; }
};

// Arranges its object for the room it has: `place` sets the object's rect data (and anything
// else the arrangement needs: a grid's cells, a child's place) for its parent's and the screen's
// size. The UI frame runs it before it places the object, the first time and whenever either
// size changed since (a phone turned, a window resized), not at every frame: a tween that moves
// the object in the meantime keeps its hold.
class Responsive : public Component {
public:
    std::function<void(Object&, const LayoutRoom&)> place;

    void Apply(Vector2 parentSize, Vector2 screenSize);
    // Arranges for these sizes now and again when the UI frame next lays the object out (what
    // the arrangement places may not all be there yet).
    void ApplyNow(Vector2 parentSize, Vector2 screenSize);
    // Arranges again at the next frame even if nothing changed (its content did).
    void Invalidate() { applied_ = false; }

private:
    bool applied_ = false;
    Vector2 parent_{0, 0};
    Vector2 screen_{0, 0};
};

}  // namespace Engine
