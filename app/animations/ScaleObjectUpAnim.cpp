/*
 * Each activation sets the object's scale to zero, and a linear tween then grows it to 1, at once
 * or when StartAnimation is called.
 */
#include "app/animations/ScaleObjectUpAnim.h"

#include "engine/core/Object.h"
#include "engine/tween/Tweens.h"

namespace Larkspur::Animations {

void ScaleObjectUpAnim::OnEnable() {
    object().rect.localScale = {0, 0, 0};
    if (beginOnEnable) StartAnimation();
}

void ScaleObjectUpAnim::OnDisable() { scale_.Kill(); }

void ScaleObjectUpAnim::OnDestroy() { scale_.Kill(); }

void ScaleObjectUpAnim::StartAnimation() {
    // A restart continues from the current scale, not from zero.
    scale_.Kill();
    scale_ = Engine::Tweens::Scale(object(), 1, scaleDuration).SetEase(Engine::Ease::Linear).OnComplete([this] {
        OnAnimCompleteEvent.Raise();
    });
}

}  // namespace Larkspur::Animations
