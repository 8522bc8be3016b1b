/*
 * Builds the splash as one object tree: the managers first, then a full-screen panel that carries
 * the fade group and its handler, then the badge, the texts and a see-through button on top of
 * them. A tap goes from that button to the handler's OnContinue, and the handler in turn holds the
 * button's object.
 */
#include "app/scenes/StartScene.h"

#include "app/scenes/CommonSections.h"
#include "app/scenes/UiKit.h"
#include "app/shell/SplashHandler.h"
#include "app/widgets/ElementPulser.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasGroup.h"

namespace Larkspur::Scenes {

using namespace UiKit;

void StartScene::Build(Engine::Scene& scene) {
    Engine::Object& managers = BuildManagers(scene);

    Engine::Object& canvas = MakeCanvas(scene, "Start");
    Engine::Object& splash = MakePanel(canvas, "Splash", Theme::background);
    splash.AddComponent<Engine::CanvasGroup>();
    auto& handler = splash.AddComponent<SplashHandler>();
    handler.fadeDuration = kSplashFadeDuration;

    auto& badge = MakeTile(splash, "Badge", Theme::star, 0.5f);
    // PlaceAt uses the anchor as the pivot too. On a 960 high screen the badge spans about 459 to
    // 679 from the bottom, and the title, up to about 455, just clears it.
    PlaceAt(badge.object(), {0.5f, 0.62f}, {0, 0}, {220, 220});
    auto& star = MakeText(badge.object(), "Star", "\xE2\xAD\x90", 130);  // a star
    star.font = Theme::emojiFont;
    star.object().rect.Fill();

    auto& title = MakeHeading(splash, "Title", "Larkspur", 64);
    PlaceAt(title.object(), {0.5f, 0.42f}, {0, 0}, {480, 90});
    auto& subtitle = MakeText(splash, "Subtitle", Tr("A star for every little win"), Theme::bodySize,
                              Engine::TextAnchor::MiddleCenter, Theme::inkSoft);
    PlaceAt(subtitle.object(), {0.5f, 0.35f}, {0, 0}, {480, 50});

    // The whole screen is the continue prompt; its text pulses gently.
    auto& prompt = MakeButton(splash, "ContinuePanel", "", Rgb(0xFFFFFF, 0));
    prompt.object().rect.Fill();
    // The button's image has alpha 0 and is there to catch the tap, so the tint is switched off.
    prompt.colorTint = false;
    auto& hint = MakeText(prompt.object(), "ContinueText", Tr("Tap to continue"), Theme::headingSize,
                          Engine::TextAnchor::MiddleCenter, Theme::primary);
    hint.bold = true;
    PlaceAt(hint.object(), {0.5f, 0.16f}, {0, 0}, {420, 70});
    auto& pulser = hint.object().AddComponent<Animation::ElementPulser>();
    pulser.moveTime = 0.8f;
    pulser.scaleAmount = 1.08f;
    handler.continuePanelGO = prompt.object();
    Engine::Ref<SplashHandler> splashRef(handler);
    prompt.onClick.Subscribe([splashRef] {
        if (splashRef) splashRef->OnContinue();
    });

    BuildInfoPanel(scene, managers);
}

}  // namespace Larkspur::Scenes
