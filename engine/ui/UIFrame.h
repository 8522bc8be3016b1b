#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Matrix2D.h"
#include "engine/ui/RectLayout.h"

namespace Engine {

class Canvas;
class Component;
class Graphic;
class Selectable;
class Object;
class Runtime;

// One active object under a canvas, as the renderer and hit testing see it.
struct UIElement {
    Object* object = nullptr;
    Canvas* canvas = nullptr;
    int depth = 0;               // 0 for the canvas root
    Matrix2D world;              // pivot-relative coordinates to the screen
    Rect localRect;              // the rectangle in pivot-relative coordinates
    Rect worldRect;              // its screen-space bounding box
    float groupAlpha = 1;        // product of the enclosing canvas groups' alphas
    bool interactable = true;    // no enclosing canvas group forbids interaction
    bool blocksRaycasts = true;  // every enclosing canvas group blocks raycasts
    bool raycastTarget = false;  // an enabled graphic on it takes hits
    bool clipped = false;        // inside a RectMask: drawn and hit only within clip
    Rect clip;
    Graphic* graphic = nullptr;        // its first enabled graphic, if any
    Selectable* selectable = nullptr;  // its first enabled selectable, if any

    float rotation() const { return world.Rotation(); }
    Vector2 scale() const { return world.Scale(); }
    Vector2 center() const { return world.Apply(localRect.center()); }
    bool Hits(Vector2 screenPoint) const;
};

// A snapshot of the UI in draw order: root canvases by sorting order (then root order), each
// tree depth-first in sibling order; inactive objects and their subtrees are left out. Building
// it runs the content size fitters and layout groups top-down, so the rect data of laid-out
// children is current afterwards. Pointers are valid until objects are destroyed (the end of
// the frame): build a fresh one when needed.
class UIFrame {
public:
    static UIFrame Build(const Runtime& runtime);

    const std::vector<UIElement>& elements() const { return elements_; }
    // The screen the frame was laid out for, in layout units.
    Vector2 screen() const { return screen_; }
    const UIElement* Find(const Object* object) const;
    // The top-most element that takes a hit at the point: a raycast target whose canvas groups
    // block raycasts, inside its clip.
    const UIElement* Raycast(Vector2 screenPoint) const;
    Object* RaycastObject(Vector2 screenPoint) const;
    // Every element taking a hit there, top-most first.
    std::vector<const UIElement*> RaycastAll(Vector2 screenPoint) const;
    // A hash of what this frame draws: places, clips, alphas and every enabled graphic's own
    // state (colour, text, sprite). Equal hashes: the picture did not change.
    std::uint64_t DrawState() const;

private:
    enum : std::uint8_t {
        kFitter = 1,
        kGraphic = 2,
        kGroup = 4,
        kLayout = 8,
        kMask = 16,
        kSelectable = 32,
        kResponsive = 64
    };
    static std::uint8_t KindOf(const Component& c);
    struct Inherited;
    void Visit(Object& o, const RectSpace& parent, const Inherited& in, Canvas* canvas, int depth);
    Vector2 screen_{0, 0};
    std::vector<UIElement> elements_;
};

}  // namespace Engine
