#include "app/tasks/ShowPremiumTasks.h"

#include "engine/core/Object.h"

namespace Larkspur {

Engine::Event<> ShowPremiumTasks::OnShowPremiumTasks;

void ShowPremiumTasks::OnCreate() { button = GetComponent<Engine::Button>(); }

void ShowPremiumTasks::OnEnable() {
    if (auto* b = button.get(); b && !clickHandle_) clickHandle_ = b->onClick.Subscribe([this] { InvokeShowPremiumTasks(); }, this);
}

void ShowPremiumTasks::OnDisable() {
    if (auto* b = button.get(); b && clickHandle_) b->onClick.Unsubscribe(*clickHandle_);
    clickHandle_.reset();
}

void ShowPremiumTasks::InvokeShowPremiumTasks() {
    if (OnShowPremiumTasks.Count() > 0) OnShowPremiumTasks.Raise();
}

}  // namespace Larkspur
