#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace Engine {

class Object;
class Runtime;

using RoutineId = std::uint64_t;

// Base of every component. The engine calls the steps: OnCreate once (when its object is first
// active), OnEnable on each activation, OnStart once at the start of the frame after its first
// activation, OnUpdate every frame while active and enabled, OnDisable on each deactivation,
// OnDestroy once, OnQuit when the app quits.
class Component : public Trackable {
public:
    Component() = default;
    ~Component() override = default;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    // The base step does nothing; reaching it tells the frame loop that the class has no step of
    // its own, and the loop passes the component over from then on. (Overrides do not call it.)
    virtual void OnUpdate() { hasOwnUpdate_ = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnQuit() {}

    Object& object() const { return *object_; }
    Runtime& runtime() const;

    bool enabled() const { return enabledSelf_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool isCreated() const { return created_; }
    bool isStarted() const { return started_; }
    std::uint64_t creationIndex() const { return creationIndex_; }
    // The component's class name, for messages.
    std::string typeName() const;

    template <typename T>
    T* GetComponent() const;

    // A delayed call: runs once the frame clock has passed now + delay, even while the object is
    // inactive; dropped when this component is destroyed. A name lets it be cancelled.
    void Invoke(const std::string& name, double delay, std::function<void()> call);
    void Invoke(double delay, std::function<void()> call) { Invoke({}, delay, std::move(call)); }
    void CancelInvoke();
    void CancelInvoke(const std::string& name);
    bool IsInvoking(const std::string& name) const;

    // Runs the routine at once up to its first wait. A routine stops when this component's
    // object is deactivated or the component destroyed. Refused (with a warning) when the
    // object is inactive.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

private:
    friend class Object;
    friend class Runtime;
    Object* object_ = nullptr;
    std::uint64_t creationIndex_ = 0;
    bool enabledSelf_ = true;
    bool created_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not run since
    bool hasOwnUpdate_ = true;
    bool started_ = false;
    bool destroyQueued_ = false;
    bool destroyCalled_ = false;
};

}  // namespace Engine
