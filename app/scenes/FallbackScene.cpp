/*
 * Builds a plain screen with a heading, a message and one button, whose press goes through a
 * SwitchScenes component to the main scene. It uses the same managers and information panel as
 * that scene.
 */
#include "app/scenes/FallbackScene.h"

#include "app/scenes/App.h"
#include "app/scenes/CommonSections.h"
#include "app/scenes/UiKit.h"
#include "app/shell/SwitchScenes.h"
#include "engine/core/Scene.h"

namespace Larkspur::Scenes {

using namespace UiKit;

void FallbackScene::Build(Engine::Scene& scene) {
    Engine::Object& managers = BuildManagers(scene);
    Engine::Object& canvas = MakeCanvas(scene, "Fallback");
    Engine::Object& page = MakePanel(canvas, "Page", Theme::background);

    auto& title = MakeHeading(page, "Title", Tr("Oops!"), 42);
    // The anchors are fractions of the page's height from the bottom, so the three parts spread
    // with the screen: on a page 800 high they sit at 496, 416 and 304.
    PlaceAt(title.object(), {0.5f, 0.62f}, {0, 0}, {360, 68});
    auto& message = MakeText(page, "Message", Tr("That screen could not be opened. Your charts are safe."),
                             Theme::bodySize, Engine::TextAnchor::MiddleCenter, Theme::inkSoft);
    PlaceAt(message.object(), {0.5f, 0.52f}, {0, 0}, {330, 75});

    auto& back = MakeButton(page, "BackToChartsButton", Tr("Back to my charts"));
    PlaceAt(back.object(), {0.5f, 0.38f}, {0, 0}, {270, 60});
    auto& switcher = back.object().AddComponent<SwitchScenes>();
    switcher.sceneNum = kMainScene;
    Engine::Ref<SwitchScenes> switchRef(switcher);
    back.onClick.Subscribe([switchRef] {
        if (switchRef) switchRef->Press();
    });

    BuildInfoPanel(scene, managers);
}

}  // namespace Larkspur::Scenes
