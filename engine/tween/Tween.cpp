/*
 * Forwards the settings and controls of a handle to the state it shares with its copies. Loops and
 * delay are fixed once the tween has started, because Goto derives the current pass from them;
 * ease, target and callbacks can still be replaced. Setting a callback replaces the previous one
 * instead of adding to it.
 */
#include "engine/tween/Tween.h"

namespace Engine {

Tween& Tween::SetEase(Ease ease) {
    if (state_) state_->SetEase(ease);
    return *this;
}

Tween& Tween::SetEase(Ease ease, float overshoot, float period) {
    if (state_) {
        state_->ease = ease;
        state_->overshoot = overshoot;
        state_->period = period;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (state_ && !state_->started()) {
        if (loops < 0 && state_->inSequence) loops = 1;  // a sequence cannot wait for an endless tween
        // Any negative count is stored as -1, and 0 becomes one pass.
        state_->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        state_->loopType = type;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (state_ && !state_->started()) state_->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetTarget(TweenTarget target) {
    if (state_) state_->target = std::move(target);
    return *this;
}

Tween& Tween::SetLink(const Trackable& owner) {
    if (state_) state_->link = TweenTarget(owner);
    return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
    if (state_) state_->onStart = std::move(fn);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (state_) state_->onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> fn) {
    if (state_) state_->onStepComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (state_) state_->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> fn) {
    if (state_) state_->onKill = std::move(fn);
    return *this;
}

Tween& Tween::Pause() {
    // Only a flag, which Goto does not consult, so a sequence still moves a paused child.
    if (state_) state_->paused = true;
    return *this;
}

Tween& Tween::Play() {
    if (state_) state_->paused = false;
    return *this;
}

void Tween::Kill(bool complete) {
    if (state_) state_->Kill(complete);
}

float Tween::Duration(bool includeLoops) const {
    if (!state_) return 0;
    // One pass leaves out the delay too: with duration 2, three loops and delay 1 this gives 2,
    // and the full value is 7.
    if (!includeLoops) return state_->duration;
    return static_cast<float>(state_->FullDuration());
}

}  // namespace Engine
