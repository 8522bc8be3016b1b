#pragma once

namespace Engine {
class Scene;
}

namespace Larkspur::Scenes {

// Scene 4, the settings: the version and the rights line (five taps on the version open the
// developer panel), the sound, vibration and logging switches, the reminder panel, the device's
// notification settings, the set-up guide again, the maker's web pages and, behind a long press
// and a question, the reset of all data. The navigation bar leads back.
class SettingsScene {
public:
    static void Build(Engine::Scene& scene);
};

}  // namespace Larkspur::Scenes
