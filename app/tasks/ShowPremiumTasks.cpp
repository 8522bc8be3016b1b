/*
 * Passes a button's click on to a static event while the component is enabled: OnCreate finds the
 * button, OnEnable subscribes to it and OnDisable drops the subscription.
 */
#include "app/tasks/ShowPremiumTasks.h"

#include "engine/core/Object.h"

namespace Larkspur {

Engine::Event<> ShowPremiumTasks::OnShowPremiumTasks;

void ShowPremiumTasks::OnCreate() { button = GetComponent<Engine::Button>(); }

void ShowPremiumTasks::OnEnable() {
    if (auto* b = button.get(); b && !click_) click_ = b->onClick.SubscribeScoped([this] { InvokeShowPremiumTasks(); });
}

void ShowPremiumTasks::OnDisable() { click_.Reset(); }

void ShowPremiumTasks::InvokeShowPremiumTasks() {
    if (OnShowPremiumTasks.Count() > 0) OnShowPremiumTasks.Raise();
}

}  // namespace Larkspur
