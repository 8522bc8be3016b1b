#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class Object;
}

namespace Larkspur::Profiles {

// The chart list's word for a home with no chart yet: shown while the profile dictionary holds
// no chart (the manage record is none), whichever way the list builds its buttons.
class ChartListEmptyState : public Engine::Component {
public:
    // Set in the scene.
    Engine::Ref<Engine::Object> emptyStateGO;

    // Follows the dictionary from then on, as charts come from another device or leave.
    void OnStart() override;
    // Shows or hides the word by what the dictionary holds now.
    void Refresh();
    static int ChartCount();

private:
    Engine::Subscription dictionaryChanged_;
};

}  // namespace Larkspur::Profiles
