#pragma once
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// A sound: mono float samples (-1..1) at a sample rate. Shared between the sources that play
// it; its samples never change once made.
class AudioClip {
public:
    AudioClip(std::string name, int frequency, std::vector<float> samples);
    static std::shared_ptr<AudioClip> Create(std::string name, int frequency, std::vector<float> samples) {
        return std::make_shared<AudioClip>(std::move(name), frequency, std::move(samples));
    }

    std::string name;

    int frequency() const { return frequency_; }
    int channels() const { return 1; }
    int sampleCount() const { return static_cast<int>(samples_.size()); }
    // Seconds.
    float length() const { return static_cast<float>(samples_.size()) / static_cast<float>(frequency_); }
    const std::vector<float>& samples() const { return samples_; }

private:
    int frequency_;
    std::vector<float> samples_;
};

}  // namespace Engine
