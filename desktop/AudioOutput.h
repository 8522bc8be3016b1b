#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <SDL_mixer.h>

#include "desktop/SdlHandles.h"

#include "engine/media/AudioEvent.h"

namespace Engine {
class AudioClip;
}

namespace Desktop {

// Plays what the app's audio sources did through SDL_mixer. A clip is converted to the
// device's format once and kept. A play replaces what its source was playing, a one-shot
// plays alongside, a stop ends everything of its source; the gain carries the source's
// volume, mute and the mixer levels. Without an audio device the app goes on silently.
class AudioOutput {
public:
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool available() const { return open_; }
    void Play(const std::vector<Engine::AudioEvent>& events);
    void StopAll();

    // The clip's samples in the device's format: resampled linearly, 16-bit, on every channel.
    static std::vector<std::int16_t> Convert(const Engine::AudioClip& clip, int frequency, int channels);

private:
    struct Chunk {
        std::shared_ptr<const Engine::AudioClip> clip;  // keeps the address from being reused
        std::vector<std::int16_t> samples;
        ChunkHandle chunk;  // plays from samples: declared after them, so it goes first
    };
    Mix_Chunk* ChunkFor(const std::shared_ptr<const Engine::AudioClip>& clip);
    void StopSource(std::uint64_t source);

    bool open_ = false;
    int frequency_ = 0;
    int channels_ = 0;
    std::map<const Engine::AudioClip*, Chunk> chunks_;
    std::vector<std::uint64_t> owner_;          // source per mixer channel
    std::map<std::uint64_t, int> mainChannel_;  // the channel of each source's play
};

}  // namespace Desktop
