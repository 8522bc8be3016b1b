#include "driver/UiProbe.h"

#include "engine/core/Object.h"

namespace Driver {

std::optional<std::string> UiProbe::TextOf(const Engine::Object&) { return std::nullopt; }

}  // namespace Driver
