#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <SDL_mixer.h>

#include "engine/media/AudioEvent.h"

namespace Engine {
class AudioClip;
}

namespace Desktop {

struct MixerLibrary;

// Plays what the app's audio sources did through SDL_mixer. The audio device and SDL_mixer
// itself are opened by the first sound, so a session that plays none never loads them. A clip
// is converted to the device's format once and kept. A play replaces what its source was
// playing, a one-shot plays alongside, a stop ends everything of its source; the gain carries
// the source's volume, mute and the mixer levels. Without an audio device (or SDL_mixer) the app
// goes on silently.
class AudioOutput {
public:
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Whether the device is open: false until the first sound.
    bool available() const { return open_; }
    void Play(const std::vector<Engine::AudioEvent>& events);
    void StopAll();

    // The clip's samples in the device's format: resampled linearly, 16-bit, on every channel.
    static std::vector<std::int16_t> Convert(const Engine::AudioClip& clip, int frequency, int channels);

private:
    struct Chunk {
        std::shared_ptr<const Engine::AudioClip> clip;  // keeps the address from being reused
        std::vector<std::int16_t> samples;
        Mix_Chunk* chunk = nullptr;  // plays from samples; freed before the mixer closes
    };
    Mix_Chunk* ChunkFor(const std::shared_ptr<const Engine::AudioClip>& clip);
    void StopSource(std::uint64_t source);
    // Opens the device and the mixer, once; false (and silence from then on) when it cannot.
    bool Open();

    const MixerLibrary* mix_ = nullptr;
    bool tried_ = false;
    bool open_ = false;
    bool audioInit_ = false;  // the SDL audio subsystem, initialised here
    int frequency_ = 0;
    int channels_ = 0;
    std::map<const Engine::AudioClip*, Chunk> chunks_;
    std::vector<std::uint64_t> owner_;          // source per mixer channel
    std::map<std::uint64_t, int> mainChannel_;  // the channel of each source's play
};

}  // namespace Desktop
