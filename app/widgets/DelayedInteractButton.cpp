/*
 * Locks the button whenever the object is enabled and unlocks it at the end of a routine that
 * advances once per frame. The same routine fills the slider and finally hides it.
 */
#include "app/widgets/DelayedInteractButton.h"

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"

namespace Larkspur::Utility {

using Engine::Log;

void DelayedInteractButton::OnCreate() {
    if (!button) {
        button = GetComponent<Engine::Button>();
        if (!button)
            Log::Error("No button found on {0}. Exception: {1}", object().name,
                       "there is no Button component on the object");
    }
    // A slider set in the scene wins; the search only fills an empty reference.
    if (!slider) {
        // The slider is hidden between delays, so an inactive one counts too.
        slider = object().GetComponentInChildren<Engine::Slider>(true);
        if (!slider)
            Log::Warning("No slider found on {0}. Exception: {1}", object().name,
                         "there is no Slider component on the object or below it");
    }
}

void DelayedInteractButton::OnEnable() {
    if (auto* b = button.get()) b->interactable = false;
    BtnInteractableDelay();
}

void DelayedInteractButton::BtnInteractableDelay() {
    // The previous run hid the slider when it finished, so it has to be shown again.
    if (auto* s = slider.get()) s->object().SetActive(true);
    else Log::Warning("No delete delay slider added");
    StartRoutine(Delay());
}

Engine::Routine DelayedInteractButton::Delay() {
    float timer = 0;
    if (auto* s = slider.get()) s->SetValueWithoutNotify(0);
    // With delay 2 and frames of 0.5 s the slider shows 0.25, 0.5, 0.75 and 1, and the button
    // unlocks a frame after that. A delay of 0 skips the loop and unlocks at once.
    while (timer < delay) {
        timer += runtime().time().deltaTime;
        if (auto* s = slider.get()) s->SetValueWithoutNotify(Engine::Clamp01(delay > 0 ? timer / delay : 1));
        co_await Engine::NextFrame{};
    }
    if (auto* b = button.get()) b->interactable = true;
    if (auto* s = slider.get()) s->object().SetActive(false);
}

}  // namespace Larkspur::Utility
