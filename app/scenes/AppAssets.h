#pragma once
#include <memory>

namespace Engine {
class AudioMixer;
class AudioMixerGroup;
}  // namespace Engine

namespace Larkspur::Scenes {

// What every scene shares: the audio mixer (groups "Master", "Music" and "Effects", exposing
// "MasterVol", "MusicVol" and "EffectsVol" in decibels) and, through AppClips, the sounds.
// Made on first use and kept for the life of the process, as an app's assets are.
class AppAssets {
public:
    static AppAssets& Get();

    std::shared_ptr<Engine::AudioMixer> mixer;
    std::shared_ptr<Engine::AudioMixerGroup> effectsGroup;

private:
    AppAssets();
};

}  // namespace Larkspur::Scenes
