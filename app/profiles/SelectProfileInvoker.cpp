/*
 * Passes a tick box's state on, with its chart id, to whoever listens to the static event.
 * SelectThis just sets the box; the report comes back through SelectStateChange and ends in
 * Report.
 */
#include "app/profiles/SelectProfileInvoker.h"

#include "app/profiles/ProfileId.h"
#include "engine/core/Object.h"
#include "engine/store/Log.h"

namespace Larkspur::Profiles {

Engine::Event<bool, std::string> SelectProfileInvoker::OnSelectedProfileEvent;

void SelectProfileInvoker::OnCreate() { toggle = object().GetComponentInChildren<Engine::Toggle>(true); }

// Without a ProfileId on the object the id stays as it was.
void SelectProfileInvoker::OnStart() {
    if (auto* id = GetComponent<ProfileId>()) profileId = id->GetProfileId();
}

void SelectProfileInvoker::SelectThis() {
    if (auto* box = toggle.get()) box->SetIsOn(true);
}

void SelectProfileInvoker::SelectStateChange() {
    // An item ticked in the frame it was built has not started yet.
    if (profileId.empty()) OnStart();
    // With no toggle found, this reports the item as unticked.
    Report(toggle && toggle->isOn(), profileId);
}

void SelectProfileInvoker::Report(bool ticked, const std::string& profileId) {
    Engine::Log::Info(std::string("Invoking OnSelectedProfileEvent: ") + (ticked ? "Selected" : "Deselected") +
                      Engine::Printable(profileId));
    OnSelectedProfileEvent.Raise(ticked, profileId);
}

}  // namespace Larkspur::Profiles
