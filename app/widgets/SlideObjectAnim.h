#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"

namespace Larkspur {

// Slides a side bar along its local x between its resting place (startX) and startX +
// slideDistance. Derived classes that take over OnStart run Setup() themselves.
class SlideObjectAnim : public Engine::Component {
public:
    // Set in the scene.
    float slideTime = 0.5f;
    float slideDistance = 1;
    bool startHidden = false;

    bool isIn = true;
    // Raised by every slide that moves.
    Engine::Event<> OnSlideEvent;
    // The resting local x, truncated to a whole number.
    std::int32_t startX = 0;

    void OnStart() override;
    void OnDestroy() override;

    void Setup();
    void StartHidden();
    void ToggleSlide();
    void SlideOut();
    void SlideIn();

private:
    void SlideTo(float x);
    Engine::Tween slide_;
};

}  // namespace Larkspur
