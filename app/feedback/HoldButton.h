#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/EventHandlers.h"

namespace Engine {
class Image;
class Object;
}  // namespace Engine

namespace Larkspur {

// A long press: while the element is held it buzzes once, rocks a little about its centre and
// counts; once held for requiredHoldTime it fires OnLongPress, buzzes again and gives the
// warning click. Released sooner, it returns to rest and leaves no trace.
//
// The keyboard holds it the same way: with the focus on it, Enter or Space held down for
// requiredHoldTime (a key let go sooner, or the focus moved, ends the press as a finger lifted
// would). A screen reader, which can only activate, activates it twice: the first activation
// says how it is confirmed (and shows the tap hint), a second one within confirmSeconds acts.
class HoldButton : public Engine::Component,
                   public Engine::IPointerDownHandler,
                   public Engine::IPointerUpHandler,
                   public Engine::ISubmitHandler,
                   public Engine::IAccessibleActivator,
                   public Engine::IAccessibleDescriber {
public:
    Engine::AccessibleRole AccessibleRoleOf() const override { return Engine::AccessibleRole::Button; }
    void DescribeAccessible(Engine::AccessibleNode& node) const override {
        node.actions = Engine::kActionHold;
        node.holdTime = requiredHoldTime;
    }

    // Set in the scene.
    float requiredHoldTime = 1;
    float wiggleSpeed = 20;
    // False silences this button's vibrations.
    bool canVibrateOverride = true;
    // One vibration per press.
    bool canVibrate = true;
    bool pointerDown = false;
    float pointerDownTimer = 0;
    // Bound in the scene: the action of the long press.
    Engine::Event<> OnLongPress;
    // Optional, set in the scene: a filled image that shows how much of the hold is done (shown
    // only while held), and a hint shown for tapHintSeconds when a press ends too soon.
    Engine::Ref<Engine::Image> holdFill;
    Engine::Ref<Engine::Object> tapHint;
    float tapHintSeconds = 2;
    // A hold confirms what takes something away (a task off a chart, the charts, all data): a
    // parent's action. While the app is locked the long press asks for the PIN first and fires
    // once it is given.
    bool needsParent = true;

    // How long a screen reader's first activation waits for the second, in seconds.
    float confirmSeconds = 8;

    // How much of the hold is done, 0 to 1.
    float progress() const;
    // Whether the press is a key's (Enter or Space held with the focus here).
    bool heldByKey() const { return heldByKey_; }

    void OnPointerDown(const Engine::PointerEventData& data) override;
    void OnPointerUp(const Engine::PointerEventData& data) override;
    // Enter or Space pressed with the focus on it: the press lasts while the key is held.
    void OnSubmit() override;
    void OnAccessibleActivate() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    void LongPress();
    void BuzzOnce();
    void Reset();
    void ShowFill();
    void ShowTapHint();
    void Release();
    bool KeyStillHeld() const;
    std::uint64_t hintShown_ = 0;  // the latest hint; an older one's timer leaves it alone
    bool heldByKey_ = false;
    double confirmUntil_ = -1;  // a screen reader's first activation waits until then
};

}  // namespace Larkspur
