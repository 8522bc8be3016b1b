#pragma once
#include <cstddef>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace Engine {
class InputField;
class Text;
}  // namespace Engine

namespace Larkspur::Utility {

// Says how much of a field's character limit is used, as "9/14", while it is typed: at the
// limit the count turns to fullColour, so a name that does not fit is never cut without a word.
class LengthCounter : public Engine::Component {
public:
    Engine::Ref<Engine::InputField> field;  // set in the scene
    Engine::Ref<Engine::Text> counter;
    Engine::Color colour;
    Engine::Color fullColour;

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void Show();

private:
    Engine::Subscription changed_;
    std::size_t shown_ = static_cast<std::size_t>(-1);
};

}  // namespace Larkspur::Utility
