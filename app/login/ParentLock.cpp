/*
 * Holds the parent area's lock and sends guarded actions through it. While unlocked, Require runs
 * an action at once; while locked it keeps the action in waiting_ and calls askForPin. Unlock then
 * runs it, while Cancel, Lock or a scene unload drops it. There is one waiting slot, so a later
 * request replaces an earlier one. EarlyUpdate and NextWakeTime both count from lastInput_.
 */
#include "app/login/ParentLock.h"

#include <limits>
#include <utility>

#include "engine/core/Runtime.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace Larkspur::Login {

using Engine::Log;

ParentLock::ParentLock(Engine::Runtime& runtime) : runtime_(&runtime), lastInput_(runtime.time().time) {
    background_ = runtime.wentToBackground.SubscribeScoped([this] { WentToBackground(); });
}

ParentLock* ParentLock::Of(const Engine::Runtime& runtime) { return runtime.GetSystem<ParentLock>(); }

ParentLock* ParentLock::Current() {
    Engine::Runtime* rt = Engine::Runtime::Current();
    return rt ? Of(*rt) : nullptr;
}

void ParentLock::Lock(const std::string& why) {
    // Cleared before the early return, so going to the background drops a waiting action even when
    // the area is already locked.
    waiting_ = nullptr;
    if (locked_) return;
    locked_ = true;
    Log::Info("Parent area locked: " + why);
    OnLockChanged.Raise(true);
}

void ParentLock::Unlock() {
    // Restarts the idle count, so an old lastInput_ cannot lock the area again at the next
    // EarlyUpdate.
    lastInput_ = runtime_->time().time;
    // Emptied before listeners and the action run, so a request either of them makes is not
    // overwritten here. The action runs last, when a nested Require already finds the area
    // unlocked.
    auto action = std::exchange(waiting_, nullptr);
    if (locked_) {
        locked_ = false;
        Log::Info("Parent area unlocked");
        OnLockChanged.Raise(false);
    }
    if (action) action();
}

void ParentLock::Cancel() { waiting_ = nullptr; }

bool ParentLock::Require(std::function<void()> action) {
    if (!locked_) {
        if (action) action();
        return true;
    }
    if (!askForPin) {
        Log::Warning("A parent's control was used while locked, with no login panel to ask for the pin");
        return false;
    }
    // Stored before asking, so an askForPin that unlocked straight away would still find the
    // action.
    waiting_ = std::move(action);
    askForPin();
    return false;
}

namespace {
// A guarded control reads as locked while the parent area is: a screen reader's user hears that
// it asks for the PIN before it works.
class LockedNote : public Engine::Component, public Engine::IAccessibleDescriber {
public:
    void DescribeAccessible(Engine::AccessibleNode& node) const override {
        const ParentLock* lock = ParentLock::Of(runtime());
        if (lock && lock->locked() && !node.name.empty()) node.name += Engine::Tr(", locked: asks for the PIN");
    }
};
}  // namespace

void ParentLock::GuardButton(Engine::Button& button) {
    if (!button.object().GetComponent<LockedNote>()) button.object().AddComponent<LockedNote>();
    // Holds a Ref, not a bare pointer, and tests it later: the button may be gone by the time the
    // PIN is given.
    button.clickGuard = [ref = Engine::Ref<Engine::Button>(button)] {
        ParentLock* lock = ParentLock::Current();
        if (!lock || !lock->locked()) return true;
        lock->Require([ref] {
            if (ref) ref->Press();
        });
        return false;
    };
}

bool ParentLock::ChildrenGiveStars() { return Engine::Settings::GetInt(kChildrenGiveStarsKey, 0) == 1; }

void ParentLock::EarlyUpdate(Engine::Runtime& runtime) {
    const double now = runtime.time().time;
    // Runs before the event system takes its queue: input waiting now is a touch or a key.
    if (auto* events = Engine::EventSystem::Of(runtime); events && events->hasQueuedInput()) lastInput_ = now;
    // With the last input at 100 s on the frame clock, the first frame at 400 s or later locks.
    if (!locked_ && now - lastInput_ >= kIdleSeconds) Lock("no touch for 5 minutes");
}

void ParentLock::OnSceneUnloading(Engine::Runtime&) {
    // What waited belongs to the scene going away.
    waiting_ = nullptr;
    askForPin = nullptr;
}

double ParentLock::NextWakeTime(const Engine::Runtime&) const {
    // Once locked there is no idle limit left to wake for.
    return locked_ ? std::numeric_limits<double>::infinity() : lastInput_ + kIdleSeconds;
}

}  // namespace Larkspur::Login
