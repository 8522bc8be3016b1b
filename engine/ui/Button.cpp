/*
 * Turns a pointer click or a submit into the same guarded press, raising onClick.
 */
#include "engine/ui/Button.h"

namespace Engine {

void Button::Press() {
    if (!IsInteractable()) return;
    if (clickGuard && !clickGuard()) return;
    onClick.Raise();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }
void Button::OnSubmit() { Press(); }

}  // namespace Engine
