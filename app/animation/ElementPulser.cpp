#include "app/animation/ElementPulser.h"

#include "engine/core/Object.h"
#include "engine/store/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UserPreferences.h"

namespace Larkspur::Animation {

using Engine::Ease;
using Engine::Log;
using Engine::Tweens;

void ElementPulser::OnEnable() {
    if (!isTriggered) StartPulsing();
}

void ElementPulser::OnDisable() {
    if (isTriggered) return;
    StopPulsing();
    KillTweens();
    // The settling tween is gone with the rest: rest at the normal size, so that the next
    // activation pulses from there.
    object().rect.localScale = {1, 1, 1};
}

void ElementPulser::OnDestroy() { KillTweens(); }

void ElementPulser::StartPulsing() {
    // Less motion asked for: the element stays still (it is there to be seen, not to move).
    if (isMoving || Engine::UserPreferences::ReducedMotion()) return;
    isMoving = true;
    settle_.Kill();
    if (pulses <= 0) {
        pulse_ =
            Tweens::Scale(object(), scaleAmount, moveTime).SetEase(Ease::Flash).SetLoops(-1, Engine::LoopType::Yoyo);
    } else {
        auto sequence = Tweens::Sequence();
        for (std::int32_t i = 0; i < pulses; ++i) {
            sequence.Append(Tweens::Scale(object(), scaleAmount, moveTime).SetEase(Ease::Flash));
            sequence.Append(Tweens::Scale(object(), 1, moveTime).SetEase(Ease::Flash));
        }
        sequence.OnComplete([this] {
            isMoving = false;
            Log::Info(object().name + ": Pulsing Stopped");
        });
        pulse_ = sequence;
    }
    Log::Info(object().name + ": Pulsing Started");
}

void ElementPulser::StopPulsing() {
    if (!isMoving) return;
    isMoving = false;
    KillTweens();
    settle_ = Tweens::Scale(object(), 1, moveTime).SetEase(Ease::Flash);
    Log::Info(object().name + ": Pulsing Stopped");
}

void ElementPulser::KillTweens() {
    pulse_.Kill();
    settle_.Kill();
}

}  // namespace Larkspur::Animation
