/*
 * Flattens the active canvas trees into one list in draw order, then answers hit tests and change
 * checks from that list. Build sorts the root canvases, and Visit walks each tree, running fitters
 * and layout groups on the way down while alpha, interaction flags and clipping pass to the
 * children in Inherited. A parent is laid out before its children are visited, so the rectangles
 * recorded for them are already the arranged ones. Drawing order runs from front to back of the
 * list, so hit tests read it in reverse.
 */
#include "engine/ui/UIFrame.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Responsive.h"
#include "engine/ui/Selectable.h"

namespace Engine {

// State handed down the tree. Visit changes its own copy, so a group or mask affects its subtree
// but not its siblings. The clip has meaning only while clipped is true.
struct UIFrame::Inherited {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip;
};

namespace {
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not overlap give a size of 0 rather than a negative one: spans 0 to 10
    // and 20 to 30 give x 20 and width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

std::uint8_t UIFrame::KindOf(const Component& c) {
    // Classifying by dynamic type once per class keeps failed cross-casts out of every frame.
    thread_local std::unordered_map<const void*, std::uint8_t> kinds;
    // A class matching none of the kinds is stored as 0 too, so it is not cast again. The map is
    // per thread and needs no lock.
    auto [it, added] = kinds.try_emplace(&typeid(c), std::uint8_t{0});
    if (added) {
        Component* p = const_cast<Component*>(&c);
        std::uint8_t k = 0;
        if (dynamic_cast<ContentSizeFitter*>(p)) k |= kFitter;
        if (dynamic_cast<Graphic*>(p)) k |= kGraphic;
        if (dynamic_cast<CanvasGroup*>(p)) k |= kGroup;
        if (dynamic_cast<LayoutGroup*>(p)) k |= kLayout;
        if (dynamic_cast<RectMask*>(p)) k |= kMask;
        if (dynamic_cast<Selectable*>(p)) k |= kSelectable;
        if (dynamic_cast<Responsive*>(p)) k |= kResponsive;
        it->second = k;
    }
    return it->second;
}

// The clip is tested in screen space, but the rectangle in the element's own space, so a rotated
// element is hit on its real shape and not on its bounding box.
bool UIElement::Hits(Vector2 p) const {
    if (clipped && !clip.Contains(p)) return false;
    return localRect.Contains(world.Inverse().Apply(p));
}

UIFrame UIFrame::Build(const Runtime& runtime) {
    UIFrame frame;
    std::vector<std::pair<Object*, Canvas*>> canvases;
    for (Object* root : runtime.roots()) {
        if (!root->activeSelf() || root->isDestroyed()) continue;
        auto* canvas = root->GetComponent<Canvas>();
        if (canvas && canvas->enabled()) canvases.emplace_back(root, canvas);
    }
    // Stability keeps canvases with equal sorting orders in root order.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const auto& a, const auto& b) { return a.second->sortingOrder < b.second->sortingOrder; });
    frame.elements_.reserve(256);
    const RectSpace screen = RectLayout::ScreenSpace(runtime);
    frame.screen_ = screen.size;
    for (auto& [root, canvas] : canvases) frame.Visit(*root, screen, Inherited{}, canvas, 0);
    return frame;
}

void UIFrame::Visit(Object& o, const RectSpace& parent, const Inherited& in, Canvas* canvas, int depth) {
    if (!o.activeSelf() || o.isDestroyed()) return;
    Inherited here = in;
    LayoutGroup* group = nullptr;
    Graphic* graphic = nullptr;
    bool raycastTarget = false;
    bool mask = false;
    Selectable* selectable = nullptr;
    for (const auto& c : o.components()) {
        Component* comp = c.get();
        if (!comp->enabled() || !comp->alive()) continue;
        const std::uint8_t kind = KindOf(*comp);
        if (kind == 0) continue;
        // An arrangement for the room first: what follows (a fitter, the place) sees its result.
        if (kind & kResponsive) static_cast<Responsive*>(comp)->Apply(parent.size, screen_);
        // Tested apart from the chain below, so a component that is selectable or responsive can
        // also count as one of the kinds there.
        if (kind & kSelectable) {
            if (!selectable) selectable = static_cast<Selectable*>(comp);
        }
        if (kind & kFitter) {
            static_cast<ContentSizeFitter*>(comp)->Fit(parent.size);
        } else if (kind & kGraphic) {
            auto* g = static_cast<Graphic*>(comp);
            if (!graphic) graphic = g;
            // One enabled graphic that takes hits is enough, even if it is not the first one,
            // which is what the element records.
            raycastTarget = raycastTarget || g->raycastTarget;
        } else if (kind & kGroup) {
            auto* cg = static_cast<CanvasGroup*>(comp);
            // Ignoring the parents replaces the inherited values instead of combining them: under
            // a parent alpha of 0.5, a group with 0.5 gives 0.5 here and 0.25 otherwise.
            if (cg->ignoreParentGroups) {
                here.alpha = cg->alpha;
                here.interactable = cg->interactable;
                here.blocksRaycasts = cg->blocksRaycasts;
            } else {
                here.alpha *= cg->alpha;
                here.interactable = here.interactable && cg->interactable;
                here.blocksRaycasts = here.blocksRaycasts && cg->blocksRaycasts;
            }
        } else if (kind & kLayout) {
            group = static_cast<LayoutGroup*>(comp);
        } else if (kind & kMask) {
            mask = true;
        }
    }
    // Computed after the component loop, so that a size set by a fitter is already part of the
    // object's space.
    const RectSpace space = RectLayout::ChildSpace(o, parent);
    UIElement e;
    e.object = &o;
    e.canvas = canvas;
    e.depth = depth;
    e.world = space.world;
    e.localRect = space.localRect();
    e.worldRect = RectLayout::Bounds(space.world, e.localRect);
    e.groupAlpha = here.alpha;
    e.interactable = here.interactable;
    e.blocksRaycasts = here.blocksRaycasts;
    e.raycastTarget = raycastTarget;
    // Taken from the parent's state, not from here: a mask clips its children, while its own
    // element is clipped only by the masks above it. Group alpha and flags, by contrast, already
    // apply to the group's own object.
    e.clipped = in.clipped;
    e.clip = in.clip;
    e.graphic = graphic;
    e.selectable = selectable;
    // Added before the children, which puts a parent beneath them in draw order.
    elements_.push_back(e);
    if (mask) {
        // Nested masks narrow the clip to their overlap. The clip is an axis-aligned screen
        // rectangle, so a rotated mask clips to its bounding box.
        here.clip = here.clipped ? Intersect(here.clip, e.worldRect) : e.worldRect;
        here.clipped = true;
    }
    // Must run before the loop below, where each child's space is worked out from its rectangle.
    if (group) group->ApplyLayout(space.size);
    for (int i = 0; i < o.childCount(); ++i) Visit(*o.child(i), space, here, canvas, depth + 1);
}

std::uint64_t UIFrame::DrawState() const {
    DrawStateHash h;
    for (const UIElement& e : elements_) {
        // The object's address is hashed, so hashes are comparable only within one run of the
        // program.
        h.Add(static_cast<const void*>(e.object));
        h.Add(e.world.a);
        h.Add(e.world.b);
        h.Add(e.world.c);
        h.Add(e.world.d);
        h.Add(e.world.tx);
        h.Add(e.world.ty);
        h.Add(e.localRect);
        h.Add(e.groupAlpha);
        h.Add(e.clipped);
        // An unclipped element's clip has no effect on the picture, so it is left out.
        if (e.clipped) h.Add(e.clip);
        for (const auto& c : e.object->components()) {
            const Component* comp = c.get();
            if (!comp->enabled() || !comp->alive() || !(KindOf(*comp) & kGraphic)) continue;
            static_cast<const Graphic*>(comp)->AddDrawState(h);
        }
    }
    return h.value();
}

// Gives null for an object that was not visited, such as an inactive one. The result points into
// this frame's list and must not outlive it.
const UIElement* UIFrame::Find(const Object* object) const {
    for (const auto& e : elements_)
        if (e.object == object) return &e;
    return nullptr;
}

const UIElement* UIFrame::Raycast(Vector2 p) const {
    // Elements that take no hits are passed over rather than ending the search, so a press reaches
    // what lies beneath them.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        if (it->raycastTarget && it->blocksRaycasts && it->Hits(p)) return &*it;
    }
    return nullptr;
}

Object* UIFrame::RaycastObject(Vector2 p) const {
    const UIElement* e = Raycast(p);
    return e ? e->object : nullptr;
}

std::vector<const UIElement*> UIFrame::RaycastAll(Vector2 p) const {
    std::vector<const UIElement*> out;
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
        if (it->raycastTarget && it->blocksRaycasts && it->Hits(p)) out.push_back(&*it);
    return out;
}

}  // namespace Engine
