#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/media/AudioEvent.h"

namespace Engine {
class AudioClip;
}

namespace Web {

// Hands what the app's audio sources did to the page's Web Audio player (web/page/audio.js):
// each clip's samples once, then plays, one-shots and stops with their gain. The page starts
// its audio on the first tap, as browsers require; sounds before that are dropped.
class WebAudio {
public:
    void Play(const std::vector<Engine::AudioEvent>& events);

private:
    int ClipId(const std::shared_ptr<const Engine::AudioClip>& clip);
    // Keeps the clips alive so their addresses are not reused for others.
    std::map<const Engine::AudioClip*, std::pair<int, std::shared_ptr<const Engine::AudioClip>>> clips_;
};

}  // namespace Web
