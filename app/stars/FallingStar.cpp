/*
 * Flies one star copy into its chart cell and fills the cell at the end. Star::LaunchFallingStar
 * hands over the cell, the sprite and the colour; OnStart then sizes the orbit and draws the
 * speeds. OnUpdate goes through the stages in order: shrink the orbit, fade the trails, call
 * Arrive, which removes the copy and reports to the cell. The root sits on the cell while the
 * component's own object circles it in local coordinates.
 */
#include "app/stars/FallingStar.h"

#include <cmath>

#include "app/audio/SoundManager.h"
#include "app/stars/Star.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RectLayout.h"

namespace Larkspur::Stars {

using Engine::RectLayout;

std::mt19937& FallingStar::Random() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

Engine::Object& FallingStar::Root() const {
    Engine::Object* o = &object();
    return o->parent() ? *o->parent() : *o;
}

void FallingStar::OnStart() {
    if (auto* cell = starGO.get()) {
        starImage = cell->GetComponent<Engine::Image>();
        starScript = cell->GetComponent<Star>();
    }
    // The orbit is sized by how far the root lies below 235. At y -2000, where Star places it, the
    // default -3000 becomes -3000 + 2235 * 2.38, about 2319. A size under 3 counts as landed.
    circleSize += (235.0f - RectLayout::LocalPosition(Root()).y) * 2.38f;

    std::uniform_real_distribution<float> speed(circleSpeed - 2, circleSpeed + 2);
    circleSpeed = speed(Random());
    std::uniform_real_distribution<float> grow(circleGrowSpeed - 100, circleGrowSpeed + 100);
    circleGrowSpeed = std::max(grow(Random()), kMinGrowSpeed);

    starColor.a = 1;
    if (auto* own = GetComponent<Engine::Image>()) own->color = starColor;
}

void FallingStar::OnUpdate() {
    Engine::Object* cell = starGO.get();
    if (!cell) {
        // The cell went with a rebuild of the grid: nothing is left to fall into.
        runtime().Destroy(Root());
        return;
    }
    runtime().RequestFrame();  // it moves every frame until it lands
    Engine::Object& root = Root();
    // Read again on every update, so the star still meets a cell that has moved since the launch.
    const Engine::Vector2 target = RectLayout::WorldPosition(*cell);
    xPos = target.x;
    yPos = target.y;
    if (root.parent()) {
        const Engine::Vector2 local = RectLayout::ScreenToLocal(*root.parent(), target);
        RectLayout::SetLocalPosition(root, {local.x, local.y, -10});
    }

    if (!stopSpiral) {
        const auto t = static_cast<float>(runtime().time().time);
        RectLayout::SetLocalPosition(object(), {std::sin(t * circleSpeed) * circleSize * 0.8f,
                                                std::cos(t * circleSpeed) * circleSize * 0.5f, 10});
        if (circleSize > 0) {
            circleSize -= circleGrowSpeed * runtime().time().deltaTime;
            if (!fallingSoundPlayed) {
                fallingSoundPlayed = true;
                if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayAudioClip(fallingStarClip);
            }
        }
        if (circleSize < 3) {
            RectLayout::SetLocalPosition(object(), {0, 0, 10});
            stopSpiral = true;
            fadeOut = true;
            insertingSoundPlayed = true;
        }
    }

    if (fadeOut) {
        for (const auto* ps : {&rainbowPS, &spinningWhiteStarPS, &sparklesPS})
            if (auto* p = ps->get()) p->main.startColor = Engine::Color(1, 1, 1, opacity);
        // From 1, four steps leave about 0.13 and the fifth drops below zero, so Arrive runs in
        // the fifth frame of the fade. The landing frame is the first of them.
        opacity -= kFadeStep;
        if (opacity <= 0) Arrive();
    }
}

void FallingStar::Arrive() {
    fadeOut = false;
    // Tells the cell's vibration routine, at its next check, that the flight is over.
    if (auto* cell = starScript.get()) cell->isFallingPlaying = false;
    runtime().Destroy(Root());
    if (auto* image = starImage.get()) {
        image->sprite = filledStarSprite;
        Engine::Color c = starColor;
        c.a = 1;
        image->color = c;
    }
    if (auto* cell = starScript.get()) cell->Landed();
}

}  // namespace Larkspur::Stars
