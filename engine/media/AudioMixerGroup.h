#pragma once
#include <memory>
#include <string>

namespace Engine {

class AudioMixer;

// A group of an audio mixer that sources play into. Its volume (in decibels) is the mixer's
// exposed parameter named by volumeParameter (none when empty), on top of its parent's.
class AudioMixerGroup {
public:
    std::string name;
    std::string volumeParameter;

    std::shared_ptr<AudioMixer> audioMixer() const { return mixer_.lock(); }
    std::shared_ptr<AudioMixerGroup> parent() const { return parent_.lock(); }
    // Names from the master group: "Master/Clicks".
    std::string path() const;

private:
    friend class AudioMixer;
    std::weak_ptr<AudioMixer> mixer_;
    std::weak_ptr<AudioMixerGroup> parent_;
};

}  // namespace Engine
