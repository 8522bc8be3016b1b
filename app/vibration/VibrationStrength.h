#pragma once
#include <cstdint>

namespace Larkspur::Vibration {

// The three named vibrations of the app; each is a duration set on the VibrationHandler.
enum class VibrationStrength : std::int32_t {
    Standard = 0,
    Long = 1,
    Short = 2,
};

}  // namespace Larkspur::Vibration
