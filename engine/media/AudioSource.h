#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioEvent.h"
#include "engine/media/AudioMixerGroup.h"

namespace Engine {

// Plays clips into a mixer group. Play() plays `clip` from its start, cutting off the
// source's previous clip; PlayOneShot plays another clip on top of whatever plays; Stop()
// ends both. Timing follows the frame clock: a sound started at time t plays until
// t + its clip's length (looping ones until stopped). What it plays is recorded by the
// runtime's AudioSystem.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;

    void OnEnable() override;
    void OnDisable() override;

    void Play();
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip started by Play (0 when it is not playing).
    float time() const;
    std::uint64_t id() const { return id_; }

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double start;
        bool loop;
        bool main;
    };
    double Now() const;
    void Record(AudioEvent::Kind kind, const std::shared_ptr<AudioClip>& c, float vol, bool looping);
    bool Sounding(const Voice& v, double now) const;

    std::vector<Voice> voices_;
    std::uint64_t id_ = NextId();
    static std::uint64_t NextId();
};

}  // namespace Engine
