#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Object;
}

namespace Larkspur::Utility {

// The start-up arrangement of a screen: before its first frame it shows one list of objects
// and hides another.
class DefaultObjectState : public Engine::Component {
public:
    // Set in the scene.
    std::vector<Engine::Ref<Engine::Object>> activeObjects;
    std::vector<Engine::Ref<Engine::Object>> inActiveObjects;

    void OnStart() override;
    void SetDefaultState();
};

}  // namespace Larkspur::Utility
