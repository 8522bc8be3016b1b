#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

// A sound: mono float samples (-1..1) at a sample rate. Shared between the sources that play
// it; its samples never change once made. A clip may be made when its samples are first read
// (a clip never played costs neither the time to make it nor its memory).
class AudioClip {
public:
    AudioClip(std::string name, int frequency, std::vector<float> samples);
    // `count` samples that `make` gives when they are first read.
    AudioClip(std::string name, int frequency, std::size_t count, std::function<std::vector<float>()> make);
    static std::shared_ptr<AudioClip> Create(std::string name, int frequency, std::vector<float> samples) {
        return std::make_shared<AudioClip>(std::move(name), frequency, std::move(samples));
    }

    std::string name;

    int frequency() const { return frequency_; }
    int channels() const { return 1; }
    int sampleCount() const { return static_cast<int>(count_); }
    // Seconds.
    float length() const { return static_cast<float>(count_) / static_cast<float>(frequency_); }
    const std::vector<float>& samples() const;

private:
    int frequency_;
    std::size_t count_;
    mutable std::once_flag made_;
    mutable std::function<std::vector<float>()> make_;
    mutable std::vector<float> samples_;
};

}  // namespace Engine
