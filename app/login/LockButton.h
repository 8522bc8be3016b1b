#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/locale/Translation.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine

namespace Larkspur::Login {

// The parent's lock button: a closed padlock while locked (a tap asks for the PIN), an open one
// while unlocked (a tap locks, for handing the phone to a child).
class LockButton : public Engine::Component {
public:
    Engine::Ref<Engine::Button> button;  // set in the scene
    Engine::Ref<Engine::Text> icon;
    Engine::Ref<Engine::Text> label;  // optional: the word under the padlock

    static constexpr const char* kLockedIcon = "\xF0\x9F\x94\x92";    // a closed padlock
    static constexpr const char* kUnlockedIcon = "\xF0\x9F\x94\x93";  // an open one
    std::string lockedText = Engine::Tr("Parent");
    std::string unlockedText = Engine::Tr("Lock");

    void OnEnable() override;
    void OnDisable() override;
    void Pressed();
    void Show();

private:
    Engine::Subscription changed_, click_;
};

}  // namespace Larkspur::Login
