#include "engine/media/AudioClip.h"

#include <algorithm>

namespace Engine {

AudioClip::AudioClip(std::string name_, int frequency, std::vector<float> samples)
    : name(std::move(name_)), frequency_(std::max(1, frequency)), samples_(std::move(samples)) {}

}  // namespace Engine
