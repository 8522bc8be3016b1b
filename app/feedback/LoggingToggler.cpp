/*
 * Ties the settings toggle to the stored "can_log" value. OnCreate shows the stored state, and
 * between OnEnable and OnDisable each change goes through ToggleLogging, which gives feedback,
 * saves the value and raises OnToggleLog.
 */
#include "app/feedback/LoggingToggler.h"

#include <exception>

#include "app/audio/SoundManager.h"
#include "app/logging/LoggingManager.h"
#include "app/vibration/VibrationHandler.h"
#include "engine/core/Object.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"
#include "engine/ui/Toggle.h"

namespace Larkspur {

using Engine::Log;
using Engine::Settings;

void LoggingToggler::OnCreate() {
    loggingToggle = GetComponent<Engine::Toggle>();
    canLogToggleState = Settings::GetInt("can_log", 0) == 1;
    // Set without notifying, since showing the stored state is not a change to react to.
    if (auto* t = loggingToggle.get()) t->SetIsOnWithoutNotify(canLogToggleState);
}

void LoggingToggler::OnEnable() {
    if (auto* t = loggingToggle.get())
        change_ = t->onValueChanged.SubscribeScoped([this](bool on) { ToggleLogging(on); });
}

void LoggingToggler::OnDisable() { change_.Reset(); }

void LoggingToggler::ToggleLogging(bool isLogOn) {
    // An exception from the vibration or sound is only logged, so the setting is still saved.
    try {
        if (Vibration::VibrationHandler::Instance->canVibrate) Vibration::VibrationHandler::Instance->VibrateLong();
        Audio::SoundManager::Instance->PlayConfirmClip();
    } catch (const std::exception& ex) {
        Log::Warning(std::string("log Toggler vibration or sound exception occured: ") + ex.what());
    }

    Log::Info(std::string("log Toggling: ") + Engine::BoolText(isLogOn));
    // Stored before the event is raised, so a listener that reads "can_log" finds the new value.
    Settings::SetInt("can_log", isLogOn ? 1 : 0);
    Settings::Save();
    Logging::LoggingManager::OnToggleLog.Raise();
}

}  // namespace Larkspur
