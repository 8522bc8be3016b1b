#pragma once
#include <functional>
#include <limits>
#include <memory>

#include "engine/tween/Ease.h"
#include "engine/tween/Easing.h"
#include "engine/tween/LoopType.h"
#include "engine/tween/TweenTarget.h"

namespace Engine {

// The timeline of one tween or sequence: delay, duration of a pass, loops, ease, callbacks and
// where it stands. Kept alive by the tween system and by every Tween handle; what it moves is
// up to the derived class (a value through a setter, or the children of a sequence).
class TweenState : public std::enable_shared_from_this<TweenState> {
public:
    virtual ~TweenState() = default;

    // Settings.
    float duration = 0;  // of one pass
    float delay = 0;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    float overshoot = 0;
    float period = 1;
    TweenTarget target;
    TweenTarget link;  // stops the tween when destroyed, without being its target
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // Delay plus every pass; infinite for endless loops.
    double FullDuration() const;
    double elapsed() const { return elapsed_; }
    int completedLoops() const { return completedLoops_; }
    bool started() const { return started_; }
    bool complete() const { return complete_; }
    bool killed() const { return killed_; }
    bool paused = false;
    bool inSequence = false;
    // Still to be advanced by the system.
    bool active() const { return !killed_ && !complete_; }

    // Moves the play head to t seconds (delay included), rendering every pass boundary crossed
    // and running the callbacks. Stops silently when the target is gone.
    void Goto(double t);
    void Advance(double dt) { Goto(elapsed_ + dt); }
    // Ends the tween; with complete, jumps to its end first (endless loops: the end value of a
    // forward pass) and runs its completion callback.
    void Kill(bool complete);
    // Whether this tween (or, for a sequence, any tween in it) moves the target.
    virtual bool Matches(const TweenTarget& t) const { return target.Matches(t) || (link.key && link.Matches(t)); }
    bool TargetAlive() const { return target.alive() && link.alive(); }
    void SetEase(Ease e) {
        ease = e;
        overshoot = Easing::DefaultOvershoot(e);
        period = Easing::DefaultPeriod(e);
    }

protected:
    // Capture the start value(s): called once, when the delay is over.
    virtual void Begin() {}
    // Show the eased position e (0 start, 1 end; beyond while overshooting).
    virtual void Render(float e) = 0;
    // Back to the start of a pass without running anything on the way (sequences).
    virtual void Rewind() {}
    static void RunCallback(const std::function<void()>& fn, const char* what);

private:
    void RenderPass(int pass, double fraction);
    void Die();

    double elapsed_ = 0;
    int pass_ = 0;
    int completedLoops_ = 0;
    bool started_ = false;
    bool complete_ = false;
    bool killed_ = false;
};

}  // namespace Engine
