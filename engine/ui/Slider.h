#pragma once
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace Engine {

// A value between minValue and maxValue (whole numbers when asked, rounded half to even),
// set by pressing or dragging along its track: the handle's parent (the slide area), or the
// fill's parent, or the slider itself. onValueChanged is raised only when the value changes,
// never by SetValueWithoutNotify. While it has the focus, the arrows along it step the value. After changing the range,
// set the value again to clamp it.
class Slider : public Selectable, public IDragHandler, public IBeginDragHandler, public IMoveHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Ref<Object> fillRect;    // stretched from the start to the value
    Ref<Object> handleRect;  // placed at the value
    Event<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(Lerp(minValue, maxValue, t)); }
    float ClampValue(float v) const;

    // Where on the screen a press would set this value.
    Vector2 ScreenPointForValue(float v) const;

    void OnEnable() override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    // The arrows along its direction step the value: by 1 on whole numbers, else a tenth of the
    // range (towards the end the arrow points to).
    bool OnMove(Key key) override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(Vector2 screenPoint);
    const Object& Track() const;
    bool vertical() const { return direction == Direction::BottomToTop || direction == Direction::TopToBottom; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    float value_ = 0;
};

}  // namespace Engine
