/*
 * Settles in OnCreate which handler stays: the first to arrive takes the shared reference, and one
 * that finds another there destroys its whole object and claims nothing.
 */
#include "app/feedback/AudioSourceHandler.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace Larkspur {

Engine::Ref<AudioSourceHandler> AudioSourceHandler::instance_;
const Engine::Ref<AudioSourceHandler>& AudioSourceHandler::Instance = AudioSourceHandler::instance_;

void AudioSourceHandler::OnCreate() {
    if (instance_ && instance_.get() != this) {
        runtime().Destroy(object());
        return;
    }
    instance_ = this;
    object().KeepAcrossLoads();
}

}  // namespace Larkspur
