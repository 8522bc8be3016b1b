/*
 * Forwards the engine's audio events to the page's player in order. ClipId sends a clip's samples
 * on first use, so the page has them before an event names their id.
 */
#include "web/WebAudio.h"

#include <emscripten.h>

#include "engine/media/AudioClip.h"

// clang-format off
EM_JS(void, larkspur_audio_clip, (int id, const float* samples, int count, int frequency), {
  Module.audio.clip(id, HEAPF32.slice(samples >> 2, (samples >> 2) + count), frequency);
});
EM_JS(void, larkspur_audio_event, (int kind, int clip, double source, float gain, int loop), {
  Module.audio.event(kind, clip, source, gain, loop);
});
// clang-format on

namespace Web {

int WebAudio::ClipId(const std::shared_ptr<const Engine::AudioClip>& clip) {
    auto it = clips_.find(clip.get());
    if (it != clips_.end()) return it->second.first;
    // Entries are never removed, so size plus one is always a new id, and 0 stays free to mean no
    // clip.
    const int id = static_cast<int>(clips_.size()) + 1;
    clips_.emplace(clip.get(), std::make_pair(id, clip));
    larkspur_audio_clip(id, clip->samples().data(), clip->sampleCount(), clip->frequency());
    return id;
}

void WebAudio::Play(const std::vector<Engine::AudioEvent>& events) {
    for (const Engine::AudioEvent& e : events) {
        const int kind = static_cast<int>(e.kind);
        const int clip = e.kind == Engine::AudioEvent::Kind::Stop || !e.data ? 0 : ClipId(e.data);
        // A stop needs no clip and goes out with 0; other events without clip data are skipped.
        if (e.kind != Engine::AudioEvent::Kind::Stop && clip == 0) continue;
        larkspur_audio_event(kind, clip, static_cast<double>(e.source), e.gain, e.loop ? 1 : 0);
    }
}

}  // namespace Web
