#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Object;
}

namespace Larkspur::Goal {

// The goal reached, over the whole screen, on the goal-reached window's root: stars and
// confetti fall from above the top edge across the screen and out at the bottom, and the
// chart's icon grows into its place. Each time the window opens. With less motion asked for,
// the same pieces stand still, scattered over the screen, and the icon is at its size at once.
class Celebration : public Engine::Component {
public:
    static constexpr float kFallTime = 2.8f;
    static constexpr float kIconGrowTime = 0.8f;
    static constexpr float kIconStartScale = 0.2f;

    // Set in the scene: the pieces (children of this object, placed from its centre) and the
    // icon that grows.
    std::vector<Engine::Ref<Engine::Object>> pieces;
    Engine::Ref<Engine::Object> icon;

    void OnEnable() override;
    void OnDisable() override;

    void Play();
    // Whether the pieces move (false: they stand still, with less motion).
    bool moving() const { return moving_; }

private:
    void Stop();
    bool moving_ = false;
};

}  // namespace Larkspur::Goal
