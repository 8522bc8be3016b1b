#include "app/scenes/MainScene.h"

#include "app/scenes/CommonSections.h"
#include "app/scenes/UiKit.h"
#include "engine/core/Scene.h"

namespace Larkspur::Scenes {

using namespace UiKit;

void MainScene::Build(Engine::Scene& scene) {
    Engine::Object& managers = BuildManagers(scene);

    // The chart list screen.
    Engine::Object& profiles = MakeCanvas(scene, "ProfileCanvas");
    profiles.tag = "ProfileCanvas";
    Engine::Object& page = MakePanel(profiles, "Page", Theme::background);
    auto& title = MakeHeading(page, "Title", "My Star Charts", Theme::titleSize);
    TopStrip(title.object(), 110, 20);
    BuildInfoButton(page, "Here are your children's star charts. Tap a chart to give stars for the tasks done today.");

    BuildInfoPanel(scene, managers);
}

}  // namespace Larkspur::Scenes
