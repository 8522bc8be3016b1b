#pragma once

namespace Engine {
class Object;
class Scene;
}  // namespace Engine

namespace Larkspur::Login {
class LoginHandler;
}

namespace Larkspur::Scenes {

// The login canvas over the parent's area ("Login"): the heading, the message line and the PIN
// field (Login/Panel/PinInput), and the form that replaces the PIN (Login/Panel/ResetPanel).
// A correct PIN hides the canvas and shows the parent's canvas.
// A locked control brings the canvas up over its screen, with a Cancel button (Login/Panel/CancelButton).
Login::LoginHandler& BuildLogin(Engine::Scene& scene, Engine::Object& parentCanvas);

// The parent's lock button ("LockButton"): a padlock with its word under it; the caller places it.
inline constexpr float kLockButtonSize = 64;  // wide; as high as the line it stands on
Engine::Object& BuildLockButton(Engine::Object& parent);

}  // namespace Larkspur::Scenes
