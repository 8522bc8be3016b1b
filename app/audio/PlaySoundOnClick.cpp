/*
 * Passes clicks on its button to the scene's sound manager, choosing the call by soundType, while
 * the component is enabled.
 */
#include "app/audio/PlaySoundOnClick.h"

#include "app/audio/SoundManager.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace Larkspur::Audio {

void PlaySoundOnClick::OnCreate() { button = GetComponent<Engine::Button>(); }

void PlaySoundOnClick::OnEnable() {
    click_ = button->onClick.SubscribeScoped([this] { OnClick(); });
}

void PlaySoundOnClick::OnDisable() { click_.Reset(); }

void PlaySoundOnClick::OnClick() {
    // Looked up at each click, so a manager that appears or goes later is noticed.
    auto* sound = SoundManager::Instance.get();
    if (!sound) return;
    switch (soundType) {
        // The one case that goes past the manager's canPlay switches.
        case SoundType::Forced_Reference: sound->PlayAudioClip(audioClip); break;
        case SoundType::Normal: sound->PlayNormalClip(); break;
        case SoundType::Back: sound->PlayBackClip(); break;
        case SoundType::Confirm: sound->PlayConfirmClip(); break;
        case SoundType::Warning: sound->PlayWarningClip(); break;
    }
}

}  // namespace Larkspur::Audio
