#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"

namespace Engine {

class Scrollbar;

// A scroll view: the content (a child of the viewport, usually grown by a content size fitter)
// moves inside the viewport (which should carry a RectMask so the renderer clips to it). It is
// dragged with the pointer (a drag that starts on a button in the content scrolls instead of
// clicking) and scrolled with the wheel, and is kept within bounds: content shorter than the
// viewport sits at the top. The vertical scrollbar shows and sets the position: normalized
// position 1 is the top, 0 the bottom.
class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    Ref<Object> content;
    Ref<Object> viewport;  // the own object when not set
    bool horizontal = false;
    bool vertical = true;
    Ref<Scrollbar> verticalScrollbar;
    float scrollSensitivity = 30;  // units per wheel step
    Event<float> onValueChanged;   // the vertical normalized position

    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float position);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float position);
    bool isDragging() const { return dragging_; }
    // Moves the content into bounds and updates the scrollbar.
    void UpdateBounds();
    // Scrolls the least that shows the whole of an object inside the content (its top, when it is
    // taller than the view).
    void ScrollIntoView(const Object& inside);

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;
    void OnScroll(const PointerEventData& data) override;

private:
    struct Bounds {
        Rect view, content;  // both in the viewport's coordinates
    };
    bool GetBounds(Bounds& out) const;
    Object& View() const;
    void MoveContent(Vector2 delta);
    void Notify();
    void FollowScrollbar();

    bool dragging_ = false;
    Vector2 dragStartPointer_;
    Vector2 dragStartContent_;
    float lastNotified_ = -1;
    Ref<Scrollbar> listenedBar_;
    Subscription barMoved_;  // on listenedBar_
};

}  // namespace Engine
