#pragma once
#include <optional>
#include <string>

namespace Engine {
class Object;
class Selectable;
}  // namespace Engine

namespace Driver {

// Reads what the UI toolkit shows on an object, for targets, expectations and the dump.
class UiProbe {
public:
    // The text the object shows: its Text's, or its input field's. nullopt when it has neither.
    static std::optional<std::string> TextOf(const Engine::Object& o);
    // What `expect X text` reads: the object's own text, else that of the first active text
    // inside it (a button's label).
    static std::optional<std::string> ShownTextOf(const Engine::Object& o);
    // The control a tap on the object works: its own selectable, else the nearest one above it
    // (a label inside a button); nullptr when there is none.
    static Engine::Selectable* ControlOf(const Engine::Object& o);
};

}  // namespace Driver
