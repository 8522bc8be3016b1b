#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectOffset.h"
#include "engine/ui/TextAnchor.h"

namespace Engine {

class Object;

// Base of the layout groups: places the active children of its object (in sibling order,
// skipping those whose LayoutElement ignores layout) inside its rectangle less the padding.
// The UI frame runs it top-down, before the children are visited.
class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Sets the children's rect data for a group of this size.
    virtual void ApplyLayout(Vector2 size) = 0;
    // The size the group wants for its children (with padding).
    virtual Vector2 PreferredSize() const = 0;
    virtual Vector2 MinSize() const { return PreferredSize(); }

    // The children the group lays out.
    std::vector<Object*> LayoutChildren() const;
    // Places a child with its top-left corner at (x, y down from the top-left of the group's
    // rectangle) with this size; anchors and pivot are moved to the top-left.
    static void PlaceChild(Object& child, float x, float yFromTop, Vector2 size);
};

}  // namespace Engine
