#pragma once
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class Dropdown;
}

namespace Larkspur::Info {

// The "Language" choice in Settings: System, English, Español, kept in the settings store under
// "language" ("" or absent for the system's language, "en", "es"). A change is stored and
// written out at once and the settings screen is built again in the new language; every screen
// built after it speaks it too.
class LanguageChooser : public Engine::Component {
public:
    static constexpr const char* kKey = "language";

    // The stored choice put to use; the scenes call it before they are built.
    static void ApplyStored();
    // The choice of a dropdown index and back: 0 System, 1 English, 2 Español.
    static std::string ChoiceOf(int index);
    static int IndexOf(std::string_view choice);

    Engine::Ref<Engine::Dropdown> dropdown;
    // The scene that shows the choice, built again after a change.
    int sceneIndex = -1;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Choose(int index);

private:
    Engine::Subscription change_;
};

}  // namespace Larkspur::Info
