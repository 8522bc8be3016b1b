#pragma once
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace Engine {
class Button;
class Runtime;
}  // namespace Engine

namespace Larkspur::Login {

// Who holds the phone: locked (a child: the chart list, a chart and its stars, the past weeks,
// the celebration) or unlocked by the parent's PIN (everything else). The app starts locked,
// locks again after kIdleSeconds without a touch or a key, when it goes to the background, and
// when the parent taps the lock button. The state belongs to the running app, not to a scene:
// going from one screen to another keeps it.
//
// A parent's control asks through Require: while unlocked its action runs at once; while
// locked the login panel comes up over the screen, and the action runs once the right PIN is
// given (closing the panel drops it).
class ParentLock : public Engine::System {
public:
    static constexpr double kIdleSeconds = 5 * 60;
    // The settings-store key of "Children give their own stars" (int, 1 on; absent: off).
    static constexpr const char* kChildrenGiveStarsKey = "children_give_stars";

    explicit ParentLock(Engine::Runtime& runtime);
    static ParentLock* Of(const Engine::Runtime& runtime);
    static ParentLock* Current();

    bool locked() const { return locked_; }
    // Raised with the new state whenever it changes.
    Engine::Event<bool> OnLockChanged;

    void Lock(const std::string& why);
    // The right PIN was given: unlocks and runs the action that asked for it, if any.
    void Unlock();
    // The login panel was closed without the PIN: the waiting action is dropped.
    void Cancel();
    // The app went to the background (another app came up, the window was minimised).
    void WentToBackground() { Lock("the app went to the background"); }

    // Runs action now while unlocked (true); otherwise asks for the PIN and keeps it for then (false).
    bool Require(std::function<void()> action);
    bool hasWaitingAction() const { return static_cast<bool>(waiting_); }

    // The scene's login panel: how a PIN is asked for. Set by the panel while it lives.
    std::function<void()> askForPin;

    // Makes a button a parent's control: while locked, a click asks for the PIN first and the
    // click goes on once it is given.
    static void GuardButton(Engine::Button& button);
    // Whether a locked child may give her own stars (taking one back stays the parent's).
    static bool ChildrenGiveStars();

    void EarlyUpdate(Engine::Runtime& runtime) override;
    void OnSceneUnloading(Engine::Runtime& runtime) override;
    double NextWakeTime(const Engine::Runtime& runtime) const override;

private:
    Engine::Runtime* runtime_;
    bool locked_ = true;
    double lastInput_ = 0;  // on the frame clock
    std::function<void()> waiting_;
    Engine::Subscription background_;
};

}  // namespace Larkspur::Login
