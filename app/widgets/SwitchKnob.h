#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace Engine {
class Image;
class Object;
class Toggle;
}  // namespace Engine

namespace Larkspur::Utility {

// The knob of a switch: at the track's right end on the on colour while the toggle is on, at
// its left end on the off colour while it is off, however the value was set (a tap, or a
// setting restored without notice).
class SwitchKnob : public Engine::Component {
public:
    // Set in the scene.
    Engine::Ref<Engine::Toggle> toggle;
    Engine::Ref<Engine::Object> knob;
    Engine::Ref<Engine::Image> track;
    Engine::Color onColour;
    Engine::Color offColour;
    float travel = 0;  // from the left end to the right end of the knob's way

    void OnEnable() override { Show(); }
    void OnUpdate() override;

    // Whether the knob stands at the "on" end.
    bool showsOn() const { return shownOn_; }

private:
    void Show();
    bool shownOn_ = false;
    bool shown_ = false;
};

}  // namespace Larkspur::Utility
