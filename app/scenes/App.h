#pragma once

namespace Engine {
class Runtime;
}

namespace Larkspur::Scenes {

// The app's build list: scenes by build index.
enum SceneIndex : int { kStartScene = 0, kFallbackScene = 1, kMainScene = 2, kTaskScene = 3, kSettingsScene = 4 };

// Makes a runtime into the app: its engine systems and its scenes.
class App {
public:
    static void Configure(Engine::Runtime& runtime);
};

}  // namespace Larkspur::Scenes
