#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/EventHandlers.h"

namespace Larkspur {

// A long press: while the element is held it buzzes once, rocks a little about its centre and
// counts; once held for requiredHoldTime it fires OnLongPress, buzzes again and gives the
// warning click. Released sooner, it returns to rest and leaves no trace.
class HoldButton : public Engine::Component, public Engine::IPointerDownHandler, public Engine::IPointerUpHandler {
public:
    // Set in the scene.
    float requiredHoldTime = 1;
    float wiggleSpeed = 20;
    // False silences this button's vibrations.
    bool canVibrateOverride = true;
    // One vibration per press.
    bool canVibrate = true;
    bool pointerDown = false;
    float pointerDownTimer = 0;
    // Bound in the scene: the action of the long press.
    Engine::Event<> OnLongPress;

    void OnPointerDown(const Engine::PointerEventData& data) override;
    void OnPointerUp(const Engine::PointerEventData& data) override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    void LongPress();
    void BuzzOnce();
    void Reset();
};

}  // namespace Larkspur
