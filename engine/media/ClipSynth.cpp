/*
 * Collects tones on a timeline and renders them into one mono clip. Add and Then only store tones
 * and track where they end; Build fixes the sample count and gives the clip a copy of the synth,
 * which renders when the samples are first read. Tones added after Build therefore do not change a
 * clip already built.
 */
#include "engine/media/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

ClipSynth::ClipSynth(int sampleRate, std::uint32_t noiseSeed) : rate_(std::max(1000, sampleRate)), seed_(noiseSeed) {}

ClipSynth& ClipSynth::Add(const Tone& tone) {
    Tone t = tone;
    t.duration = std::max(0.0f, t.duration);
    t.at = std::max(0.0f, t.at);
    tones_.push_back(t);
    // After tones ending at 2 s and then at 1 s, lastEnd_ is 1, where Then goes on, while end_
    // stays 2.
    lastEnd_ = t.at + t.duration;
    end_ = std::max(end_, lastEnd_);
    return *this;
}

ClipSynth& ClipSynth::Then(Tone tone, float gap) {
    tone.at = lastEnd_ + std::max(0.0f, gap);
    return Add(tone);
}

ClipSynth& ClipSynth::SetLength(float seconds) {
    length_ = std::max(0.0f, seconds);
    return *this;
}

void ClipSynth::Render(const Tone& tone, std::vector<float>& out) const {
    const int first = static_cast<int>(std::lround(tone.at * static_cast<float>(rate_)));
    const int count = static_cast<int>(std::lround(tone.duration * static_cast<float>(rate_)));
    const double twoPi = 2 * std::numbers::pi;
    const Envelope& env = tone.envelope;
    const double d = std::max(1e-6, static_cast<double>(tone.duration));
    const bool sweep = tone.endHz > 0 && tone.startHz > 0 && tone.endHz != tone.startHz;
    // The start sample is part of the seed, so noise tones starting at different samples differ,
    // yet each render repeats exactly.
    std::uint32_t noise = seed_ * 2654435761u + static_cast<std::uint32_t>(first) + 1u;
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const int at = first + i;
        if (at < 0 || at >= static_cast<int>(out.size())) continue;
        const double t = static_cast<double>(i) / rate_;
        // Equal times give equal pitch ratios: from 200 to 800 Hz, halfway is 200 * 4^0.5 = 400
        // Hz.
        const double freq = sweep ? tone.startHz * std::pow(static_cast<double>(tone.endHz) / tone.startHz, t / d)
                                  : static_cast<double>(tone.startHz);
        // Adding up the phase step by step keeps the wave continuous while the pitch changes.
        phase += twoPi * freq / rate_;
        if (phase > twoPi) phase -= twoPi;
        double v = 0;
        switch (tone.wave) {
            case Wave::Sine: v = std::sin(phase); break;
            case Wave::Square: v = phase < std::numbers::pi ? 1 : -1; break;
            case Wave::Triangle: v = 1 - 4 * std::abs(phase / twoPi - 0.5); break;
            case Wave::Noise:
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                v = static_cast<double>(noise) / 2147483647.5 - 1;
                break;
        }
        // Envelope.
        double g;
        if (env.attack > 0 && t < env.attack) g = t / env.attack;
        else if (env.decay > 0 && t < env.attack + env.decay) g = 1 - (1 - env.sustain) * (t - env.attack) / env.decay;
        else g = env.decay > 0 ? env.sustain : 1;
        const double left = d - t;
        // Release scales whatever level attack and decay have reached, so a tone that ends during
        // either still fades out.
        if (env.release > 0 && left < env.release) g *= std::max(0.0, left / env.release);
        out[static_cast<size_t>(at)] += static_cast<float>(v * g * tone.amplitude);
    }
}

std::shared_ptr<AudioClip> ClipSynth::Build(std::string name) const {
    // length_ is -1 until SetLength, so a length set to 0 gives an empty clip.
    const float seconds = length_ >= 0 ? length_ : end_;
    const auto count = static_cast<size_t>(std::lround(seconds * static_cast<float>(rate_)));
    // Rendered when first played: an app makes all its clips at start and plays few of them soon.
    return std::make_shared<AudioClip>(std::move(name), rate_, count, [synth = *this, count] {
        std::vector<float> samples(count, 0.0f);
        for (const auto& t : synth.tones_) synth.Render(t, samples);
        // Clamped only after the tones are summed: 0.8 + 0.5 becomes 1.
        for (float& s : samples) s = std::clamp(s, -1.0f, 1.0f);
        return samples;
    });
}

}  // namespace Engine
