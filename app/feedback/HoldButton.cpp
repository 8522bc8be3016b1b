#include "app/feedback/HoldButton.h"

#include <algorithm>
#include <cmath>

#include "app/audio/SoundManager.h"
#include "app/login/ParentLock.h"
#include "app/vibration/VibrationHandler.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

namespace Larkspur {

using Vibration::VibrationHandler;
using Vibration::VibrationStrength;

void HoldButton::OnPointerDown(const Engine::PointerEventData&) {
    heldByKey_ = false;
    pointerDown = true;
}

void HoldButton::OnPointerUp(const Engine::PointerEventData&) {
    if (!heldByKey_) Release();
}

void HoldButton::OnSubmit() {
    if (pointerDown) return;
    pointerDown = true;
    heldByKey_ = true;
}

void HoldButton::Release() {
    // Let go before the action: say how the control works.
    const bool tooSoon = pointerDown && pointerDownTimer < requiredHoldTime;
    Reset();
    if (tooSoon) ShowTapHint();
}

bool HoldButton::KeyStillHeld() const {
    const auto& input = runtime().input();
    if (!input.GetKey(Engine::Key::Enter) && !input.GetKey(Engine::Key::Space)) return false;
    const auto* events = Engine::EventSystem::Of(runtime());
    return events && events->selectedObject() == &object();
}

void HoldButton::OnAccessibleActivate() {
    const double now = runtime().time().time;
    if (confirmUntil_ >= 0 && now <= confirmUntil_) {
        confirmUntil_ = -1;
        Engine::Log::Info("Long press triggered");
        LongPress();
        return;
    }
    confirmUntil_ = now + confirmSeconds;
    ShowTapHint();
    Engine::AccessibilitySystem::Announce(runtime(), Engine::Tr("Activate it again to confirm"));
}

float HoldButton::progress() const {
    if (!pointerDown || requiredHoldTime <= 0) return 0;
    return std::clamp(pointerDownTimer / requiredHoldTime, 0.0f, 1.0f);
}

void HoldButton::ShowFill() {
    Engine::Image* fill = holdFill.get();
    if (!fill) return;
    fill->type = Engine::Image::Type::Filled;
    fill->fillAmount = progress();
    fill->object().SetActive(pointerDown);
}

void HoldButton::ShowTapHint() {
    Engine::Object* hint = tapHint.get();
    if (!hint) return;
    hint->SetActive(true);
    const std::uint64_t shown = ++hintShown_;
    Invoke(tapHintSeconds, [this, shown] {
        if (shown != hintShown_) return;
        if (auto* h = tapHint.get()) h->SetActive(false);
    });
}

// A press cut short by hiding the element ends there: a hidden element hears no release, and
// it must not go on counting (and fire by itself) when it is shown again.
void HoldButton::OnDisable() { Reset(); }

void HoldButton::OnUpdate() {
    if (!pointerDown) return;
    // The key let go (or the focus gone elsewhere) ends a key's press as a lifted finger does.
    if (heldByKey_ && !KeyStillHeld()) {
        Release();
        return;
    }
    // It rocks and fills every frame of the press, with no input to wake the frame loop.
    runtime().RequestFrame();
    BuzzOnce();
    const auto& time = runtime().time();
    object().rect.localRotation = static_cast<float>(std::sin(time.time * wiggleSpeed));
    pointerDownTimer += time.deltaTime;
    ShowFill();
    if (pointerDownTimer >= requiredHoldTime) {
        Reset();
        Engine::Log::Info("Long press triggered");
        LongPress();
    }
}

void HoldButton::LongPress() {
    if (auto* lock = Login::ParentLock::Of(runtime()); needsParent && lock && lock->locked()) {
        lock->Require([self = Engine::Ref<HoldButton>(*this)] {
            if (self) self->LongPress();
        });
        return;
    }
    OnLongPress.Raise();
    BuzzOnce();
    Audio::SoundManager::Instance->PlayWarningClip();
}

void HoldButton::BuzzOnce() {
    if (!canVibrate) return;
    // Cleared first, so that a failing vibration is not retried every frame of the press.
    canVibrate = false;
    if (canVibrateOverride) VibrationHandler::Instance->Vibrate(VibrationStrength::Short);
}

void HoldButton::Reset() {
    pointerDown = false;
    heldByKey_ = false;
    pointerDownTimer = 0;
    object().rect.localRotation = 0;
    canVibrate = true;
    ShowFill();
}

}  // namespace Larkspur
