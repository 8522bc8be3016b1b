#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"

namespace Engine {

class Scene;
class Runtime;

// Until the end of the frame in which it is destroyed, an object and its components are still
// found by GetComponent and among their parent's children; Refs to them read as missing at once.
// A UI object: a name, a tag, an active flag, a parent and ordered children, its components
// and its rect. Owned by its parent (or its scene when it is a root).
class Object : public Trackable {
public:
    ~Object() override;

    std::string name;
    std::string tag;
    int layer = 0;
    RectTransform rect;

    // Hierarchy.
    Object* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Object* child(int index) const { return children_.at(static_cast<size_t>(index)).get(); }
    std::vector<Object*> children() const;
    Object& AddChild(const std::string& childName);
    // Moves this object under another (nullptr: a root of its scene) as its last child.
    void SetParent(Object* newParent);
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A child by a path of names, "Panel/Title"; nullptr when there is none.
    Object* FindChild(std::string_view path) const;
    bool IsChildOf(const Object& ancestor) const;
    // Names from the scene root: "Main/ChartList/NewChartButton".
    std::string path() const;

    // Activity.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    // Components.
    template <typename T, typename... A>
    T& AddComponent(A&&... args);
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool isDestroyed() const { return !alive(); }
    Scene& scene() const { return *scene_; }
    Runtime& runtime() const;
    std::uint64_t creationIndex() const { return creationIndex_; }

    // Makes this root object part of the scene kept across scene loads.
    void KeepAcrossLoads();

private:
    friend class Scene;
    friend class Runtime;
    Object(Scene& scene, std::string name);
    void RegisterComponent(Component& c);
    void SetSceneRecursive(Scene& s);
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool stopAtFirst) const;

    // GetComponent<T> answers by type are kept until the object's components change: layout and
    // input ask the same few questions of every object every frame.
    // The answer is kept as the T* it was (as void*), so it converts back without another cast.
    void* CachedLookup(const std::type_info& type, bool& found) const;
    void RememberLookup(const std::type_info& type, void* answer) const;
    void ForgetLookups() const { lookups_.clear(); }

    Scene* scene_;
    Object* parent_ = nullptr;
    mutable std::vector<std::pair<const std::type_info*, void*>> lookups_;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool destroyQueued_ = false;
    std::uint64_t creationIndex_ = 0;
};

template <typename T, typename... A>
T& Object::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Engine::Component");
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *owned;
    ref.object_ = this;
    // Known from the class: only components that declare an update step are visited each frame.
    ref.hasOwnUpdate_ = !std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>;
    components_.push_back(std::move(owned));
    ForgetLookups();
    RegisterComponent(ref);
    return ref;
}

template <typename T>
T* Object::GetComponent() const {
    bool found = false;
    void* cached = CachedLookup(typeid(T), found);
    if (found) return static_cast<T*>(cached);
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) {
            RememberLookup(typeid(T), static_cast<void*>(const_cast<std::remove_const_t<T>*>(t)));
            return t;
        }
    }
    RememberLookup(typeid(T), nullptr);
    return nullptr;
}

template <typename T>
std::vector<T*> Object::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <typename T>
void Object::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool stopAtFirst) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
            if (stopAtFirst) return;
        }
    }
    for (const auto& ch : children_) {
        ch->CollectInChildren(out, includeInactive, stopAtFirst);
        if (stopAtFirst && !out.empty()) return;
    }
}

template <typename T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <typename T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <typename T>
T* Object::GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_) {
        if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

}  // namespace Engine
