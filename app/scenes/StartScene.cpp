/*
 * Builds the start screen: a splash panel with the badge, the words and a button over the whole
 * screen, and a SplashHandler that receives the fade time and the button's object. A tap on the
 * button runs the handler's OnContinue. The parts are first placed for an upright screen, and the
 * callback given to Arrange later finds them by name and places them again for the shape of the
 * room. The upright positions therefore stand in both places and have to be changed together, and
 * a renamed part is skipped by the callback.
 */
#include "app/scenes/StartScene.h"

#include "app/animation/ElementPulser.h"
#include "app/scenes/CommonSections.h"
#include "app/scenes/UiKit.h"
#include "app/shell/SplashHandler.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasGroup.h"

namespace Larkspur::Scenes {

namespace {
// Coral on the paper reads at 4.4:1: as large text (24 px and more), which needs 3:1.
constexpr float kLargeText = 24;
}  // namespace

using namespace UiKit;

void StartScene::Build(Engine::Scene& scene) {
    Engine::Object& managers = BuildManagers(scene);

    Engine::Object& canvas = MakeCanvas(scene, "Start");
    Engine::Object& splash = MakePanel(canvas, "Splash", Theme::background);
    splash.AddComponent<Engine::CanvasGroup>();
    auto& handler = splash.AddComponent<SplashHandler>();
    handler.fadeDuration = kSplashFadeDuration;

    auto& badge = MakeTile(splash, "Badge", Theme::star, 0.5f);
    // Upright, the parts run down the middle by anchor height, with 1 as the top edge: badge 0.62,
    // title 0.42, subtitle 0.35, prompt 0.16.
    PlaceAt(badge.object(), {0.5f, 0.62f}, {0, 0}, {165, 165});
    auto& star = MakeText(badge.object(), "Star", "\xE2\xAD\x90", 98);  // a star
    star.font = Theme::emojiFont;
    star.object().rect.Fill();

    auto& title = MakeHeading(splash, "Title", "Larkspur", 48);
    PlaceAt(title.object(), {0.5f, 0.42f}, {0, 0}, {360, 68});
    auto& subtitle = MakeText(splash, "Subtitle", Tr("A star for every little win"), Theme::bodySize,
                              Engine::TextAnchor::MiddleCenter, Theme::inkSoft);
    PlaceAt(subtitle.object(), {0.5f, 0.35f}, {0, 0}, {360, 38});

    // The whole screen is the continue prompt; its text pulses gently.
    auto& prompt = MakeButton(splash, "ContinuePanel", "", Rgb(0xFFFFFF, 0));
    prompt.object().rect.Fill();
    prompt.colorTint = false;
    auto& hint = MakeText(prompt.object(), "ContinueText", Tr("Tap to continue"), kLargeText,
                          Engine::TextAnchor::MiddleCenter, Theme::primary);
    hint.bold = true;
    PlaceAt(hint.object(), {0.5f, 0.16f}, {0, 0}, {315, 52});
    auto& pulser = hint.object().AddComponent<Animation::ElementPulser>();
    pulser.moveTime = 0.8f;
    pulser.scaleAmount = 1.08f;
    handler.continuePanelGO = prompt.object();
    // The handler is held through a Ref that is tested at each tap, so a tap does nothing once the
    // handler is gone.
    Engine::Ref<SplashHandler> splashRef(handler);
    prompt.onClick.Subscribe([splashRef] {
        if (splashRef) splashRef->OnContinue();
    });

    // On a screen on its side the star stands beside the words.
    Arrange(splash, [](Engine::Object& o, const Engine::LayoutRoom& room) {
        const bool side = room.landscape();
        auto place = [&o](const char* name, Engine::Vector2 anchor, Engine::Vector2 size) {
            if (Engine::Object* part = o.FindChild(name)) PlaceAt(*part, anchor, {0, 0}, size);
        };
        place("Badge", side ? Engine::Vector2{0.3f, 0.5f} : Engine::Vector2{0.5f, 0.62f}, {165, 165});
        // Only the anchor depends on the orientation: the title moves from (0.5, 0.42) to (0.68,
        // 0.64) and stays 360 by 68.
        place("Title", side ? Engine::Vector2{0.68f, 0.64f} : Engine::Vector2{0.5f, 0.42f}, {360, 68});
        place("Subtitle", side ? Engine::Vector2{0.68f, 0.5f} : Engine::Vector2{0.5f, 0.35f}, {360, 38});
        // The hint is a child of the button, not of the splash, so it takes a second look-up.
        if (Engine::Object* prompt = o.FindChild("ContinuePanel"))
            if (Engine::Object* hint = prompt->FindChild("ContinueText"))
                PlaceAt(*hint, side ? Engine::Vector2{0.68f, 0.22f} : Engine::Vector2{0.5f, 0.16f}, {0, 0}, {315, 52});
    });

    BuildInfoPanel(scene, managers);
}

}  // namespace Larkspur::Scenes
