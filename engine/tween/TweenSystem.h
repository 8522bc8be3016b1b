#pragma once
#include <memory>
#include <vector>

#include "engine/core/System.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenTarget.h"

namespace Engine {

class Runtime;

// Advances every tween once per frame, in LateUpdate, by the frame's deltaTime. A tween made
// during a frame first moves at the end of that frame; one made by a tween's own callback
// first moves in the next frame. Tweens go on while their objects are inactive (components
// kill their tweens when they are deactivated) and stop silently once their target is
// destroyed.
class TweenSystem : public System {
public:
    void LateUpdate(Runtime& runtime) override;
    bool WantsNextFrame(const Runtime&) const override { return ActiveCount() > 0; }

    // The tween system of the current runtime, added to it when it has none.
    static TweenSystem& Current();
    static TweenSystem& Of(Runtime& runtime);

    // Starts advancing a new tween (the factories in Tweens call this).
    Tween Add(std::shared_ptr<TweenState> state);
    // Advances all tweens by dt seconds.
    void Update(float dt);

    // Kills the tweens of a target (its key, or the object it is a part of), the sequences
    // holding one included. With complete, each first jumps to its end and runs its
    // completion callback. Returns how many were killed.
    int Kill(const TweenTarget& target, bool complete = false);
    bool IsTweening(const TweenTarget& target) const;
    int KillAll(bool complete = false);
    // Tweens still playing or waiting (sequences count once).
    int ActiveCount() const;

private:
    void Merge();
    std::vector<std::shared_ptr<TweenState>> tweens_;
    std::vector<std::shared_ptr<TweenState>> added_;  // made while the list was being walked
    int walking_ = 0;
};

}  // namespace Engine
