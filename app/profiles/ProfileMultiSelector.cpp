/*
 * Keeps the list of ticked chart ids by listening to the event that all items share. SelectAll
 * does not write to the list itself: it ticks the items or passes the job to the populator, and
 * the ids of ticked items come in through OnSelectedProfile like those of single ticks. The
 * subscription lasts from OnEnable to OnDisable.
 */
#include "app/profiles/ProfileMultiSelector.h"

#include <algorithm>

#include "app/profiles/EditProfilePopulator.h"
#include "engine/core/Object.h"
#include "engine/store/Log.h"

namespace Larkspur::Profiles {

using Engine::Log;

void ProfileMultiSelector::OnEnable() {
    if (selected_) return;
    selected_ = SelectProfileInvoker::OnSelectedProfileEvent.SubscribeScoped(
        [this](bool selected, const std::string& id) { OnSelectedProfile(selected, id); });
}

void ProfileMultiSelector::OnDisable() { selected_.Reset(); }

void ProfileMultiSelector::OnStart() { CollectInvokers(); }

void ProfileMultiSelector::CollectInvokers() {
    profileInvokers.clear();
    for (SelectProfileInvoker* invoker : object().GetComponentsInChildren<SelectProfileInvoker>(false))
        profileInvokers.emplace_back(invoker);
}

void ProfileMultiSelector::SelectAll() {
    // Items built since the start are listed too.
    CollectInvokers();
    // The populator's list while it is shown (it holds no charts otherwise).
    if (auto* list = populator.get(); list && list->ItemCount() > 0) {
        list->TickAll();
        return;
    }
    // Each tick can raise an event while the loop runs, so it walks a copy that a fresh
    // CollectInvokers cannot disturb.
    const auto invokers = profileInvokers;
    for (const auto& invoker : invokers)
        if (auto* item = invoker.get()) item->SelectThis();
}

// Order is kept: ticking "3", "1", "2" and unticking "1" leaves "3", "2", and ticking "1" again
// puts it last. A repeated tick or an untick of an unlisted id is logged and changes nothing.
void ProfileMultiSelector::OnSelectedProfile(bool selected, const std::string& profileId) {
    auto it = std::find(selectedProfileIDs.begin(), selectedProfileIDs.end(), profileId);
    if (selected) {
        if (it != selectedProfileIDs.end()) {
            Log::Warning("Cannot add profile ID: " + Engine::Printable(profileId) + " as it is already in the list");
            return;
        }
        selectedProfileIDs.push_back(profileId);
    } else {
        if (it == selectedProfileIDs.end()) {
            Log::Warning("Cannot remove profile ID: " + Engine::Printable(profileId) + " as it is not in the list");
            return;
        }
        selectedProfileIDs.erase(it);
    }
}

}  // namespace Larkspur::Profiles
