#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/locale/Translation.h"

namespace Larkspur::Info {

// Tells the user that an action cannot go ahead: the information panel under the warning
// header, with the warning click. One per scene.
class WarningManager : public Engine::Component {
public:
    std::string warningHeaderText = Engine::Tr("Warning!");

    static Engine::Ref<WarningManager> Instance;

    void OnCreate() override;
    void DisplayWarning(const std::string& _warningText);
};

}  // namespace Larkspur::Info
