#include "app/widgets/PanelOpenCloseAnim.h"

#include "engine/core/Object.h"
#include "engine/store/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Overlay.h"

namespace Larkspur {

using Engine::Log;
using Engine::Tweens;

namespace {
constexpr const char* kClosePanel = "ClosePanel";
}

void PanelOpenCloseAnim::OnCreate() {
    canvasGroup = GetComponent<Engine::CanvasGroup>();
    rectTransform = &object().rect;
}

void PanelOpenCloseAnim::OnEnable() { PanelFadeIn(); }

void PanelOpenCloseAnim::OnDisable() {
    // The slide stops where it is; the fade is left to finish (it only touches the opacity).
    slide_.Kill();
    // The panel is closed now: a close still pending from an earlier fade-out must not cut
    // short the next opening.
    CancelInvoke(kClosePanel);
    closing_ = false;
}

void PanelOpenCloseAnim::OnDestroy() { KillTweens(); }

void PanelOpenCloseAnim::PanelFadeIn() {
    if (!canvasGroup) {
        Log::Warning("Canvas group not found or missing reference. Cannot fade in");
        return;
    }
    // Whatever is still moving gives way to the opening, a close still pending included.
    KillTweens();
    CancelInvoke(kClosePanel);
    closing_ = false;
    // An overlay keeps the input while it is open, not while it goes.
    if (auto* overlay = GetComponent<Engine::Overlay>()) overlay->SetEnabled(true);
    canvasGroup->alpha = 0;
    rectTransform->anchoredPosition = {xPos, yPos};
    slide_ = Tweens::AnchorPos(object(), {0, 0}, fadeTime).SetEase(Engine::Ease::OutBack);
    fade_ = Tweens::Fade(*canvasGroup, 1, fadeTime);
}

void PanelOpenCloseAnim::PanelFadeOut() {
    if (!canvasGroup) {
        Log::Warning("Canvas group not found or missing reference. Cannot fade out");
        return;
    }
    if (!object().activeInHierarchy()) {
        // Nothing is shown, so there is nothing to animate.
        ClosePanel();
        return;
    }
    KillTweens();
    if (auto* overlay = GetComponent<Engine::Overlay>()) overlay->SetEnabled(false);
    canvasGroup->alpha = 1;
    rectTransform->anchoredPosition = {0, 0};
    slide_ = Tweens::AnchorPos(object(), {xPos, yPos}, fadeTime).SetEase(Engine::Ease::OutFlash);
    fade_ = Tweens::Fade(*canvasGroup, 0, fadeTime);
    // A fade-out started again closes the panel when its own animation has run.
    CancelInvoke(kClosePanel);
    closing_ = true;
    Invoke(kClosePanel, fadeTime, [this] { ClosePanel(); });
}

void PanelOpenCloseAnim::ClosePanel() {
    closing_ = false;
    object().SetActive(false);
}

void PanelOpenCloseAnim::KillTweens() {
    slide_.Kill();
    fade_.Kill();
}

}  // namespace Larkspur
