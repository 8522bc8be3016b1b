#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

class AudioClip;

// One thing a source did with its sound, as the audio system records it and the front end
// plays it.
struct AudioEvent {
    enum class Kind { Play, PlayOneShot, Stop };
    Kind kind = Kind::Play;
    std::string clip;   // the clip's name (empty for a stop)
    double time = 0;    // frame clock, seconds
    std::string group;  // the output mixer group's name (empty without one)
    float volume = 1;   // the source's volume times the one-shot's scale
    float gain = 1;     // what is heard: volume, mute and the mixer group's level together
    bool loop = false;
    std::uint64_t source = 0;  // which source (stops name the source whose sounds end)
    std::shared_ptr<const AudioClip> data;
};

}  // namespace Engine
