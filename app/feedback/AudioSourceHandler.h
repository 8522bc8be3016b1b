#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Larkspur {

// Marks the object that carries the app's one audio source. The first handler keeps its object
// across every later scene load; any later one destroys its own object, so the first scene's
// source serves every scene.
class AudioSourceHandler : public Engine::Component {
public:
    // The first handler created; read-only to others.
    static const Engine::Ref<AudioSourceHandler>& Instance;

    void OnCreate() override;

private:
    static Engine::Ref<AudioSourceHandler> instance_;
};

}  // namespace Larkspur
