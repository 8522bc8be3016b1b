#pragma once
#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace Engine {
class CanvasGroup;
}

namespace Larkspur {

// Slides a panel into place and fades it in each time it becomes active; PanelFadeOut() slides
// and fades it out and deactivates it once the animation has run. Closing convention of the
// app: a panel with this component is closed with PanelFadeOut(), any other by deactivating it;
// opening a panel is just activating it.
class PanelOpenCloseAnim : public Engine::Component {
public:
    // Set in the scene.
    float fadeTime = 1;
    // Where the panel comes from and goes to, relative to its resting place.
    float xPos = 0;
    float yPos = -1000;

    // Found on the own object when created.
    Engine::Ref<Engine::CanvasGroup> canvasGroup;
    Engine::RectTransform* rectTransform = nullptr;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void PanelFadeIn();
    void PanelFadeOut();
    void ClosePanel();
    // A fade-out is running and will close the panel when it ends.
    bool IsClosing() const { return closing_; }

private:
    void KillTweens();
    bool closing_ = false;
    Engine::Tween slide_;
    Engine::Tween fade_;
};

}  // namespace Larkspur
