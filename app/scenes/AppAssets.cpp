/*
 * Creates one mixer on the first Get and hands the same instance to later callers, keeping the
 * Effects group beside it.
 */
#include "app/scenes/AppAssets.h"

#include "engine/media/AudioMixer.h"

namespace Larkspur::Scenes {

AppAssets& AppAssets::Get() {
    static AppAssets assets;
    return assets;
}

AppAssets::AppAssets() {
    mixer = Engine::AudioMixer::Create("MainMixer", "Master", "MasterVol");
    mixer->AddGroup("Music", "MusicVol");
    effectsGroup = mixer->AddGroup("Effects", "EffectsVol");
}

}  // namespace Larkspur::Scenes
