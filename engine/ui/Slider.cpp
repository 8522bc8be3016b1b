/*
 * Turns presses, drags and arrow keys into a clamped value, and shows that value through the
 * anchors of the fill and handle rectangles. Changes go through Set, which clamps, stores,
 * refreshes the visuals and only then raises the event, so listeners see a slider that is already
 * up to date. Pointer input and ScreenPointForValue convert through the same track rectangle in
 * opposite directions, so their mirroring for reversed directions has to stay in step.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/ui/RectLayout.h"

namespace Engine {

float Slider::ClampValue(float v) const {
    // std::clamp needs its lower bound first, so the bounds are ordered here; a range running from
    // 10 down to 0 still works.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::nearbyint(v);  // the default rounding mode: halves to even
    return v;
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (maxValue == minValue) return 0;
    return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::Set(float v, bool notify) {
    const float next = ClampValue(v);
    // The visuals are refreshed even for an equal value, since the range, direction or rectangles
    // may have changed; OnEnable relies on this.
    if (next == value_) {
        UpdateVisuals();
        return;
    }
    value_ = next;
    UpdateVisuals();
    if (notify) onValueChanged.Raise(value_);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    // Measured from the left or bottom edge: a quarter-full RightToLeft slider gives 0.75, so its
    // fill spans 0.75 to 1.
    const float along = reversed() ? 1 - t : t;
    if (Object* fill = fillRect.get()) {
        RectTransform& r = fill->rect;
        if (vertical()) {
            r.anchorMin = {0, reversed() ? along : 0};
            r.anchorMax = {1, reversed() ? 1 : along};
        } else {
            r.anchorMin = {reversed() ? along : 0, 0};
            r.anchorMax = {reversed() ? 1 : along, 1};
        }
    }
    if (Object* handle = handleRect.get()) {
        RectTransform& r = handle->rect;
        if (vertical()) {
            r.anchorMin = {0, along};
            r.anchorMax = {1, along};
        } else {
            r.anchorMin = {along, 0};
            r.anchorMax = {along, 1};
        }
    }
}

const Object& Slider::Track() const {
    if (const Object* h = handleRect.get(); h && h->parent()) return *h->parent();
    if (const Object* f = fillRect.get(); f && f->parent()) return *f->parent();
    return object();
}

void Slider::SetFromPointer(Vector2 p) {
    const Object& track = Track();
    const RectSpace s = RectLayout::SpaceOf(track);
    const Rect r = s.localRect();
    // Undoing the track's world transform lets the fraction be measured along its own axis, even
    // when it is rotated or scaled.
    const Vector2 local = s.world.Inverse().Apply(p);
    const float len = vertical() ? r.height : r.width;
    if (len <= 0) return;
    float t = vertical() ? (local.y - r.y) / len : (local.x - r.x) / len;
    t = Clamp01(t);
    if (reversed()) t = 1 - t;
    SetNormalizedValue(t);
}

Vector2 Slider::ScreenPointForValue(float v) const {
    const RectSpace s = RectLayout::SpaceOf(Track());
    const Rect r = s.localRect();
    float t = maxValue == minValue ? 0 : Clamp01((ClampValue(v) - minValue) / (maxValue - minValue));
    if (reversed()) t = 1 - t;
    const Vector2 local = vertical() ? Vector2{r.x + r.width / 2, r.y + t * r.height}
                                     : Vector2{r.x + t * r.width, r.y + r.height / 2};
    return s.world.Apply(local);
}

void Slider::OnEnable() { Set(value_, false); }

void Slider::OnPointerDown(const PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnBeginDrag(const PointerEventData&) {}

void Slider::OnDrag(const PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data.position);
}

bool Slider::OnMove(Key key) {
    if (!IsInteractable()) return false;
    float towards = 0;  // +1: to the end the slider grows to on the screen (right, up)
    if (vertical()) towards = key == Key::Up ? 1.0f : key == Key::Down ? -1.0f : 0.0f;
    else towards = key == Key::Right ? 1.0f : key == Key::Left ? -1.0f : 0.0f;
    if (towards == 0) return false;
    // On a RightToLeft slider the right arrow therefore lowers the value.
    if (reversed()) towards = -towards;
    const float step = wholeNumbers ? 1.0f : (maxValue - minValue) / 10;
    SetValue(ClampValue(value_ + towards * step));
    return true;
}

}  // namespace Engine
