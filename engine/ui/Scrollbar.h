#pragma once
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace Engine {

// A handle of `size` (a fraction of the track) moved along its track (the handle's parent, or
// the scrollbar itself). value 0 puts the handle at the start of the direction, 1 at the end:
// for the default bottom-to-top bar, 1 is the top. Pressing on the track moves the handle's
// centre to the pointer; dragging moves it with the pointer. numberOfSteps > 1 snaps.
//
// The keyboard: a scrollbar is no stop of Tab or the arrows (the controls of its view scroll
// into view as the focus reaches them), except where keyboardScrolls says it is the keyboard's
// way to scroll a view of text (a long warning) and there is something to scroll; focused, the
// arrows along it move it by half a view.
class Scrollbar : public Selectable, public IBeginDragHandler, public IDragHandler, public IMoveHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Direction direction = Direction::BottomToTop;
    bool keyboardScrolls = false;
    Ref<Object> handleRect;
    int numberOfSteps = 0;
    Event<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float size() const { return size_; }
    void SetSize(float s);

    void OnEnable() override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    bool OnMove(Key key) override;
    bool TakesKeyboardFocus() const override { return keyboardScrolls && size_ < 1; }

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    // The pointer's position along the track, 0 at the start, 1 at the end.
    float AlongTrack(Vector2 screenPoint) const;
    bool vertical() const { return direction == Direction::BottomToTop || direction == Direction::TopToBottom; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    float value_ = 0;
    float size_ = 0.2f;
    float grabOffset_ = 0;  // pointer minus handle centre, along the track
};

}  // namespace Engine
