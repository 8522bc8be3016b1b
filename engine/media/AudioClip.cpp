/*
 * Holds a sound whose samples are given at once or made on first read, with its length and sample
 * count known from the start.
 */
#include "engine/media/AudioClip.h"

#include <algorithm>

namespace Engine {

AudioClip::AudioClip(std::string name_, int frequency, std::vector<float> samples)
    : name(std::move(name_)),
      frequency_(std::max(1, frequency)),
      count_(samples.size()),
      samples_(std::move(samples)) {}

AudioClip::AudioClip(std::string name_, int frequency, std::size_t count, std::function<std::vector<float>()> make)
    : name(std::move(name_)), frequency_(std::max(1, frequency)), count_(count), make_(std::move(make)) {}

const std::vector<float>& AudioClip::samples() const {
    std::call_once(made_, [this] {
        if (!make_) return;
        samples_ = make_();
        // Holds the samples to the promised count, so sampleCount() and length() stay true
        // whatever make_ returned.
        samples_.resize(count_, 0.0f);
        make_ = nullptr;
    });
    return samples_;
}

}  // namespace Engine
