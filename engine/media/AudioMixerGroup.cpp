/*
 * Builds a group's path by recursing through its parents.
 */
#include "engine/media/AudioMixerGroup.h"

namespace Engine {

std::string AudioMixerGroup::path() const {
    if (auto p = parent()) return p->path() + "/" + name;
    return name;
}

}  // namespace Engine
