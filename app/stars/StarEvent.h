#pragma once
#include <string>

#include "engine/core/Event.h"

namespace Larkspur::Stars {

// The star event: "1" when a star was given, "0" when one was taken.
class StarEvent : public Engine::Event<std::string> {};

}  // namespace Larkspur::Stars
