#pragma once
#include <functional>
#include <utility>

#include "engine/tween/SequenceState.h"
#include "engine/tween/Tween.h"

namespace Engine {

// A handle to a sequence: tweens and callbacks on one timeline, played as one tween (its own
// loops, delay and completion). Made with Tweens::Sequence(); filled before it starts to play
// (the end of the frame it was made in).
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<SequenceState> state) : Tween(std::move(state)) {}

    // At the end of what is there.
    Sequence& Append(const Tween& tween);
    // Together with the tween appended or inserted last.
    Sequence& Join(const Tween& tween);
    // At a time of the sequence.
    Sequence& Insert(float at, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float at, std::function<void()> fn);

    // The Tween settings, returning the sequence for chaining.
    Sequence& SetEase(Ease ease) {
        Tween::SetEase(ease);
        return *this;
    }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) {
        Tween::SetLoops(loops, type);
        return *this;
    }
    Sequence& SetDelay(float seconds) {
        Tween::SetDelay(seconds);
        return *this;
    }
    Sequence& SetTarget(TweenTarget target) {
        Tween::SetTarget(std::move(target));
        return *this;
    }
    Sequence& SetLink(const Trackable& owner) {
        Tween::SetLink(owner);
        return *this;
    }
    Sequence& OnComplete(std::function<void()> fn) {
        Tween::OnComplete(std::move(fn));
        return *this;
    }
    Sequence& OnKill(std::function<void()> fn) {
        Tween::OnKill(std::move(fn));
        return *this;
    }

private:
    SequenceState* seq() const { return static_cast<SequenceState*>(state_.get()); }
};

}  // namespace Engine
