#pragma once
#include <limits>

namespace Engine {

class Runtime;
class Scene;

// A per-frame service of the engine (input routing, tweens, audio). Systems run in the order
// they were added: EarlyUpdate before the components' steps of a frame, LateUpdate after the
// delayed calls and routines.
class System {
public:
    virtual ~System() = default;
    virtual void EarlyUpdate(Runtime&) {}
    virtual void LateUpdate(Runtime&) {}
    // Before the objects of the old scene are destroyed by a scene load.
    virtual void OnSceneUnloading(Runtime&) {}
    // After the end of the frame (destructions, a requested scene load), when what a front end
    // draws is settled.
    virtual void AfterFrame(Runtime&) {}
    // Whether this system has work for the next frame (input queued, a tween playing).
    virtual bool WantsNextFrame(const Runtime&) const { return false; }
    // Whether what it shows changed in the frame just run.
    virtual bool ChangedDrawing(const Runtime&) const { return false; }
    // When by the frame clock it next has work of its own (infinity: only when asked).
    virtual double NextWakeTime(const Runtime&) const { return std::numeric_limits<double>::infinity(); }
    // Whether it waits for work running off the frame loop (a worker's network requests) that
    // will hand a result to a frame: the frame clock cannot hurry it, real time must pass.
    virtual bool WaitsOffThread(const Runtime&) const { return false; }
};

}  // namespace Engine
