#pragma once
#include <cstdint>

namespace Larkspur::Logging {

// How much of the app's messages reach the log; see LoggingManager::SetLoggingState.
enum class LoggingState : std::int32_t {
    Full = 0,
    Auto = 1,
    Warnings = 2,
    Errors = 3,
    Debug = 4,
    Disabled = 5,
};

}  // namespace Larkspur::Logging
