/*
 * Keeps a padlock button in step with the parent's lock. A press only asks the lock to change; the
 * icon and word follow when OnLockChanged calls Show.
 */
#include "app/login/LockButton.h"

#include "app/audio/SoundManager.h"
#include "app/login/ParentLock.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Larkspur::Login {

void LockButton::OnEnable() {
    if (ParentLock* lock = ParentLock::Of(runtime()))
        changed_ = lock->OnLockChanged.SubscribeScoped([this](bool) { Show(); });
    if (auto* b = button.get()) click_ = b->onClick.SubscribeScoped([this] { Pressed(); });
    // Catches up with lock changes missed while the button was disabled and unsubscribed.
    Show();
}

void LockButton::OnDisable() {
    changed_.Reset();
    click_.Reset();
}

void LockButton::Show() {
    ParentLock* lock = ParentLock::Of(runtime());
    // With no lock to ask, the button shows the closed padlock, and Pressed does nothing.
    const bool locked = !lock || lock->locked();
    if (auto* t = icon.get()) t->text = locked ? kLockedIcon : kUnlockedIcon;
    if (auto* t = label.get()) t->text = locked ? lockedText : unlockedText;
}

void LockButton::Pressed() {
    ParentLock* lock = ParentLock::Of(runtime());
    if (!lock) return;
    if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayNormalClip();
    if (lock->locked()) lock->Require(nullptr);
    else lock->Lock("the lock button");
}

}  // namespace Larkspur::Login
