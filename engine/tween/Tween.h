#pragma once
#include <functional>
#include <memory>

#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"
#include "engine/tween/TweenState.h"
#include "engine/tween/TweenTarget.h"

namespace Engine {

// A handle to a running tween (or sequence): settings are chained on it right after it is
// made, `Tweens::Scale(obj, 1.1f, 0.1f).SetEase(Ease::Flash).SetLoops(-1, LoopType::Yoyo)`.
// Copies refer to the same tween; a handle may outlive its tween (it then reads as inactive).
// An empty handle ignores everything asked of it.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> state) : state_(std::move(state)) {}

    Tween& SetEase(Ease ease);
    // overshoot: OutBack's overshoot, or the number of flashes of Flash and OutFlash;
    // period: the flashes' damping (see Ease.h).
    Tween& SetEase(Ease ease, float overshoot, float period = 1);
    // loops: number of passes, -1 endless.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    // What Kill and IsTweening name this tween by (replaces the one given when it was made).
    Tween& SetTarget(TweenTarget target);
    // Stops the tween silently once this object or component is destroyed.
    Tween& SetLink(const Trackable& owner);
    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    // After each pass.
    Tween& OnStepComplete(std::function<void()> fn);
    // Once, when the last pass ends (never for endless loops unless killed with complete).
    Tween& OnComplete(std::function<void()> fn);
    // When the tween is killed (not when it simply completes).
    Tween& OnKill(std::function<void()> fn);
    Tween& Pause();
    Tween& Play();

    // Ends it; with complete it first jumps to its end and runs its completion callback.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }

    bool valid() const { return state_ != nullptr; }
    explicit operator bool() const { return valid(); }
    // Playing or waiting to play: neither completed nor killed.
    bool IsActive() const { return state_ && state_->active(); }
    bool IsPlaying() const { return IsActive() && !state_->paused; }
    bool IsComplete() const { return state_ && state_->complete(); }
    bool IsKilled() const { return state_ && state_->killed(); }
    // Seconds of one pass, or of all of them with their delay (infinite for endless loops).
    float Duration(bool includeLoops = true) const;
    float Elapsed() const { return state_ ? static_cast<float>(state_->elapsed()) : 0; }
    int CompletedLoops() const { return state_ ? state_->completedLoops() : 0; }
    int Loops() const { return state_ ? state_->loops : 0; }

    const std::shared_ptr<TweenState>& state() const { return state_; }

protected:
    std::shared_ptr<TweenState> state_;
};

}  // namespace Engine
