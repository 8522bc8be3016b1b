/*
 * Builds the welcome card on its own canvas and wires its close button to a confirm sound and the
 * panel's fade-out. The guide component is returned to the caller, which starts it, as the
 * settings page does with RunSetUpGuide.
 */
#include "app/scenes/SetUpGuideSection.h"

#include "app/audio/SoundManager.h"
#include "app/guides/FirstSetUpGuide.h"
#include "app/scenes/SectionWidgets.h"
#include "app/scenes/UiKit.h"
#include "app/widgets/CloseOnBack.h"
#include "app/widgets/PanelOpenCloseAnim.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Overlay.h"

namespace Larkspur::Scenes {

using namespace UiKit;
using Engine::Object;

namespace {
// Above the login canvas: the guide is read first, then the PIN is made.
constexpr int kGuideSortingOrder = 60;

// N_ only marks the text for translation; the lookup happens in Tr when the card is built.
constexpr const char* kSteps = N_(
    "1. Create a pin so that only grown-ups can change the charts.\n\n"
    "2. Tap \"New Chart\" and give each child a chart with a name and an icon.\n\n"
    "3. Open a chart and add the tasks your child works on this week.\n\n"
    "4. Tap a day's star each time a task is done, and set a goal with a reward.\n\n"
    "5. At the start of a new week, clear the stars and begin again.");
}  // namespace

Guides::FirstSetUpGuide& BuildSetUpGuide(Engine::Scene& scene) {
    Object& canvas = MakeCanvas(scene, "SetUpGuide", kGuideSortingOrder);
    auto& guide = canvas.AddComponent<Guides::FirstSetUpGuide>();

    Object& panel = MakePanel(canvas, "Panel", Theme::scrim);
    panel.AddComponent<Utility::CloseOnBack>();
    panel.AddComponent<Engine::CanvasGroup>();
    panel.AddComponent<PanelOpenCloseAnim>().fadeTime = 0.3f;
    auto& card = MakeTile(panel, "Card", Theme::surface, 0.08f);
    Place(card.object(), {0.05f, 0.04f}, {0.95f, 0.96f});
    auto& title = MakeHeading(card.object(), "Title", Tr("Welcome to Larkspur!"), Theme::titleSize);
    TopStrip(title.object(), 56, 8);
    auto& steps = MakeText(card.object(), "Steps", Tr(kSteps), Theme::bodySize, Engine::TextAnchor::UpperLeft);
    // The title ends 8 + 56 = 64 units from the card's top and the button 12 + 52 = 64 from its
    // bottom, so insets of 72 and 68 clear both.
    Stretch(steps.object(), 20, 72, 20, 68);
    auto& close = MakeButton(card.object(), "CloseButton", Tr("Let's start!"), Theme::primary);
    PlaceAt(close.object(), {0.5f, 0}, {0, 12}, {195, 52});
    close.object().rect.pivot = {0.5f, 0};
    auto& overlay = panel.AddComponent<Engine::Overlay>();
    // Confirm and cancel lead to the same button, so either runs the one click handler below.
    overlay.defaultButton = close;
    overlay.cancelButton = close;

    // The dereference relies on the animation having been added to the panel above.
    Engine::Ref<PanelOpenCloseAnim> anim(*panel.GetComponent<PanelOpenCloseAnim>());
    SectionWidgets::OnClick(close, [anim] {
        if (Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayConfirmClip();
        if (anim) anim->PanelFadeOut();
    });
    guide.guidePanelGO = panel;
    return guide;
}

}  // namespace Larkspur::Scenes
