/*
 * Keeps a switch's state, its group membership and its graphic in step. Clicks, submits and the
 * public setters all funnel into Set, which applies the group's rule, stores the value, has the
 * group turn the others off, then updates the graphic and raises the event. Enabling registers
 * with the group; disabling and destruction unregister.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace Engine {

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(*this);
    group_ = group;
    if (group && isActiveAndEnabled()) {
        group->RegisterToggle(*this);
        if (isOn_) group->NotifyToggleOn(*this);
    }
}

void Toggle::Set(bool value, bool notify) {
    if (isOn_ == value) return;
    ToggleGroup* g = group_.get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        if (!value && !g->allowSwitchOff) {
            // The group keeps one toggle on: the last one on cannot be switched off.
            bool otherOn = false;
            // The list can include this toggle, hence the comparison. With A and B on, A may go
            // off; with only A on, the call returns before any change or event.
            for (Toggle* t : g->ActiveToggles()) otherOn = otherOn || t != this;
            if (!otherOn) return;
        }
        // Stored before the group is told, so listeners of the toggles it turns off already see
        // this one on.
        isOn_ = value;
        if (value) g->NotifyToggleOn(*this, notify);
    } else {
        isOn_ = value;
    }
    UpdateGraphic();
    if (notify) onValueChanged.Raise(isOn_);
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnSubmit() {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnCreate() {
    Selectable::OnCreate();
    UpdateGraphic();
}

void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.get()) g->RegisterToggle(*this);
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(*this);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(*this);
}

}  // namespace Engine
