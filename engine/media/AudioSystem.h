#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/System.h"
#include "engine/media/AudioEvent.h"

namespace Engine {

class Runtime;

// Where audio sources report what they play. Headless, the record is the output: tests and
// scripts read log(). The desktop front end takes the new events every frame (TakePending)
// and plays them with the mixer levels they carry. Main thread only.
class AudioSystem : public System {
public:
    // The audio system of a runtime, added to it when it has none.
    static AudioSystem& Of(Runtime& runtime);

    void Record(AudioEvent event);
    // Everything recorded, oldest first (the oldest are dropped beyond maxLog).
    const std::vector<AudioEvent>& log() const { return log_; }
    // The events since the last call.
    std::vector<AudioEvent> TakePending();
    // Names of the clips played (plays and one-shots), oldest first.
    std::vector<std::string> PlayedClips() const;
    void Clear();

    std::size_t maxLog = 4096;

private:
    std::vector<AudioEvent> log_;
    std::vector<AudioEvent> pending_;
};

}  // namespace Engine
