#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/TweenState.h"

namespace Engine {

// A timeline of tweens and callbacks. Its own ease (Linear unless set) maps its time; the
// tweens in it keep their own eases, delays and loops. Tweens are placed in it in order and
// rendered in that order when it plays forwards, in reverse when it goes back.
class SequenceState : public TweenState {
public:
    SequenceState() { SetEase(Ease::Linear); }

    // Places a tween so that it starts at the given time of the sequence; the sequence grows to
    // hold it. Returns false (with a warning) for a tween that cannot go in a sequence.
    bool Place(double at, const std::shared_ptr<TweenState>& tween);
    void PlaceCallback(double at, std::function<void()> fn);
    // Adds empty time at the end.
    void Extend(double seconds);
    double length() const { return length_; }
    double lastStart() const { return lastStart_; }

    bool Matches(const TweenTarget& t) const override;

protected:
    void Render(float e) override;
    void Rewind() override;

private:
    struct Item {
        double at;
        std::shared_ptr<TweenState> tween;
    };
    struct Callback {
        double at;
        std::function<void()> fn;
    };
    void MoveTo(double local, bool runCallbacks);

    std::vector<Item> items_;
    std::vector<Callback> callbacks_;
    double length_ = 0;
    double lastStart_ = 0;
    double cursor_ = -1;  // where the children were last put; -1 before the first render
};

}  // namespace Engine
