#pragma once
#include <iosfwd>
#include <vector>

namespace Engine {
class Object;
}

namespace Driver {

// Prints a UI tree one object a line, indented by depth: its name, its tag, "(inactive)" when
// its own flag is off, its text in quotes and its components, with a control's state.
//   Main [Canvas]
//     Panel (inactive) [Image]
//       Title "Give Stars!" [Text]
//       Sound [Image, Toggle on]
//       Goal [Image, Slider 3 not interactable]
class TreeDump {
public:
    static void Write(std::ostream& out, const Engine::Object& root, int depth = 0);
    static void Write(std::ostream& out, const std::vector<Engine::Object*>& roots);
};

}  // namespace Driver
