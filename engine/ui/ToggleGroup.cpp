/*
 * Holds references to registered toggles and keeps at most one on by calling back into their
 * setters. A toggle that turns on calls NotifyToggleOn, which switches the others off with
 * allowSwitchOff raised for the moment, since Toggle's setter would otherwise consult it and could
 * refuse. Start-up repairs the state once.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace Engine {

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    // Registering twice is harmless: a toggle is listed once, in order of first registration.
    for (const auto& t : toggles_)
        if (t.get() == &toggle) return;
    toggles_.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    // References whose toggle is gone are dropped in the same pass.
    std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t.get() == &toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    for (Toggle* t : ActiveToggles()) {
        if (t == &toggle) continue;
        // Switched off directly: the group rule must not keep them on.
        const bool keep = allowSwitchOff;
        allowSwitchOff = true;
        if (notify) t->SetIsOn(false);
        else t->SetIsOnWithoutNotify(false);
        allowSwitchOff = keep;
    }
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const auto& ref : toggles_)
        if (Toggle* t = ref.get(); t && t->isOn()) out.push_back(t);
    return out;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    auto on = ActiveToggles();
    return on.empty() ? nullptr : on.front();
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool keep = allowSwitchOff;
    allowSwitchOff = true;
    for (Toggle* t : ActiveToggles()) {
        if (notify) t->SetIsOn(false);
        else t->SetIsOnWithoutNotify(false);
    }
    allowSwitchOff = keep;
}

void ToggleGroup::EnsureValidState() {
    std::erase_if(toggles_, [](const Ref<Toggle>& t) { return !t; });
    // The first toggle is the earliest registered one still alive, and its listeners are notified.
    if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty()) toggles_.front()->SetIsOn(true);
    auto on = ActiveToggles();
    // Several may have been on before they joined. With B and C on in that order, B stays and C
    // goes off.
    if (on.size() > 1) NotifyToggleOn(*on.front());
}

}  // namespace Engine
