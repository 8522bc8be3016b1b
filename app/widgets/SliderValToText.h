#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Text;
}

namespace Larkspur::Utility {

// Writes a slider's value into a text element, bound to the slider's value change in the scene.
class SliderValToText : public Engine::Component {
public:
    // Set in the scene.
    Engine::Ref<Engine::Text> text;

    void UpdateTextOnValueChange(float val);

    // The general number format: the shortest text that reads back as the same float, with no
    // fixed number of decimals ("7", "0.5", "0.33333334", "1E-05").
    static std::string GeneralFormat(float val);
};

}  // namespace Larkspur::Utility
