/*
 * Listens to the tooltip event shared by the info buttons, shows the text through InfoManager and
 * then hides the buttons. They come back only through EnableAllButtons, which nothing here calls
 * by itself.
 */
#include "app/info/ToolTipManager.h"

#include "app/info/InfoManager.h"
#include "app/info/ToolTipHandler.h"
#include "engine/core/Runtime.h"

namespace Larkspur::Info {

void ToolTipManager::OnCreate() {
    toolTipButtons.clear();
    // Collected once, at creation: an info button made later is not in the list and is neither
    // hidden nor shown again.
    for (auto* handler : runtime().FindObjectsOfType<ToolTipHandler>(true))
        toolTipButtons.emplace_back(handler->object());
}

void ToolTipManager::OnEnable() {
    toolTipInvoked_ = ToolTipHandler::OnToolTipInvoke.SubscribeScoped(
        [this](const std::string& text) { DisplayToolTip(text); });
}

void ToolTipManager::OnDisable() { toolTipInvoked_.Reset(); }

void ToolTipManager::DisplayToolTip(const std::string& _toolTipText) {
    InfoManager::Instance->DisplayInfo(_toolTipText, toolTipHeaderText);
    DisableAllButtons();
}

void ToolTipManager::DisableAllButtons() {
    for (auto& b : toolTipButtons)
        if (b) b->SetActive(false);
}

void ToolTipManager::EnableAllButtons() {
    for (auto& b : toolTipButtons)
        if (b) b->SetActive(true);
}

}  // namespace Larkspur::Info
