#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class AudioMixer;
}

namespace Larkspur::Manage {

enum class AppEnvironment { Release = 0, Development = 1, Editor = 2 };

// Per-scene set-up of the app environment, the frame rate and the two stored volumes.
class GameManager : public Engine::Component {
public:
    std::shared_ptr<Engine::AudioMixer> mixer;  // exposes "MasterVol" and "MusicVol" in decibels
    float masterVol = 0;
    float musicVol = 0;

    static Engine::Ref<GameManager> Instance;
    static AppEnvironment AppEnv;

    void OnCreate() override;
    void LoadStoredVolumes();
};

}  // namespace Larkspur::Manage
