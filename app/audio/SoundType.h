#pragma once
#include <cstdint>

namespace Larkspur::Audio {

// Which sound a PlaySoundOnClick button makes.
enum class SoundType : std::int32_t {
    // The button's own clip, whatever the sound manager's switches say.
    Forced_Reference = 0,
    Normal = 1,
    Back = 2,
    Confirm = 3,
    Warning = 4,
};

}  // namespace Larkspur::Audio
