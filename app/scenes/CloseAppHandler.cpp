/*
 * Answers the back key by trying the gentlest step first: close what lies on top, then let the
 * platform leave the app, then ask the question or go back to the main scene. A flag stops further
 * presses while the question is open. The question's buttons, wired elsewhere, call the two
 * methods at the end.
 */
#include "app/scenes/CloseAppHandler.h"

#include "app/audio/SoundManager.h"
#include "app/info/WarningManager.h"
#include "app/scenes/SceneHandler.h"
#include "app/widgets/CloseOnBack.h"
#include "engine/core/Runtime.h"
#include "engine/device/AppInfo.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"

namespace Larkspur::Scenes {

using Engine::Log;

std::function<bool()> CloseAppHandler::leaveApp;

void CloseAppHandler::OnUpdate() {
    // While this is set, the press is ignored before CloseTopmost is reached.
    if (backButtonPressed) return;
    if (!runtime().input().GetKeyDown(Engine::Key::Back)) return;
    // A pop-up, a screen opened over the chart (its past weeks, the print choices), the chart
    // itself are closed first, the one shown last first.
    if (Utility::CloseOnBack::CloseTopmost()) {
        runtime().input().ConsumeKeyDown(Engine::Key::Back);
        return;
    }
    // leaveApp is empty unless a front end sets it, and calling an empty std::function throws,
    // hence the test. A false result falls through to the question.
    if (SceneHandler::Instance->SceneIndex == 2 && leaveApp && leaveApp()) {
        Log::Info("Leaving the app the platform's way");
        runtime().input().ConsumeKeyDown(Engine::Key::Back);
        return;
    }
    backButtonPressed = true;
    if (SceneHandler::Instance->SceneIndex == 2) {
        Info::WarningManager::Instance->DisplayWarning(Engine::Tr("Are you sure you want to close the app?"));
        if (closeButton) closeButton->SetActive(true);
        return;  // further presses wait for ResetPressedState
    }
    auto& sound = Audio::SoundManager::Instance;
    if (sound && sound->canPlayBackClick) sound->PlayBackClip();
    SceneHandler::Instance->LoadScene(2, 0);
    backButtonPressed = false;
}

void CloseAppHandler::QuitApplication() {
    Invoke("Quit", 0.2, [this] {
        // Checked when the callback runs, not when the button was pressed.
        if (!Engine::AppInfo::IsPlaying()) {
            Log::Info("Application not playing");
            return;
        }
        Log::Info("Closing application");
        runtime().Quit();
    });
}

void CloseAppHandler::ResetPressedState() { backButtonPressed = false; }

}  // namespace Larkspur::Scenes
