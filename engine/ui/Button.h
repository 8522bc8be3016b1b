#pragma once
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace Engine {

// Raises onClick when tapped (pressed and released on it without a drag) or submitted with
// Enter while selected, if it is interactable.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Event<> onClick;

    void OnPointerClick(const PointerEventData& data) override;
    void OnSubmit() override;
    // Clicks it as a tap would (if interactable).
    void Press();
};

}  // namespace Engine
