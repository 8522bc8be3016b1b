/*
 * Keeps one undo offer at a time and shows it in a bar. Undo holds the text, the action and the
 * end time, and raises OnChanged whenever an offer comes or goes; UndoBar redraws on that event
 * and when an overlay starts or stops covering it. A press runs the action at once, or hands it to
 * the parent lock to run after the PIN.
 */
#include "app/info/UndoBar.h"

#include <algorithm>

#include "app/audio/SoundManager.h"
#include "app/login/ParentLock.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace Larkspur::Info {

Undo* Undo::Of(const Engine::Runtime& runtime) { return runtime.GetSystem<Undo>(); }

void Undo::Offer(std::string what, std::function<void()> takeBack) {
    Engine::Runtime* rt = Engine::Runtime::Current();
    // Without a current runtime or an Undo system the offer is dropped, so callers need not check
    // first.
    if (Undo* undo = rt ? Of(*rt) : nullptr) undo->Make(std::move(what), std::move(takeBack));
}

// A new offer replaces the one standing, whose action can then no longer be run.
void Undo::Make(std::string what, std::function<void()> takeBack) {
    what_ = std::move(what);
    takeBack_ = std::move(takeBack);
    endsAt_ = runtime_->time().time + kSeconds;
    // Tells offers apart even when their texts are equal, so the bar announces each one.
    ++serial_;
    OnChanged.Raise();
}

std::function<void()> Undo::Take() {
    std::function<void()> takeBack = std::move(takeBack_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    takeBack_ = nullptr;
    what_.clear();
    OnChanged.Raise();
    return takeBack;
}

void Undo::EarlyUpdate(Engine::Runtime& runtime) {
    if (!offered()) return;
    if (waitsForPin_) {
        // The login asks for the PIN for the undo: the offer stands while it asks, and goes on
        // with a moment left when it is cancelled.
        const auto* lock = Login::ParentLock::Of(runtime);
        if (lock && lock->hasWaitingAction()) {
            // Pushed forward on each update while the login asks; max keeps a longer remaining
            // time from being cut short.
            endsAt_ = std::max(endsAt_, runtime.time().time + kAfterPin);
            return;
        }
        waitsForPin_ = false;
    }
    if (runtime.time().time < endsAt_) return;
    takeBack_ = nullptr;
    what_.clear();
    OnChanged.Raise();
}

void Undo::TakeBackNow() {
    if (!offered()) return;
    // Taken out before it runs, so the offer is already cleared and a new offer made by the action
    // itself is not wiped afterwards.
    std::function<void()> takeBack = Take();
    Engine::Log::Info("Undo pressed");
    Engine::Runtime::Guard("the undo", takeBack);
}

void UndoBar::OnEnable() {
    if (Undo* undo = Undo::Of(runtime())) changed_ = undo->OnChanged.SubscribeScoped([this] { Show(); });
    // Picks up an offer made before the bar was enabled, for which no event will come.
    Show();
}

void UndoBar::OnDisable() { changed_.Reset(); }

void UndoBar::OnUpdate() {
    const auto* events = runtime().GetSystem<Engine::EventSystem>();
    const bool covered = events && events->TopmostOverlay();
    // Redraws only when the covering changes, not on each frame.
    if (covered == covered_) return;
    covered_ = covered;
    Show();
}

void UndoBar::Show() {
    const Undo* undo = Undo::Of(runtime());
    const bool on = undo && undo->offered() && !covered_;
    if (auto* b = bar.get()) b->SetActive(on);
    if (!on) return;
    if (auto* t = message.get()) t->text = undo->what();
    // Said once for each offer, as it comes up.
    if (announced_ != undo->serial()) Engine::AccessibilitySystem::Announce(runtime(), undo->what());
    // Remembered so that the same offer, reappearing after an overlay closes, is not announced
    // again.
    announced_ = undo->serial();
}

void UndoBar::Pressed() {
    Undo* undo = Undo::Of(runtime());
    if (!undo || !undo->offered()) return;
    if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayBackClip();
    auto* lock = Login::ParentLock::Of(runtime());
    if (!lock || !lock->locked()) {
        undo->TakeBackNow();
        return;
    }
    // Taken back once the PIN is given (if the offer still stands); a cancelled login leaves it.
    undo->WaitForPin();
    // Captures the runtime and not the bar, so the action does not depend on this component still
    // existing when the PIN is given.
    lock->Require([rt = &runtime()] {
        if (Undo* u = Undo::Of(*rt)) u->TakeBackNow();
    });
}

}  // namespace Larkspur::Info
