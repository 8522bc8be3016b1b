#include "driver/TreeDump.h"

#include <ostream>
#include <string>

#include "driver/UiProbe.h"
#include "engine/core/Object.h"

namespace Driver {

namespace {

std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '"' || c == '\\') (out += '\\') += c;
        else out += c;
    }
    return out;
}

}  // namespace

void TreeDump::Write(std::ostream& out, const Engine::Object& root, int depth) {
    if (root.isDestroyed()) return;
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << root.name;
    if (!root.tag.empty() && root.tag != "Untagged") out << " #" << root.tag;
    if (!root.activeSelf()) out << " (inactive)";
    if (auto text = UiProbe::TextOf(root)) out << " \"" << Escaped(*text) << '"';
    if (!root.components().empty()) {
        out << " [";
        bool first = true;
        for (const auto& c : root.components()) {
            if (!first) out << ", ";
            first = false;
            out << c->typeName();
            if (!c->enabled()) out << " (disabled)";
        }
        out << ']';
    }
    out << '\n';
    for (Engine::Object* child : root.children()) Write(out, *child, depth + 1);
}

void TreeDump::Write(std::ostream& out, const std::vector<Engine::Object*>& roots) {
    for (Engine::Object* r : roots) Write(out, *r, 0);
}

}  // namespace Driver
