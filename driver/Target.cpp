/*
 * Turns a script token into a target and looks it up in the live object tree. Parse picks the kind
 * from the prefix and stores the rest, and Find or FindAll later search the runtime afresh on each
 * call, so a target holds no object pointers. Name and text lookups share one tree walk and one
 * match test, while paths are resolved name by name.
 */
#include "driver/Target.h"

#include <functional>

#include <fmt/format.h>

#include "driver/UiProbe.h"
#include "engine/core/Runtime.h"

namespace Driver {

namespace {

// Depth first in draw order; stops when the visitor returns true. Inactive branches are skipped.
bool VisitActive(Engine::Object& o, const std::function<bool(Engine::Object&)>& visit) {
    // Returning here drops the whole subtree, so an active child under an inactive parent is not
    // visited.
    if (o.isDestroyed() || !o.activeSelf()) return false;
    if (visit(o)) return true;
    for (Engine::Object* c : o.children())
        if (VisitActive(*c, visit)) return true;
    return false;
}

}  // namespace

std::optional<Target> Target::Parse(const Token& token, std::string& error) {
    Target t;
    const std::string& s = token.text;
    // Searching backwards from position 0 makes this a prefix test. Unlike a name, an empty text
    // is accepted.
    if (s.rfind("text:", 0) == 0) {
        t.kind_ = Kind::Text;
        t.value_ = s.substr(5);
    } else if (s.rfind("name:", 0) == 0) {
        t.kind_ = Kind::Name;
        t.value_ = s.substr(5);
        if (t.value_.empty()) {
            error = "the name after name: is empty";
            return std::nullopt;
        }
    } else {
        t.kind_ = Kind::Path;
        t.value_ = s;
        // These checks rule out empty segments, so "Main//Button" fails here.
        if (s.empty() || s.front() == '/' || s.back() == '/' || s.find("//") != std::string::npos) {
            error = fmt::format("\"{0}\" is not a path of object names", s);
            return std::nullopt;
        }
    }
    return t;
}

std::string Target::Describe() const {
    switch (kind_) {
        case Kind::Text: return fmt::format("text:\"{0}\"", value_);
        case Kind::Name: return "name:" + value_;
        case Kind::Path: break;
    }
    return value_;
}

bool Target::Matches(const Engine::Object& o) const {
    if (kind_ == Kind::Name) return o.name == value_;
    if (kind_ == Kind::Text) {
        auto text = UiProbe::TextOf(o);
        return text && *text == value_;
    }
    // Paths end up here; Find and FindAll resolve them before they would call this.
    return false;
}

Engine::Object* Target::Find(const Engine::Runtime& runtime) const {
    if (kind_ == Kind::Path) {
        Engine::Object* o = runtime.FindObject(value_);
        return o && !o->isDestroyed() ? o : nullptr;
    }
    Engine::Object* found = nullptr;
    for (Engine::Object* root : runtime.roots()) {
        if (VisitActive(*root, [&](Engine::Object& o) {
                if (!Matches(o)) return false;
                found = &o;
                return true;
            }))
            break;
    }
    return found;
}

std::vector<Engine::Object*> Target::FindAll(const Engine::Runtime& runtime) const {
    std::vector<Engine::Object*> out;
    if (kind_ == Kind::Path) {
        // Every active object the path reaches: list items often share a name.
        std::vector<std::string_view> names;
        std::string_view rest = value_;
        while (true) {
            // For "Main/List/Item" this yields Main, List, Item. The last piece is added before
            // the break, so names[0] exists even without a slash.
            size_t slash = rest.find('/');
            names.push_back(rest.substr(0, slash));
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        std::vector<Engine::Object*> level;
        for (Engine::Object* root : runtime.roots())
            if (!root->isDestroyed() && root->activeSelf() && root->name == names[0]) level.push_back(root);
        // Each pass replaces the level with its matching children, so two List objects holding
        // three Item children each give six results.
        for (size_t i = 1; i < names.size(); ++i) {
            std::vector<Engine::Object*> next;
            for (Engine::Object* o : level)
                for (Engine::Object* c : o->children())
                    if (!c->isDestroyed() && c->activeSelf() && c->name == names[i]) next.push_back(c);
            level = std::move(next);
        }
        return level;
    }
    for (Engine::Object* root : runtime.roots()) {
        VisitActive(*root, [&](Engine::Object& o) {
            if (Matches(o)) out.push_back(&o);
            // Returning false keeps the walk going, so matches nested inside a match are collected
            // too.
            return false;
        });
    }
    return out;
}

}  // namespace Driver
