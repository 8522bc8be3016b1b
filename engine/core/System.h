#pragma once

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
};

}  // namespace Engine
