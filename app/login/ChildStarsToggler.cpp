/*
 * Ties a toggle to the stored choice whether children give their own stars. The stored value sets
 * the toggle at creation; after that, each change made while the component is enabled goes through
 * Changed into the settings.
 */
#include "app/login/ChildStarsToggler.h"

#include "app/audio/SoundManager.h"
#include "app/login/ParentLock.h"
#include "engine/core/Object.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"
#include "engine/ui/Toggle.h"

namespace Larkspur::Login {

using Engine::Settings;

void ChildStarsToggler::OnCreate() {
    toggle = GetComponent<Engine::Toggle>();
    // Set without notifying, since showing the stored choice is not a change.
    if (auto* t = toggle.get()) t->SetIsOnWithoutNotify(ParentLock::ChildrenGiveStars());
}

void ChildStarsToggler::OnEnable() {
    if (auto* t = toggle.get()) change_ = t->onValueChanged.SubscribeScoped([this](bool on) { Changed(on); });
}

void ChildStarsToggler::OnDisable() { change_.Reset(); }

void ChildStarsToggler::Changed(bool on) {
    if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayConfirmClip();
    Engine::Log::Info(std::string("Children give their own stars: ") + Engine::BoolText(on));
    Settings::SetInt(ParentLock::kChildrenGiveStarsKey, on ? 1 : 0);
    Settings::Save();
}

}  // namespace Larkspur::Login
