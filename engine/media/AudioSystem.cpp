/*
 * Files each event twice, in a log kept for reading back and in a pending list that TakePending
 * empties, both cut to their newest maxLog events.
 */
#include "engine/media/AudioSystem.h"

#include <string>

#include "engine/core/Runtime.h"

namespace Engine {

AudioSystem& AudioSystem::Of(Runtime& runtime) {
    if (auto* s = runtime.GetSystem<AudioSystem>()) return *s;
    return runtime.AddSystem<AudioSystem>();
}

void AudioSystem::Record(AudioEvent event) {
    log_.push_back(event);
    // With maxLog at 4096, the 4097th event pushes out the first.
    if (log_.size() > maxLog) log_.erase(log_.begin(), log_.begin() + static_cast<long>(log_.size() - maxLog));
    pending_.push_back(std::move(event));
    // A front end that never drains must not make this grow without end.
    if (pending_.size() > maxLog)
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(pending_.size() - maxLog));
}

std::vector<AudioEvent> AudioSystem::TakePending() {
    std::vector<AudioEvent> out;
    // Swapping hands the events over without copying and leaves pending_ empty for the next call.
    out.swap(pending_);
    return out;
}

std::vector<std::string> AudioSystem::PlayedClips() const {
    std::vector<std::string> out;
    for (const auto& e : log_)
        if (e.kind != AudioEvent::Kind::Stop) out.push_back(e.clip);
    return out;
}

void AudioSystem::Clear() {
    log_.clear();
    pending_.clear();
}

}  // namespace Engine
