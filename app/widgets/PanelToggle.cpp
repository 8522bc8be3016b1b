/*
 * Runs TogglePanel on each click of the button on its own object, subscribed from OnEnable until
 * OnDisable. A click either flips toPanel or makes it the shared currentPanel, then sets
 * hidePanels and plays a sound.
 */
#include "app/widgets/PanelToggle.h"

#include "app/audio/SoundManager.h"
#include "app/widgets/PanelOpenCloseAnim.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace Larkspur::Utility {

using Audio::SoundManager;

Engine::Ref<Engine::Object> PanelToggle::currentPanel;

void PanelToggle::OnCreate() {
    button = GetComponent<Engine::Button>();
    if (auto* panel = toPanel.get()) anim = panel->GetComponent<PanelOpenCloseAnim>();
}

void PanelToggle::OnEnable() {
    click_ = button->onClick.SubscribeScoped([this] { TogglePanel(); });
}

void PanelToggle::OnDisable() { click_.Reset(); }

void PanelToggle::TogglePanel() {
    // Read before anything changes: hidePanels and the sound below follow the state the panel had
    // at the click.
    isActive = toPanel->activeSelf();
    if (basicToggle) {
        if (!anim || !isActive) SwitchState();
        else anim->PanelFadeOut();
        for (auto& panel : hidePanels) panel->SetActive(isActive);
        if (isActive) SoundManager::Instance->PlayBackClip();
        else SoundManager::Instance->PlayNormalClip();
        return;
    }
    // Hiding comes before showing, so a click for the panel that is already current still leaves
    // it active.
    if (auto* previous = currentPanel.get()) previous->SetActive(false);
    toPanel->SetActive(true);
    currentPanel = toPanel;
    SoundManager::Instance->PlayNormalClip();
    for (auto& panel : hidePanels) panel->SetActive(false);
}

void PanelToggle::SwitchState() { toPanel->SetActive(!toPanel->activeSelf()); }

}  // namespace Larkspur::Utility
