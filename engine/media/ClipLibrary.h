#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/media/AudioClip.h"

namespace Engine {

// Clips by name, in the order they were added. A clip added under a name already taken
// replaces the earlier one.
class ClipLibrary {
public:
    void Add(std::shared_ptr<AudioClip> clip);
    // nullptr when there is none of that name.
    std::shared_ptr<AudioClip> Get(const std::string& name) const;
    bool Has(const std::string& name) const { return Get(name) != nullptr; }
    std::vector<std::string> names() const;
    int count() const { return static_cast<int>(clips_.size()); }

private:
    std::vector<std::shared_ptr<AudioClip>> clips_;
};

}  // namespace Engine
