/*
 * Sets the app environment, the stored volumes and the frame rate when the component is created.
 * The static Instance decides which component does this.
 */
#include "app/manage/GameManager.h"

#include "engine/core/Runtime.h"
#include "engine/core/SingleInstance.h"
#include "engine/device/AppInfo.h"
#include "engine/media/AudioMixer.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"

namespace Larkspur::Manage {

using Engine::Log;
using Engine::Settings;

Engine::Ref<GameManager> GameManager::Instance;
AppEnvironment GameManager::AppEnv = AppEnvironment::Release;

void GameManager::OnCreate() {
    // When this instance is not the one kept, nothing below runs and the values already set stay.
    if (!Engine::KeepFirstInstance(Instance, *this)) return;
    if (Engine::AppInfo::IsEditor()) {
        Log::Info("Running in Editor");
        AppEnv = AppEnvironment::Editor;
    } else {
        Log::Info("Running in Release");
        AppEnv = AppEnvironment::Release;
    }
    LoadStoredVolumes();
    runtime().targetFrameRate = 60;
}

void GameManager::LoadStoredVolumes() {
    // With nothing stored the volume is 0 dB, which leaves the level unchanged. The field is
    // filled even without a mixer.
    masterVol = Settings::GetFloat("MasterVol", 0);
    if (mixer) mixer->SetFloat("MasterVol", masterVol);
    Log::Info("Master Vol: {0}", masterVol);
    musicVol = Settings::GetFloat("MusicVol", 0);
    if (mixer) mixer->SetFloat("MusicVol", musicVol);
    Log::Info("Music Vol: {0}", musicVol);
    Settings::Save();
}

}  // namespace Larkspur::Manage
