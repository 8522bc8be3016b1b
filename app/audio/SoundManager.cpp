/*
 * Plays the app's clips one at a time on a shared audio source. The four click methods check their
 * own switch and then pass their clip to PlayAudioClip, where the source and the clip are checked
 * and the playing is done. OnStart must have bound the source first; until then a request only
 * logs a warning.
 */
#include "app/audio/SoundManager.h"

#include <exception>

#include "app/feedback/AudioSourceHandler.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SingleInstance.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"
#include "engine/store/Log.h"

namespace Larkspur::Audio {

using Engine::Log;

Engine::Ref<SoundManager> SoundManager::Instance;

void SoundManager::OnCreate() {
    if (!Engine::KeepFirstInstance(Instance, *this)) return;
}

void SoundManager::OnStart() {
    try {
        audioSource = AudioSourceHandler::Instance->object().GetComponent<Engine::AudioSource>();
    } catch (const std::exception& ex) {
        // A failed lookup is not fatal: audioSource stays as it was, and PlayAudioClip checks it
        // on each call.
        Log::Warning(std::string("Sound Manager failed to find AudioSource reference. Exception: ") + ex.what());
    }
}

void SoundManager::PlayNormalClip() {
    if (canPlayNormalClick) PlayAudioClip(normalClickClip);
}

void SoundManager::PlayBackClip() {
    if (canPlayBackClick) PlayAudioClip(backClickClip);
}

void SoundManager::PlayConfirmClip() {
    if (canPlayConfirmClick) PlayAudioClip(confirmClickClip);
}

void SoundManager::PlayWarningClip() {
    if (canPlayWarningClick) PlayAudioClip(warningClickClip);
}

void SoundManager::PlayAudioClip(const std::shared_ptr<Engine::AudioClip>& clip) {
    const std::string name = clip ? clip->name : "null";
    auto* source = audioSource.get();
    if (!source) {
        Log::Warning("There is no audio source in the scene. cannot play clip: " + name);
        return;
    }
    // A clip the scene did not set would play nothing; say so rather than report it played.
    if (!clip) {
        Log::Warning("No audio clip set. cannot play clip: " + name);
        return;
    }
    // Stopped explicitly so that the new clip replaces the current sound rather than mixing with
    // it.
    if (source->isPlaying()) source->Stop();
    source->PlayOneShot(clip);
    Log::Info("Playing audio clip: {0}", name);
}

}  // namespace Larkspur::Audio
