#pragma once
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Toggle.h"

namespace Larkspur::Profiles {

// One item of the edit-charts list: reports each change of its tick box with its chart id.
class SelectProfileInvoker : public Engine::Component {
public:
    // Ticked or not, and the item's chart id; raised on every tick change of any item.
    static Engine::Event<bool, std::string> OnSelectedProfileEvent;

    Engine::Ref<Engine::Toggle> toggle;  // the first toggle on the item or below it
    std::string profileId;               // from the item's ProfileId, at start

    void OnCreate() override;
    void OnStart() override;

    // Ticks the box; a box already ticked reports nothing.
    void SelectThis();
    // Wired to the value change of the tick box in the item template.
    void SelectStateChange();
    // Reports a tick change of the chart's item: the log line, then the event. A list that has
    // not built the chart's item reports for it.
    static void Report(bool ticked, const std::string& profileId);
};

}  // namespace Larkspur::Profiles
