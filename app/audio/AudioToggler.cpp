/*
 * Links a settings toggle to the level of one mixer group. The stored level sets the toggle on
 * creation; after that each change by the user runs ToggleAudio, which applies the new level to
 * the mixer and saves it. The subscription lasts only while the component is enabled.
 */
#include "app/audio/AudioToggler.h"

#include <exception>

#include "app/vibration/VibrationHandler.h"
#include "engine/core/Object.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioMixerGroup.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"
#include "engine/ui/Toggle.h"

namespace Larkspur::Audio {

using Engine::Log;
using Engine::Settings;
using Vibration::VibrationHandler;

namespace {
constexpr float kOn = 0;
constexpr float kOff = -80;
}  // namespace

std::string AudioToggler::VolumeName() const {
    if (!mixerGroup) return {};
    return mixerGroup->name == "Master" ? "MasterVol" : mixerGroup->name;
}

void AudioToggler::OnCreate() {
    toggle = GetComponent<Engine::Toggle>();
    SetToggleState();
}

void AudioToggler::OnEnable() {
    change_ = toggle->onValueChanged.SubscribeScoped([this](bool) { ToggleAudio(); });
}

void AudioToggler::OnDisable() { change_.Reset(); }

void AudioToggler::SetToggleState() {
    if (!mixerGroup) {
        Log::Warning("Audio Toggler on {0} has no mixer group", object().name);
        return;
    }
    const float level = Settings::GetFloat(VolumeName(), 0);
    // The exact comparison holds because ToggleAudio stores either 0 or -80; any other level, such
    // as -20, would show as off. Not notifying keeps a mere refresh from running ToggleAudio.
    toggle->SetIsOnWithoutNotify(level == kOn);
}

void AudioToggler::ToggleAudio() {
    // Without a group there is no volume name to store the level under.
    if (!mixerGroup) {
        Log::Warning("Audio Toggler on {0} has no mixer group", object().name);
        return;
    }
    try {
        // Vibration is an extra: its exceptions are logged here so that the level below is still
        // applied and saved.
        if (VibrationHandler::Instance->canVibrate) VibrationHandler::Instance->VibrateLong();
    } catch (const Engine::MissingReferenceError& ex) {
        Log::Warning(std::string("Audio Toggler vibration null reference exception occured: ") + ex.what());
    } catch (const std::exception& ex) {
        Log::Warning(std::string("Audio Toggler vibration exception occured: ") + ex.what());
    }

    const std::string name = VolumeName();
    const float level = toggle->isOn() ? kOn : kOff;
    if (auto mixer = mixerGroup ? mixerGroup->audioMixer() : nullptr) mixer->SetFloat(name, level);
    Settings::SetFloat(name, level);
    Settings::Save();
}

}  // namespace Larkspur::Audio
