#pragma once
#include "app/presentation/IconManager.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

namespace Larkspur::Profiles {

// Builds the selectable list of charts of the edit-charts panel by the same rules as the chart
// list, without animation, each time the panel opens (not before: a hidden list costs the
// scene's load).
class EditProfilePopulator : public Engine::Component {
public:
    Engine::Template profileEditGO;  // one item: a ProfileId and a SelectProfileInvoker
    Engine::Ref<Engine::Object> parentObjectGO;
    Engine::Ref<Icons::IconManager> iconManager;

    // Destroys every item and builds the list again from the dictionary of all profiles.
    void ClearThenPopulate();
};

}  // namespace Larkspur::Profiles
