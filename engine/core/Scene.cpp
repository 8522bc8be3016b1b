/*
 * Builds a scene's root objects and finds them by name or by path. A root is stored before the
 * runtime is told of it, so a lookup made from that notice already sees it. The pointers handed
 * out do not own anything.
 */
#include "engine/core/Scene.h"

#include "engine/core/Runtime.h"

namespace Engine {

Scene::Scene(Runtime& runtime, int buildIndex, std::string name)
    : runtime_(&runtime), buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() { roots_.clear(); }

Object& Scene::CreateObject(const std::string& objectName) {
    auto owned = std::unique_ptr<Object>(new Object(*this, objectName));
    Object& ref = *owned;
    roots_.push_back(std::move(owned));
    runtime_->OnObjectCreated(ref);
    return ref;
}

std::vector<Object*> Scene::roots() const {
    std::vector<Object*> out;
    out.reserve(roots_.size());
    for (const auto& r : roots_) out.push_back(r.get());
    return out;
}

Object* Scene::FindRoot(std::string_view rootName) const {
    for (const auto& r : roots_)
        if (r->name == rootName) return r.get();
    return nullptr;
}

Object* Scene::Find(std::string_view path) const {
    // For "Main/ChartList", slash is 4, giving root "Main" and the rest "ChartList".
    auto slash = path.find('/');
    Object* root = FindRoot(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    return root->FindChild(path.substr(slash + 1));
}

}  // namespace Engine
