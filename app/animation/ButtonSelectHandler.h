#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventHandlers.h"

namespace Engine {
class Button;
}

namespace Larkspur::Animation {

// Swells a button while it is selected (by hovering over it or by keyboard navigation) and
// returns it to its normal size when it is let go.
class ButtonSelectHandler : public Engine::Component,
                            public Engine::IPointerEnterHandler,
                            public Engine::IPointerExitHandler,
                            public Engine::ISelectHandler,
                            public Engine::IDeselectHandler {
public:
    // Set in the scene.
    float moveTime = 0.1f;
    float scaleAmount = 1.1f;

    // Found on the own object when created.
    Engine::Ref<Engine::Button> button;
    // Whether the button was interactable when the pointer entered it.
    bool canAnimate = true;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void OnPointerEnter(const Engine::PointerEventData& data) override;
    void OnPointerExit(const Engine::PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;

private:
    void ScaleTo(float scale, float duration, bool flash);
    Engine::Tween scale_;
};

}  // namespace Larkspur::Animation
