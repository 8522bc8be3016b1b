/*
 * Keeps the object tree, in which each node is owned by a unique_ptr in its parent's children_ or
 * its scene's roots_, and moving a node means moving that pointer between lists. Changes of order,
 * parent or active flag are reported to the runtime. Where activity may change, activeInHierarchy
 * is read before and after, and Activate or Deactivate is called only if the two differ.
 */
#include "engine/core/Object.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/store/Log.h"

namespace Engine {

Object::Object(Scene& scene, std::string objectName) : name(std::move(objectName)), scene_(&scene) {}

Object::~Object() {
    // Components go before children so that a component's destructor never sees a freed child.
    components_.clear();
    children_.clear();
}

Runtime& Object::runtime() const { return scene_->runtime(); }

// Returns a fresh list of non-owning pointers, so adding or moving children does not disturb a
// loop over the result.
std::vector<Object*> Object::children() const {
    std::vector<Object*> out;
    out.reserve(children_.size());
    for (const auto& c : children_) out.push_back(c.get());
    return out;
}

Object& Object::AddChild(const std::string& childName) {
    // The constructor is private, so std::make_unique cannot reach it.
    auto owned = std::unique_ptr<Object>(new Object(*scene_, childName));
    Object& ref = *owned;
    ref.parent_ = this;
    children_.push_back(std::move(owned));
    // Called once the child is linked and owned, so the runtime sees it in its final place.
    runtime().OnObjectCreated(ref);
    return ref;
}

// Starts at the parent, so an object is not a child of itself.
bool Object::IsChildOf(const Object& ancestor) const {
    for (const Object* o = parent_; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

void Object::SetSceneRecursive(Scene& s) {
    scene_ = &s;
    for (auto& c : children_) c->SetSceneRecursive(s);
}

void Object::SetParent(Object* newParent) {
    // Moving to the current parent keeps the sibling order. A root given nullptr is not stopped
    // here and goes to the end of the roots.
    if (newParent == parent_ && newParent) return;
    // A cycle would make the upward walks, such as activeInHierarchy, endless.
    if (newParent == this || (newParent && newParent->IsChildOf(*this))) {
        Log::Error("Cannot move object '" + Printable(name) + "' under itself");
        return;
    }
    // Must be read before parent_ changes, as the answer depends on the old ancestors.
    const bool wasActive = activeInHierarchy();
    // Take ownership out of the current owner.
    std::unique_ptr<Object> self;
    auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == this) {
            self = std::move(*it);
            siblings.erase(it);
            break;
        }
    }
    if (!self) return;
    if (newParent) {
        parent_ = newParent;
        // The whole subtree has to change scene together, since each object finds its runtime and
        // root list through scene_.
        if (newParent->scene_ != scene_) SetSceneRecursive(*newParent->scene_);
        newParent->children_.push_back(std::move(self));
    } else {
        parent_ = nullptr;
        scene_->roots_.push_back(std::move(self));
    }
    runtime().NoteStructureChanged();
    const bool nowActive = activeInHierarchy();
    if (!wasActive && nowActive) runtime().Activate(*this);
    else if (wasActive && !nowActive) runtime().Deactivate(*this);
}

int Object::siblingIndex() const {
    const auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Object::SetSiblingIndex(int index) {
    auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    int current = siblingIndex();
    // Also keeps an empty list away from the clamp below, whose upper bound would be -1.
    if (current < 0) return;
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (index == current) return;
    auto self = std::move(siblings[static_cast<size_t>(current)]);
    siblings.erase(siblings.begin() + current);
    // The index is the final position, counted after removal: moving A to 2 in A, B, C, D leaves
    // B, C, D, and inserting there gives B, C, A, D.
    siblings.insert(siblings.begin() + index, std::move(self));
    runtime().NoteStructureChanged();
}

void Object::SetAsLastSibling() {
    const auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    SetSiblingIndex(static_cast<int>(siblings.size()) - 1);
}

// Empty segments are skipped, so "Panel//Title" equals "Panel/Title" and an empty path returns
// this object. Among children with the same name the first is taken, with no return to try a later
// one if the rest of the path fails.
Object* Object::FindChild(std::string_view pathText) const {
    const Object* current = this;
    while (!pathText.empty()) {
        auto slash = pathText.find('/');
        std::string_view segment = pathText.substr(0, slash);
        pathText = slash == std::string_view::npos ? std::string_view{} : pathText.substr(slash + 1);
        if (segment.empty()) continue;
        const Object* next = nullptr;
        for (const auto& c : current->children_) {
            if (c->name == segment) {
                next = c.get();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Object*>(current);
}

std::string Object::path() const {
    std::string p = name;
    for (const Object* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
    return p;
}

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    runtime().NoteStructureChanged();
    // Under an inactive parent both readings are false, so only the flag changes and no activation
    // step runs.
    const bool nowActive = activeInHierarchy();
    if (!wasActive && nowActive) runtime().Activate(*this);
    else if (wasActive && !nowActive) runtime().Deactivate(*this);
}

// AddComponent calls this after storing the component and clearing the lookup cache, so a lookup
// made from here can find it.
void Object::RegisterComponent(Component& c) { runtime().OnComponentAdded(c); }

// found separates a remembered "no such component", which is a null answer, from a type not asked
// for yet.
void* Object::CachedLookup(const std::type_info& type, bool& found) const {
    for (const auto& [t, c] : lookups_) {
        // The pointer test is a quick first try; the same type can have more than one type_info
        // object, so equality is checked too.
        if (t == &type || *t == type) {
            found = true;
            return c;
        }
    }
    found = false;
    return nullptr;
}

// Adds without looking for duplicates; GetComponent calls it only after a miss.
void Object::RememberLookup(const std::type_info& type, void* answer) const { lookups_.emplace_back(&type, answer); }

void Object::KeepAcrossLoads() {
    Scene& kept = runtime().keptScene();
    if (scene_ == &kept) return;
    // The search below covers only roots, so a nested object is detached first. SetParent also
    // activates it if an inactive ancestor was all that held it back.
    if (parent_) SetParent(nullptr);
    auto& roots = scene_->roots_;
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (it->get() == this) {
            auto self = std::move(*it);
            roots.erase(it);
            // No activity check is needed here: a root's activity depends on its own flag alone,
            // which the move leaves unchanged.
            SetSceneRecursive(kept);
            kept.roots_.push_back(std::move(self));
            runtime().NoteStructureChanged();
            return;
        }
    }
}

}  // namespace Engine
