#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class Runtime;

// A loaded scene: its root objects, in order. Owns them.
class Scene {
public:
    Scene(Runtime& runtime, int buildIndex, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }
    Runtime& runtime() const { return *runtime_; }

    Object& CreateObject(const std::string& objectName);
    std::vector<Object*> roots() const;
    Object* FindRoot(std::string_view rootName) const;
    // A path of names from a root: "Main/ChartList/NewChartButton".
    Object* Find(std::string_view path) const;

private:
    friend class Object;
    friend class Runtime;
    Runtime* runtime_;
    int buildIndex_;
    std::string name_;
    std::vector<std::unique_ptr<Object>> roots_;
};

}  // namespace Engine
