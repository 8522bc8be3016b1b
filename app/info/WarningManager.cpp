/*
 * Shows a warning in the shared information panel under its own header and plays a sound with it.
 */
#include "app/info/WarningManager.h"

#include <exception>

#include "app/audio/SoundManager.h"
#include "app/info/InfoManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/SingleInstance.h"
#include "engine/store/Log.h"

namespace Larkspur::Info {

using Engine::Log;

Engine::Ref<WarningManager> WarningManager::Instance;

void WarningManager::OnCreate() {
    if (!Engine::KeepFirstInstance(Instance, *this)) return;
}

void WarningManager::DisplayWarning(const std::string& _warningText) {
    Log::Warning("Displaying warning: " + _warningText);
    // The panel comes first, so the warning is already up if the sound throws; that exception is
    // logged and goes no further than this method.
    InfoManager::Instance->DisplayInfo(_warningText, warningHeaderText);
    try {
        Audio::SoundManager::Instance->PlayWarningClip();
    } catch (const std::exception& ex) {
        Log::Warning(std::string("Cannot play sound. Missing sound manager component in scene. Exception: \n") +
                     ex.what());
    }
}

}  // namespace Larkspur::Info
