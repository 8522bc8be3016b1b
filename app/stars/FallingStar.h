#pragma once
#include <memory>
#include <random>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/media/AudioClip.h"
#include "engine/media/ParticleSystem.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"

namespace Larkspur::Stars {

class Star;

// The falling star: spirals in on a shrinking ellipse around its target cell with three
// particle trails, fades the trails out over a few frames and fills the cell. Sits on a child
// of the copy's root; the root follows the cell.
class FallingStar : public Engine::Component {
public:
    // The shrink speed is drawn at random around circleGrowSpeed; it never goes below this, so
    // the star always arrives.
    static constexpr float kMinGrowSpeed = 50;
    static constexpr float kFadeStep = 0.21666f;  // of the trails' opacity, per frame

    float circleSize = -3000;
    float circleSpeed = 5;       // radians per second
    float circleGrowSpeed = 20;  // units per second
    float xPos = 0, yPos = 0;    // the target cell's world position
    Engine::Ref<Engine::Object> starGO;
    Engine::Ref<Star> starScript;
    Engine::Ref<Engine::Image> starImage;
    std::shared_ptr<Engine::Sprite> filledStarSprite;
    Engine::Color starColor = Engine::Color::White();
    Engine::Ref<Engine::ParticleSystem> rainbowPS;
    Engine::Ref<Engine::ParticleSystem> spinningWhiteStarPS;
    Engine::Ref<Engine::ParticleSystem> sparklesPS;
    bool stopSpiral = false;
    bool fadeOut = false;
    float opacity = 1;
    std::shared_ptr<Engine::AudioClip> fallingStarClip;
    bool fallingSoundPlayed = false;
    bool insertingSoundPlayed = false;

    // Random draws of the orbit; tests seed it.
    static std::mt19937& Random();

    void OnStart() override;
    void OnUpdate() override;

private:
    Engine::Object& Root() const;
    void Arrive();
};

}  // namespace Larkspur::Stars
