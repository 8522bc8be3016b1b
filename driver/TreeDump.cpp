/*
 * Walks an object tree depth first and streams one line per object, parents before their children.
 * The shown text comes from UiProbe, the focus mark from the runtime's EventSystem, and control
 * states from casts on each component. Nothing is kept between calls.
 */
#include "driver/TreeDump.h"

#include <ostream>
#include <string>

#include <fmt/format.h>

#include "driver/UiProbe.h"
#include "engine/core/Object.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace Driver {

namespace {

// Keeps a text on one line with a clear closing quote; control characters other than the line
// break pass through unchanged.
std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '"' || c == '\\') (out += '\\') += c;
        else out += c;
    }
    return out;
}

// A control's state after its name: "Toggle on", "Slider 3", "Button not interactable".
std::string State(const Engine::Component& c) {
    std::string out;
    // The checks are independent and their parts add up in this order: a disabled,
    // non-interactable slider at 3 gives " 3 not interactable (disabled)".
    if (auto* t = dynamic_cast<const Engine::Toggle*>(&c)) out += t->isOn() ? " on" : " off";
    if (auto* s = dynamic_cast<const Engine::Slider*>(&c)) out += fmt::format(" {0:g}", s->value());
    if (auto* d = dynamic_cast<const Engine::Dropdown*>(&c)) out += fmt::format(" {0}", d->value());
    if (auto* sel = dynamic_cast<const Engine::Selectable*>(&c); sel && !sel->interactable) out += " not interactable";
    if (!c.enabled()) out += " (disabled)";
    return out;
}

}  // namespace

void TreeDump::Write(std::ostream& out, const Engine::Object& root, int depth) {
    // A destroyed object stays among its parent's children until the frame ends, so it is skipped
    // here with its whole subtree.
    if (root.isDestroyed()) return;
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << root.name;
    if (!root.tag.empty() && root.tag != "Untagged") out << " #" << root.tag;
    if (!root.activeSelf()) out << " (inactive)";
    if (const auto* events = Engine::EventSystem::Of(root.runtime()); events && events->selectedObject() == &root)
        out << " (focused)";
    if (auto text = UiProbe::TextOf(root)) out << " \"" << Escaped(*text) << '"';
    if (!root.components().empty()) {
        out << " [";
        bool first = true;
        for (const auto& c : root.components()) {
            if (!first) out << ", ";
            first = false;
            out << c->typeName() << State(*c);
        }
        out << ']';
    }
    out << '\n';
    // Inactive children are walked too.
    for (Engine::Object* child : root.children()) Write(out, *child, depth + 1);
}

void TreeDump::Write(std::ostream& out, const std::vector<Engine::Object*>& roots) {
    // Roots keep the order given; none may be null.
    for (Engine::Object* r : roots) Write(out, *r, 0);
}

}  // namespace Driver
