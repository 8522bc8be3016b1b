/*
 * Keeps clips in a list searched by name from the front, which preserves the order they were
 * added.
 */
#include "engine/media/ClipLibrary.h"

namespace Engine {

void ClipLibrary::Add(std::shared_ptr<AudioClip> clip) {
    if (!clip) return;
    for (auto& c : clips_) {
        if (c->name == clip->name) {
            // Replaces in place, so the new clip takes the earlier one's position in names().
            c = std::move(clip);
            return;
        }
    }
    clips_.push_back(std::move(clip));
}

std::shared_ptr<AudioClip> ClipLibrary::Get(const std::string& name) const {
    for (const auto& c : clips_)
        if (c->name == name) return c;
    return nullptr;
}

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    for (const auto& c : clips_) out.push_back(c->name);
    return out;
}

}  // namespace Engine
