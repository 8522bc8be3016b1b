#pragma once
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class Scene;

// The build list: scenes by build index, each built by a builder function.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    struct Entry {
        std::string name;
        Builder build;
    };

    void SetBuildList(std::vector<Entry> scenes) { scenes_ = std::move(scenes); }
    int AddScene(std::string name, Builder build) {
        scenes_.push_back({std::move(name), std::move(build)});
        return static_cast<int>(scenes_.size()) - 1;
    }
    int sceneCountInBuildSettings() const { return static_cast<int>(scenes_.size()); }
    const Entry& entry(int index) const { return scenes_.at(static_cast<size_t>(index)); }

    // The scene loaded when building a requested scene throws; -1 for none.
    int fallbackIndex = -1;

private:
    std::vector<Entry> scenes_;
};

}  // namespace Engine
