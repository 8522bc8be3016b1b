/*
 * Plays a tween by absolute time. Goto works out the pass and the fraction within it, begins the
 * tween on first arrival, renders through the virtual Render and reports progress by callbacks.
 * Callbacks may kill the tween, so killed_ is checked again before work continues after them. Kill
 * runs OnKill, whereas Die, used when the target is gone, ends it silently.
 */
#include "engine/tween/TweenState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"

namespace Engine {

namespace {
// Passes rendered one by one when a frame crosses several; beyond this the rest are skipped.
constexpr int kMaxPassesPerStep = 64;
}  // namespace

double TweenState::FullDuration() const {
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(delay) + static_cast<double>(std::max(0.0f, duration)) * std::max(1, loops);
}

void TweenState::RunCallback(const std::function<void()>& fn, const char* what) {
    if (!fn) return;
    Runtime::Guard(std::string("Tween.") + what, fn);
}

void TweenState::Die() { killed_ = true; }

void TweenState::RenderPass(int pass, double fraction) {
    const bool backwards = loopType == LoopType::Yoyo && pass % 2 == 1;
    // Time is flipped before easing, so a backward pass retraces the same curve: a quarter into
    // pass 1 shows the value of 0.75.
    const float raw = static_cast<float>(backwards ? 1 - fraction : fraction);
    Render(Easing::Evaluate(ease, raw, overshoot, period));
}

// The time includes the delay and may be lower than last time, which is how a sequence plays
// backwards.
void TweenState::Goto(double t) {
    if (killed_) return;
    if (!TargetAlive()) {
        Die();
        return;
    }
    const double full = FullDuration();
    t = std::clamp(t, 0.0, full);
    elapsed_ = t;
    if (t < delay) {
        // Before its start (a sequence played backwards or rewound): show the start value.
        if (started_) {
            if (pass_ > 0) Rewind();
            pass_ = 0;
            RenderPass(0, 0);
            completedLoops_ = 0;
            complete_ = false;
        }
        return;
    }
    if (!started_) {
        started_ = true;
        Begin();
        RunCallback(onStart, "OnStart");
        if (killed_) return;
    }

    const double active = t - delay;
    const int passes = loops < 0 ? -1 : std::max(1, loops);
    int pass = 0;
    double fraction = 1;
    bool done = false;
    if (duration <= 0) {
        // A pass without length goes straight to the end of the last one; an endless tween stays
        // in pass 0 and is never done.
        pass = passes < 0 ? 0 : passes - 1;
        done = passes > 0;
    } else if (passes > 0 && active >= static_cast<double>(duration) * passes) {
        pass = passes - 1;
        done = true;
    } else {
        // With duration 2 and 5 seconds active, this is pass 2 at fraction 0.5.
        pass = static_cast<int>(std::floor(active / duration));
        fraction = (active - static_cast<double>(pass) * duration) / duration;
        if (passes > 0) pass = std::min(pass, passes - 1);
    }

    if (pass > pass_) {
        // A jump from pass 0 to 100 starts at 36; the passes before that get neither a render nor
        // OnStepComplete.
        const int from = std::max(pass_, pass - kMaxPassesPerStep);
        for (int k = from; k < pass; ++k) {
            RenderPass(k, 1);
            RunCallback(onStepComplete, "OnStepComplete");
            if (killed_) return;
            // The next pass begins from the start again, while a Yoyo pass continues from where
            // this one ended.
            if (loopType == LoopType::Restart) Rewind();
        }
    } else if (pass < pass_) {
        Rewind();
    }
    pass_ = pass;
    RenderPass(pass, fraction);
    RunCallback(onUpdate, "OnUpdate");
    if (killed_) return;
    completedLoops_ = done ? passes : pass;
    const bool was = complete_;
    complete_ = done;
    // The loop above covers only earlier passes, so the last one is reported here, once on
    // becoming done. Going back clears complete_, and finishing again reports again.
    if (done && !was) {
        RunCallback(onStepComplete, "OnStepComplete");
        RunCallback(onComplete, "OnComplete");
    }
}

void TweenState::Kill(bool complete) {
    if (killed_) return;
    if (complete && !complete_ && TargetAlive()) {
        if (loops < 0) {
            if (!started_) {
                started_ = true;
                Begin();
            }
            // An endless tween has no final time to go to, so the end value is shown directly.
            Render(Easing::Evaluate(ease, 1, overshoot, period));
            complete_ = true;
            RunCallback(onComplete, "OnComplete");
        } else {
            Goto(FullDuration());
        }
    }
    // A callback during completion may have killed the tween already, and OnKill must not run
    // twice. Setting killed_ before the callback makes a nested Kill return at once.
    if (killed_) return;
    killed_ = true;
    RunCallback(onKill, "OnKill");
}

}  // namespace Engine
