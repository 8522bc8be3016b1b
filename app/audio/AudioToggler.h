#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class AudioMixerGroup;
class Toggle;
}  // namespace Engine

namespace Larkspur::Audio {

// The sound switch of the settings menu: mutes (-80 dB) or unmutes (0 dB) one mixer group and
// remembers the level in the settings store under the group's volume name, which is also the
// name of the mixer's exposed parameter: "MasterVol" for the group named "Master", the group's
// own name for any other.
class AudioToggler : public Engine::Component {
public:
    // Found on the own object when created.
    Engine::Ref<Engine::Toggle> toggle;
    // Set in the scene.
    std::shared_ptr<Engine::AudioMixerGroup> mixerGroup;

    std::string VolumeName() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // The toggle shows on exactly when the stored level is 0 (absent counting as 0).
    void SetToggleState();
    void ToggleAudio();

private:
    Engine::Subscription change_;
};

}  // namespace Larkspur::Audio
