#include "app/widgets/SlideObjectAnim.h"

#include "engine/core/Object.h"
#include "engine/media/RectGeometry.h"
#include "engine/store/Log.h"
#include "engine/tween/Tweens.h"

namespace Larkspur {

using Engine::RectGeometry;

void SlideObjectAnim::OnStart() { Setup(); }

void SlideObjectAnim::OnDestroy() { slide_.Kill(); }

void SlideObjectAnim::Setup() {
    startX = static_cast<std::int32_t>(RectGeometry::LocalPosition(object()).x);
    if (startHidden) StartHidden();
}

void SlideObjectAnim::StartHidden() {
    if (!isIn) {
        Engine::Log::Info(object().name + " is already hidden");
        return;
    }
    const float kept = slideTime;
    slideTime = 0;
    SlideOut();
    slideTime = kept;
}

void SlideObjectAnim::ToggleSlide() {
    if (isIn) SlideOut();
    else SlideIn();
}

void SlideObjectAnim::SlideOut() {
    if (!isIn) return;
    SlideTo(static_cast<float>(startX) + slideDistance);
    isIn = false;
    OnSlideEvent.Raise();
}

void SlideObjectAnim::SlideIn() {
    if (isIn) return;
    SlideTo(static_cast<float>(startX));
    isIn = true;
    OnSlideEvent.Raise();
}

void SlideObjectAnim::SlideTo(float x) {
    // A slide still under way gives way to the new one, so the last request decides where the
    // bar rests.
    slide_.Kill();
    if (slideTime <= 0) {
        // Instantly: the bar is already in place when this frame is drawn.
        RectGeometry::SetLocalX(object(), x);
        return;
    }
    slide_ = Engine::Tweens::LocalMoveX(object(), x, slideTime).SetEase(Engine::Ease::Linear);
}

}  // namespace Larkspur
