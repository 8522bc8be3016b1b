#include "app/info/InfoManager.h"

#include "app/widgets/PanelOpenCloseAnim.h"
#include "engine/core/Runtime.h"
#include "engine/core/SingleInstance.h"
#include "engine/store/Log.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"

namespace Larkspur::Info {

using Engine::Log;

Engine::Ref<InfoManager> InfoManager::Instance;

void InfoManager::OnCreate() {
    if (!Engine::KeepFirstInstance(Instance, *this)) return;
    if (!infoPanel) infoPanel = runtime().FindWithTag("InfoPanel");
}

void InfoManager::DisplayInfo(const std::string& _infoText, const std::string& _headerText) {
    // Shown while the panel is still fading out from the last message: the pending close is
    // called off and the panel comes back, or the new message would vanish with the old one.
    if (auto* anim = infoPanel->GetComponent<PanelOpenCloseAnim>();
        anim && infoPanel->activeSelf() && anim->IsClosing())
        anim->PanelFadeIn();
    infoPanel->SetActive(true);
    infoHeader->text = _headerText;
    infoContent->text = _infoText;
    if (infoVerticalScrollbar) {
        infoVerticalScrollbar->SetValue(1);
    } else {
        Log::Warning("Assign the Info panel vertical scrollbar");
    }
}

void InfoManager::HideInfoPanel() {
    if (auto* anim = infoPanel->GetComponent<PanelOpenCloseAnim>()) {
        anim->PanelFadeOut();
    } else {
        infoPanel->SetActive(false);
    }
    infoContent->text.clear();
}

}  // namespace Larkspur::Info
