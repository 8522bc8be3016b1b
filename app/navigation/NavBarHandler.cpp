/*
 * Plays the click sound, then loads the chosen scene; either step is skipped if its instance is
 * absent, so navigation works without sound.
 */
#include "app/navigation/NavBarHandler.h"

#include "app/audio/SoundManager.h"
#include "app/scenes/SceneHandler.h"
#include "engine/store/Log.h"

namespace Larkspur::Navigation {

void NavBarHandler::GetButtonIndex(int index) {
    Engine::Log::Info("Nav Scene Index Selected: {0}", index);
    if (Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayNormalClip();
    if (Scenes::SceneHandler::Instance) Scenes::SceneHandler::Instance->LoadScene(index, 0);
}

}  // namespace Larkspur::Navigation
