#include "app/goal/Celebration.h"

#include <cmath>
#include <cstddef>

#include "engine/core/Object.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UserPreferences.h"

namespace Larkspur::Goal {

namespace {
// Spread over 0 to 1 without clumps, the same every time: the golden ratio's steps.
float Spread(std::size_t i, float step) {
    const float v = static_cast<float>(i) * step;
    return v - std::floor(v);
}
constexpr float kAcross = 0.6180339f;
constexpr float kHeight = 0.7548777f;  // another step, so heights do not follow places
constexpr float kDrift = 0.5698403f;
}  // namespace

// The icon's growth shrinks it to nothing as it comes up, after this object (the window's parts
// come up after the confetti behind them): the play waits for the frame after.
void Celebration::OnEnable() { toPlay_ = true; }

void Celebration::OnUpdate() {
    if (!toPlay_) return;
    toPlay_ = false;
    Play();
}

void Celebration::OnDisable() {
    toPlay_ = false;
    Stop();
}

void Celebration::Stop() {
    for (const auto& ref : pieces)
        if (Engine::Object* piece = ref.get()) {
            Engine::Tweens::Kill(*piece);
            piece->SetActive(false);
        }
    if (Animations::ScaleObjectUpAnim* growth = iconGrowth.get()) {
        Engine::Tweens::Kill(growth->object());
        growth->object().rect.localScale = {1, 1, 1};
    }
}

void Celebration::Play() {
    Stop();
    moving_ = !Engine::UserPreferences::ReducedMotion();
    const Engine::Vector2 size = Engine::RectLayout::Size(object());
    const float top = size.y / 2;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Engine::Object* piece = pieces[i].get();
        if (!piece) continue;
        piece->SetActive(true);
        const float x = (Spread(i, kAcross) - 0.5f) * (size.x - 24);
        const float turn = (i % 2 == 0 ? 1.0f : -1.0f) * (120.0f + 60.0f * static_cast<float>(i % 4));
        if (!moving_) {
            // Still: scattered over the screen, each at its own slant.
            piece->rect.anchoredPosition = {x, (Spread(i, kHeight) - 0.5f) * (size.y - 40)};
            piece->rect.localRotation = turn / 4;
            continue;
        }
        // From above the top, higher ones later, all at one speed down and out at the bottom.
        const float start = top + 30 + Spread(i, kHeight) * size.y * 0.6f;
        const float fall = start + top + 60;
        piece->rect.anchoredPosition = {x, start};
        piece->rect.localRotation = 0;
        Engine::Tweens::AnchorPos(*piece, {x + (Spread(i, kDrift) - 0.5f) * 80, start - fall}, kFallTime)
            .SetEase(Engine::Ease::Linear);
        Engine::Tweens::Rotate(*piece, turn * 2, kFallTime).SetEase(Engine::Ease::Linear);
    }
    if (Animations::ScaleObjectUpAnim* growth = iconGrowth.get(); growth && moving_) {
        growth->object().rect.localScale = {0, 0, 0};
        growth->StartAnimation();
    }
}

}  // namespace Larkspur::Goal
