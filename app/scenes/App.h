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

    // The app's own settings for less motion, more contrast and the text size (in percent,
    // 100 to 200), read into Engine::UserPreferences before every scene is built.
    static constexpr const char* kReducedMotionKey = "ReducedMotion";
    static constexpr const char* kHighContrastKey = "HighContrast";
    static constexpr const char* kTextSizeKey = "TextSize";
    static void ApplyStoredPreferences();
};

}  // namespace Larkspur::Scenes
