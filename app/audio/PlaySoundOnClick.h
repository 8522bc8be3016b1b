#pragma once
#include <memory>

#include "app/audio/SoundType.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class AudioClip;
class Button;
}  // namespace Engine

namespace Larkspur::Audio {

// Gives its button a click sound of a kind, through the scene's sound manager; silent when the
// scene has none.
class PlaySoundOnClick : public Engine::Component {
public:
    // Found on the own object when created.
    Engine::Ref<Engine::Button> button;
    // Set in the scene; used only by Forced_Reference.
    std::shared_ptr<Engine::AudioClip> audioClip;
    SoundType soundType = SoundType::Forced_Reference;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnClick();

private:
    Engine::Subscription click_;
};

}  // namespace Larkspur::Audio
