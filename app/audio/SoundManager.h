#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class AudioClip;
class AudioMixer;
class AudioSource;
}  // namespace Engine

namespace Larkspur::Audio {

// Every sound of the app goes through the scene's sound manager, which plays it on the one
// shared audio source (see AudioSourceHandler): the four clicks, each behind a switch set in the
// scene, and any clip another component owns. A new sound cuts off the one still playing.
// One per scene.
class SoundManager : public Engine::Component {
public:
    // The scene's manager; missing once its object is gone, so the next scene's can claim it.
    static Engine::Ref<SoundManager> Instance;

    // The shared source, bound before the first frame.
    Engine::Ref<Engine::AudioSource> audioSource;
    // Set in the scene.
    std::shared_ptr<Engine::AudioMixer> mixer;
    std::shared_ptr<Engine::AudioClip> normalClickClip;
    std::shared_ptr<Engine::AudioClip> backClickClip;
    std::shared_ptr<Engine::AudioClip> confirmClickClip;
    std::shared_ptr<Engine::AudioClip> warningClickClip;
    bool canPlayNormalClick = true;
    bool canPlayBackClick = true;
    bool canPlayConfirmClick = true;
    bool canPlayWarningClick = true;

    void OnCreate() override;
    void OnStart() override;

    void PlayNormalClip();
    void PlayBackClip();
    void PlayConfirmClip();
    void PlayWarningClip();
    // Plays the clip at once, with no switch.
    void PlayAudioClip(const std::shared_ptr<Engine::AudioClip>& clip);
};

}  // namespace Larkspur::Audio
