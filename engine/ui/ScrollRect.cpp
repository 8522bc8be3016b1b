/*
 * Scrolls by changing the content's anchored position and keeps no scroll offset of its own:
 * positions are measured from the current rectangles, in the view's pivot-relative coordinates.
 * Wheel, drag, scrollbar and position calls first move the content, then run UpdateBounds, which
 * clamps it, refreshes the bar and raises the change event. OnUpdate repeats that pass outside a
 * drag, which picks up content or a view that changed size in the meantime.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Scrollbar.h"

namespace Engine {

Object& ScrollRect::View() const {
    if (Object* v = viewport.get()) return *v;
    return object();
}

bool ScrollRect::GetBounds(Bounds& out) const {
    const Object* c = content.get();
    if (!c) return false;
    const RectSpace view = RectLayout::SpaceOf(View());
    const RectSpace cs = RectLayout::SpaceOf(*c);
    out.view = view.localRect();
    // Goes from the content's coordinates to the screen and from there into the view's, so both
    // rectangles can be compared directly.
    out.content = RectLayout::Bounds(view.world.Inverse() * cs.world, cs.localRect());
    return true;
}

// The delta is measured in the view's units and added as it is, which relies on the content's
// parent having the view's scale and rotation.
void ScrollRect::MoveContent(Vector2 delta) {
    if (Object* c = content.get()) {
        c->rect.anchoredPosition.x += delta.x;
        c->rect.anchoredPosition.y += delta.y;
    }
}

namespace {
// The move along one axis that brings the content within the view; content smaller than the
// view is aligned to the view's start (top, or left).
float ClampDelta(float viewMin, float viewMax, float contentMin, float contentMax, bool alignHigh) {
    const float viewLen = viewMax - viewMin, contentLen = contentMax - contentMin;
    // With a view of 0..100 and content at 10..50, aligning high gives 50 and the content ends at
    // 60..100.
    if (contentLen <= viewLen) return alignHigh ? viewMax - contentMax : viewMin - contentMin;
    // Longer content may leave no gap at either end: at -250..50 in a view of 0..100 it moves by
    // 50, to -200..100.
    if (contentMax < viewMax) return viewMax - contentMax;
    if (contentMin > viewMin) return viewMin - contentMin;
    return 0;
}
}  // namespace

void ScrollRect::UpdateBounds() {
    Bounds b;
    if (!GetBounds(b)) return;
    const Vector2 delta{
        horizontal ? ClampDelta(b.view.x, b.view.x + b.view.width, b.content.x, b.content.x + b.content.width, false)
                   : 0,
        vertical ? ClampDelta(b.view.y, b.view.y + b.view.height, b.content.y, b.content.y + b.content.height, true)
                 : 0};
    if (delta.x != 0 || delta.y != 0) MoveContent(delta);
    if (Scrollbar* bar = verticalScrollbar.get()) {
        // The move above changes no sizes, so the earlier bounds still serve for the ratio; the
        // position is measured again below.
        const float ratio = b.content.height > 0 ? b.view.height / b.content.height : 1;
        bar->SetSize(std::min(1.0f, ratio));
        // Quiet, because the bar's event leads back to SetVerticalNormalizedPosition: a bar with
        // steps would otherwise pull the content to its rounded value.
        bar->SetValueWithoutNotify(verticalNormalizedPosition());
    }
    Notify();
}

void ScrollRect::Notify() {
    const float v = verticalNormalizedPosition();
    if (v != lastNotified_) {
        // Stored before raising, so a handler that ends up here again at the same position raises
        // nothing. The initial -1 lies outside 0..1, which makes the first pass notify.
        lastNotified_ = v;
        onValueChanged.Raise(v);
    }
}

void ScrollRect::ScrollIntoView(const Object& inside) {
    Object* c = content.get();
    if (!c || !(&inside == c || inside.IsChildOf(*c))) return;
    const RectSpace view = RectLayout::SpaceOf(View());
    const RectSpace at = RectLayout::SpaceOf(inside);
    const Rect v = view.localRect();
    const Rect r = RectLayout::Bounds(view.world.Inverse() * at.world, at.localRect());
    auto along = [](float viewMin, float viewMax, float min, float max) {
        // In a view of 0..100, an object at 90..130 gives -30 here, and one at -30..10 gives 30
        // below.
        if (max - min > viewMax - viewMin || max > viewMax) return viewMax - max;  // its top edge in view
        if (min < viewMin) return viewMin - min;
        return 0.0f;
    };
    const Vector2 delta{horizontal ? along(v.x, v.x + v.width, r.x, r.x + r.width) : 0,
                        vertical ? along(v.y, v.y + v.height, r.y, r.y + r.height) : 0};
    if (delta.x != 0 || delta.y != 0) MoveContent(delta);
    UpdateBounds();
}

float ScrollRect::verticalNormalizedPosition() const {
    Bounds b;
    // No content, or none to scroll, reads as the top.
    if (!GetBounds(b)) return 1;
    const float room = b.content.height - b.view.height;
    if (room <= 0) return 1;
    // With a view of 0..100 and content at -150..150 the room is 200, and 150 / 200 gives 0.75.
    return Clamp01((b.view.y - b.content.y) / room);
}

void ScrollRect::SetVerticalNormalizedPosition(float position) {
    Bounds b;
    if (!GetBounds(b)) return;
    const float room = b.content.height - b.view.height;
    if (room <= 0) return;
    // The inverse of the getter: 0.75 with a room of 200 puts the content's lower edge 150 below
    // the view's.
    const float wantedMin = b.view.y - Clamp01(position) * room;
    MoveContent({0, wantedMin - b.content.y});
    UpdateBounds();
}

float ScrollRect::horizontalNormalizedPosition() const {
    Bounds b;
    if (!GetBounds(b)) return 0;
    const float room = b.content.width - b.view.width;
    if (room <= 0) return 0;
    // Here 0 is the left end: the content's left edge then lies on the view's.
    return Clamp01((b.view.x - b.content.x) / room);
}

void ScrollRect::SetHorizontalNormalizedPosition(float position) {
    Bounds b;
    if (!GetBounds(b)) return;
    const float room = b.content.width - b.view.width;
    if (room <= 0) return;
    MoveContent({b.view.x - Clamp01(position) * room - b.content.x, 0});
    UpdateBounds();
}

void ScrollRect::FollowScrollbar() {
    // The bar may be set or replaced after this component was enabled.
    if (listenedBar_.get() == verticalScrollbar.get()) return;
    listenedBar_ = verticalScrollbar;
    barMoved_.Reset();
    if (Scrollbar* bar = listenedBar_.get())
        barMoved_ = bar->onValueChanged.SubscribeScoped([this](float v) { SetVerticalNormalizedPosition(v); });
}

void ScrollRect::OnEnable() { FollowScrollbar(); }

void ScrollRect::OnDisable() {
    barMoved_.Reset();
    // Forgotten along with the subscription; otherwise FollowScrollbar would find the same bar on
    // the next enable and return without subscribing.
    listenedBar_.reset();
    dragging_ = false;
}

void ScrollRect::OnUpdate() {
    FollowScrollbar();
    // OnDrag and OnEndDrag run this pass themselves.
    if (!dragging_) UpdateBounds();
}

void ScrollRect::OnBeginDrag(const PointerEventData& data) {
    if (!content) return;
    dragging_ = true;
    // From where the pointer was pressed, so the content stays under the finger.
    dragStartPointer_ = RectLayout::ScreenToLocal(View(), data.pressPosition);
    dragStartContent_ = content->rect.anchoredPosition;
}

void ScrollRect::OnDrag(const PointerEventData& data) {
    Object* c = content.get();
    if (!dragging_ || !c) return;
    const Vector2 now = RectLayout::ScreenToLocal(View(), data.position);
    // Counted from the start of the drag, not added up event by event, so a pointer that overshot
    // an edge must come back to where it met the edge before the content moves again.
    const Vector2 moved = now - dragStartPointer_;
    c->rect.anchoredPosition = {dragStartContent_.x + (horizontal ? moved.x : 0),
                                dragStartContent_.y + (vertical ? moved.y : 0)};
    UpdateBounds();  // clamped: the content does not leave the view
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    dragging_ = false;
    UpdateBounds();
}

void ScrollRect::OnScroll(const PointerEventData& data) {
    // A wheel step away from the user moves the view up: the content goes down.
    if (vertical) MoveContent({0, -data.scrollDelta * scrollSensitivity});
    else if (horizontal) MoveContent({data.scrollDelta * scrollSensitivity, 0});
    UpdateBounds();
}

}  // namespace Engine
