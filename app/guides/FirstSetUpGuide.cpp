#include "app/guides/FirstSetUpGuide.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SingleInstance.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"

namespace Larkspur::Guides {

using Engine::Log;

Engine::Ref<FirstSetUpGuide> FirstSetUpGuide::instance_;
const Engine::Ref<FirstSetUpGuide>& FirstSetUpGuide::Instance = FirstSetUpGuide::instance_;

void FirstSetUpGuide::OnCreate() {
    if (!Engine::KeepFirstInstance(instance_, *this)) return;
}

void FirstSetUpGuide::OnStart() {
    if (guidePanelGO) guidePanelGO->SetActive(false);
    hasGuideRan = Engine::Settings::GetInt("hasGuideRan", 0) != 0;
    if (!hasGuideRan) RunSetUpGuide();
}

void FirstSetUpGuide::RunSetUpGuide() {
    Log::Info("Running first time set up guide");
    if (guidePanelGO) guidePanelGO->SetActive(true);
    hasGuideRan = true;
    Engine::Settings::SetInt("hasGuideRan", 1);
    // Written at once: a phone kills apps rather than quitting them, and the guide must not
    // come back after that.
    Engine::Settings::Save();
}

}  // namespace Larkspur::Guides
