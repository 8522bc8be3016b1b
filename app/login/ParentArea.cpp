/*
 * Sends the app to the chart list when it locks, through a check at the start and a subscription
 * afterwards.
 */
#include "app/login/ParentArea.h"

#include "app/login/ParentLock.h"
#include "app/scenes/SceneHandler.h"
#include "app/widgets/ModalPanel.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"

namespace Larkspur::Login {

void ParentArea::OnEnable() {
    if (ParentLock* lock = ParentLock::Of(runtime()))
        changed_ = lock->OnLockChanged.SubscribeScoped([this](bool locked) {
            if (locked) Locked();
        });
}

void ParentArea::OnDisable() { changed_.Reset(); }

void ParentArea::OnStart() {
    ParentLock* lock = ParentLock::Of(runtime());
    // OnLockChanged reports changes only, so a scene that starts already locked needs this check.
    if (parentsScene && lock && lock->locked()) GoToCharts();
}

void ParentArea::Locked() {
    if (parentsScene || Utility::ModalPanel::AnyOpen()) GoToCharts();
}

void ParentArea::GoToCharts() {
    // The flag is never cleared, so one component asks for the load once, however many lock events
    // arrive before the scene goes.
    if (leaving_) return;
    leaving_ = true;
    Engine::Log::Info("Locked: back to the chart list");
    if (auto* scenes = Scenes::SceneHandler::Instance.get()) scenes->LoadScene(chartListScene, 0);
    else runtime().LoadScene(chartListScene);
}

}  // namespace Larkspur::Login
