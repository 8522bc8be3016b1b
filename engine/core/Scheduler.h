#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace Engine {

class Component;

// Delayed calls and routines, owned by the runtime. Both belong to a component: a delayed call
// is dropped when its component is destroyed; a routine stops when its component is destroyed
// or its object deactivated.
class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();

    void Invoke(Component& owner, const std::string& name, double delay, std::function<void()> call);
    void CancelInvoke(const Component& owner);
    void CancelInvoke(const Component& owner, const std::string& name);
    bool IsInvoking(const Component& owner, const std::string& name) const;

    std::uint64_t StartRoutine(Component& owner, Routine routine);
    void StopRoutine(std::uint64_t id);
    void StopRoutines(const Component& owner);
    int RoutineCount() const;

    // One pass of each, run by the frame loop.
    void RunDueCalls();
    void ResumeRoutines();
    // Whether a routine waits for the next frame or polls a condition every frame.
    bool WantsNextFrame() const;
    // The clock time of the earliest delayed call or timed routine wait; infinity for none.
    double NextDueTime() const;
    // Drops everything of components that are gone.
    void Prune();

private:
    struct Call {
        const Component* owner;
        std::shared_ptr<LifeToken> life;
        std::string name;
        double due;
        std::uint64_t frameScheduled;
        std::uint64_t seq;
        std::function<void()> call;
        bool cancelled = false;
    };
    struct Entry {
        std::uint64_t id;
        const Component* owner;
        std::shared_ptr<LifeToken> life;
        Routine root;
        std::unique_ptr<RoutineChain> chain;
        double resumeAt = 0;
        std::uint64_t resumeFrame = 0;
        bool stopped = false;
    };
    void Step(Entry& e);
    void Arm(Entry& e);

    const Time& time_;
    std::vector<Call> calls_;
    std::vector<std::unique_ptr<Entry>> routines_;
    std::uint64_t nextSeq_ = 0;
    std::uint64_t nextRoutine_ = 0;
};

}  // namespace Engine
