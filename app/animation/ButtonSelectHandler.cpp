#include "app/animation/ButtonSelectHandler.h"

#include "engine/core/Object.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace Larkspur::Animation {

namespace {
constexpr float kResetTime = 0.01f;
}

void ButtonSelectHandler::OnCreate() { button = GetComponent<Engine::Button>(); }

// A button left swollen (deactivated while selected) comes back at its normal size.
void ButtonSelectHandler::OnEnable() { ScaleTo(1, kResetTime, false); }

void ButtonSelectHandler::OnDisable() { scale_.Kill(); }

void ButtonSelectHandler::OnDestroy() { scale_.Kill(); }

void ButtonSelectHandler::OnPointerEnter(const Engine::PointerEventData&) {
    canAnimate = button && button->IsInteractable();
    if (!canAnimate) return;
    if (auto* events = Engine::EventSystem::Of(runtime())) events->SetSelectedObject(&object());
}

void ButtonSelectHandler::OnPointerExit(const Engine::PointerEventData&) {
    if (!canAnimate) return;
    auto* events = Engine::EventSystem::Of(runtime());
    if (events && events->selectedObject() == &object()) events->SetSelectedObject(nullptr);
    ScaleTo(1, moveTime, true);
}

void ButtonSelectHandler::OnSelect() { ScaleTo(scaleAmount, moveTime, true); }

void ButtonSelectHandler::OnDeselect() {
    // Also when the selection moves on by keyboard, which no pointer exit follows: the button
    // must not stay swollen once another one is selected.
    ScaleTo(1, moveTime, true);
}

void ButtonSelectHandler::ScaleTo(float scale, float duration, bool flash) {
    scale_.Kill();
    scale_ = Engine::Tweens::Scale(object(), scale, duration);
    if (flash) scale_.SetEase(Engine::Ease::Flash);
}

}  // namespace Larkspur::Animation
