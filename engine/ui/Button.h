#pragma once
#include <functional>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace Engine {

// Raises onClick when tapped (pressed and released on it without a drag) or submitted with
// Enter while selected, if it is interactable.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Event<> onClick;
    // Asked before each click, when set: false holds the click back (onClick is not raised).
    // The app uses it for controls that first ask for something (a parent's PIN).
    std::function<bool()> clickGuard;

    void OnPointerClick(const PointerEventData& data) override;
    void OnSubmit() override;
    // Clicks it as a tap would (if interactable).
    void Press();
};

}  // namespace Engine
