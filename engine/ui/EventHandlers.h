#pragma once
#include <string_view>

#include "engine/core/Input.h"
#include "engine/ui/PointerEventData.h"

namespace Engine {

// Interfaces a component implements to hear from the event system. Pointer events go to the
// first object, from the hit object up through its ancestors, that has an active and enabled
// component implementing the interface; every such component on that object is called.
// Enter and exit go to every object on the way from the hit object to the root.

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};
// Press and release on the same handler, without a drag in between.
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& data) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& data) = 0;
};
// A drag starts once the pressed pointer has moved the drag threshold away from where it was
// pressed; from then on the press makes no click.
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& data) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& data) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& data) = 0;
};
// Selection is sent to the selected object's own components only.
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
// Enter on the selected element.
struct ISubmitHandler {
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit() = 0;
};
// Typed text and editing keys, offered to the selected element before navigation.
struct ITextInputHandler {
    virtual ~ITextInputHandler() = default;
    // True when the text was taken.
    virtual bool OnTextInput(std::string_view utf8) = 0;
    // True when the key was used (so it neither navigates nor submits).
    virtual bool OnKeyInput(Key key) = 0;
};

// Arrow keys on the selected element, offered before they move the focus (a slider takes the
// arrows along its direction to change its value).
struct IMoveHandler {
    virtual ~IMoveHandler() = default;
    // True when the key was used (so the focus stays where it is).
    virtual bool OnMove(Key key) = 0;
};

}  // namespace Engine
