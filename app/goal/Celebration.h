#pragma once
#include <vector>

#include "app/animations/ScaleObjectUpAnim.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Object;
}

namespace Larkspur::Goal {

// The goal reached, over the whole screen, on the goal-reached window's root: stars and
// confetti fall from above the top edge across the screen and out at the bottom, and the
// chart's icon grows into its place (by its pop-up growth, ScaleObjectUpAnim). Each time the
// window opens, from the first frame after it did, once the window's own parts have come up.
// With less motion asked for, the same pieces stand still, scattered over the screen, and the
// icon is at its size at once.
class Celebration : public Engine::Component {
public:
    static constexpr float kFallTime = 2.8f;
    static constexpr float kIconGrowTime = 0.8f;

    // Set in the scene: the pieces (children of this object, placed from its centre) and the
    // icon's growth (on the icon, started by the celebration, not by its own activation).
    std::vector<Engine::Ref<Engine::Object>> pieces;
    Engine::Ref<Animations::ScaleObjectUpAnim> iconGrowth;

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    void Play();
    // Whether the pieces move (false: they stand still, with less motion).
    bool moving() const { return moving_; }

private:
    void Stop();
    bool moving_ = false;
    bool toPlay_ = false;
};

}  // namespace Larkspur::Goal
