/*
 * Keeps the handle's anchors in step with a value and a size, and turns presses, drags and arrow
 * keys into new values. Set is the one way to change the value: it clamps, snaps and moves the
 * handle before it raises the event. The value spans only the track the handle leaves free, 1 -
 * size, so input code divides by that and first rules out a full-size handle.
 */
#include "engine/ui/Scrollbar.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/ui/RectLayout.h"

namespace Engine {

void Scrollbar::Set(float v, bool notify) {
    float next = Clamp01(v);
    if (numberOfSteps > 1) {
        const float steps = static_cast<float>(numberOfSteps - 1);
        // Five steps give a divisor of 4: 0.6 becomes 2.4, rounds to 2 and ends as 0.5.
        next = std::round(next * steps) / steps;
    }
    // An unchanged value raises no event, even when notification is asked for.
    if (next == value_) {
        UpdateVisuals();
        return;
    }
    value_ = next;
    UpdateVisuals();
    if (notify) onValueChanged.Raise(value_);
}

void Scrollbar::SetSize(float s) {
    size_ = Clamp01(s);
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    Object* handle = handleRect.get();
    if (!handle) return;
    float start = value_ * (1 - size_);
    // Mirrors the handle: value 0.25 and size 0.2 start at 0.2, reversed at 0.6.
    if (reversed()) start = 1 - start - size_;
    RectTransform& r = handle->rect;
    if (vertical()) {
        r.anchorMin = {0, start};
        r.anchorMax = {1, start + size_};
    } else {
        r.anchorMin = {start, 0};
        r.anchorMax = {start + size_, 1};
    }
}

float Scrollbar::AlongTrack(Vector2 p) const {
    const Object* h = handleRect.get();
    const Object& track = h && h->parent() ? *h->parent() : object();
    const RectSpace s = RectLayout::SpaceOf(track);
    const Rect r = s.localRect();
    const Vector2 local = s.world.Inverse().Apply(p);
    const float len = vertical() ? r.height : r.width;
    if (len <= 0) return 0;
    float t = vertical() ? (local.y - r.y) / len : (local.x - r.x) / len;
    return reversed() ? 1 - t : t;
}

void Scrollbar::OnEnable() { UpdateVisuals(); }

void Scrollbar::OnPointerDown(const PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (!IsInteractable()) return;
    const float at = AlongTrack(data.position);
    const float handleStart = value_ * (1 - size_);
    const float centre = handleStart + size_ / 2;
    const bool onHandle = at >= handleStart && at <= handleStart + size_;
    // Kept through the drag so that the handle does not jump to centre itself on the pointer.
    grabOffset_ = onHandle ? at - centre : 0;
    // A press at 0.8 with size 0.2 gives 0.7 / 0.8 = 0.875, which centres the handle on 0.8.
    if (!onHandle && size_ < 1) SetValue((at - size_ / 2) / (1 - size_));
}

void Scrollbar::OnBeginDrag(const PointerEventData&) {}

void Scrollbar::OnDrag(const PointerEventData& data) {
    if (!IsInteractable() || size_ >= 1) return;
    const float at = AlongTrack(data.position) - grabOffset_;
    SetValue((at - size_ / 2) / (1 - size_));
}

bool Scrollbar::OnMove(Key key) {
    if (!IsInteractable() || size_ >= 1) return false;
    // +1 towards the end the bar runs to on the screen (up, right).
    float towards = 0;
    if (vertical()) towards = key == Key::Up ? 1.0f : key == Key::Down ? -1.0f : 0.0f;
    else towards = key == Key::Right ? 1.0f : key == Key::Left ? -1.0f : 0.0f;
    // Keys across the bar are reported as not handled.
    if (towards == 0) return false;
    // Moving the value by size / (1 - size) moves the content by one view.
    const float step = 0.5f * size_ / (1 - size_);
    // A reversed bar's value grows left or down, against `towards`.
    SetValue(value_ + (reversed() ? -towards : towards) * step);
    return true;
}

}  // namespace Engine
