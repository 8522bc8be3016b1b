#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/AudioClip.h"

namespace Engine {

// Makes clips from tones: sine, square, triangle or noise, with an attack-decay-sustain-release
// envelope and an optional sweep of the pitch (a chirp). Tones are mixed at their start times;
// the mix is held to -1..1. The same tones give the same samples every time.
class ClipSynth {
public:
    enum class Wave { Sine, Square, Triangle, Noise };

    struct Envelope {
        float attack = 0.005f;  // seconds from silence to full amplitude
        float decay = 0;        // seconds from full amplitude down to the sustain level
        float sustain = 1;      // fraction of the amplitude held after the decay (no decay: full)
        float release = 0.02f;  // seconds of fade at the tone's end
    };

    struct Tone {
        Wave wave = Wave::Sine;
        float startHz = 440;
        float endHz = 0;  // 0: no sweep; otherwise the pitch glides there (evenly in octaves)
        float duration = 0.1f;
        float amplitude = 0.5f;
        float at = 0;  // start time in the clip, seconds
        Envelope envelope;
    };

    explicit ClipSynth(int sampleRate = 22050, std::uint32_t noiseSeed = 1);

    // Mixes a tone in at its start time.
    ClipSynth& Add(const Tone& tone);
    // Mixes a tone in right after the end of the tone added last (plus a gap).
    ClipSynth& Then(Tone tone, float gap = 0);
    // Fixes the clip's length (silence is added or the end is cut); otherwise the clip ends with
    // its last tone.
    ClipSynth& SetLength(float seconds);

    // The clip of the tones so far; its samples are rendered when first read.
    std::shared_ptr<AudioClip> Build(std::string name) const;
    int sampleRate() const { return rate_; }
    // End of the last-ending tone, seconds.
    float end() const { return end_; }

private:
    void Render(const Tone& tone, std::vector<float>& out) const;

    int rate_;
    std::uint32_t seed_;
    std::vector<Tone> tones_;
    float end_ = 0;
    float lastEnd_ = 0;
    float length_ = -1;
};

}  // namespace Engine
