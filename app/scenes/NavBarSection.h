#pragma once

namespace Engine {
class Scene;
}

namespace Larkspur {
class NavBarSlideAnim;
}

namespace Larkspur::Scenes {

// The navigation bar at the left edge ("NavBar/Bar"): one button per scene (ChartsButton to the
// chart list, TasksButton to the task catalogue, SettingsButton to the settings), and a tab with
// arrows (NavBar/Bar/ToggleButton) that slides it in and out. It slides out by itself when a
// chart is opened. Scenes with content at the left edge start it hidden, the tab showing.
NavBarSlideAnim& BuildNavBar(Engine::Scene& scene, bool startHidden);

}  // namespace Larkspur::Scenes
