#include "app/scenes/NavBarSection.h"

#include "app/login/ParentLock.h"
#include "app/navigation/NavBarHandler.h"
#include "app/presentation/NavBarSlideAnim.h"
#include "app/scenes/App.h"
#include "app/scenes/SectionWidgets.h"
#include "app/scenes/UiKit.h"
#include "app/widgets/ModalPanel.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasGroup.h"

namespace Larkspur::Scenes {

using namespace UiKit;
using Engine::Object;

namespace {
// Above the chart list and the chart view, below the login canvas.
constexpr int kNavSortingOrder = 40;
constexpr float kBarWidth = 75;
// The tab: wide enough for a thumb, with a menu sign beside the arrows, in the top left corner,
// where every screen keeps its first line clear of it.
constexpr float kTabWidth = Theme::navTabWidth;
constexpr float kTabHeight = Theme::navTabHeight;
constexpr float kBarTop = Theme::navTabTop;  // from the top of the screen
}  // namespace

NavBarSlideAnim& BuildNavBar(Engine::Scene& scene, bool startHidden) {
    Object& canvas = MakeCanvas(scene, "NavBar", kNavSortingOrder);
    // Out of sight while a pop-up covers the screen: the bar floats above the screens' canvases,
    // and would otherwise sit on the pop-up's rows.
    auto& group = canvas.AddComponent<Engine::CanvasGroup>();
    canvas.AddComponent<Utility::HideWhileModal>().group = group;
    // While the bar is out, a light shade over the screen takes the taps beside it (and puts the
    // bar away), so its buttons never sit half over the screen's own.
    auto& shade = MakeImage(canvas, "Shade", {Theme::ink.r, Theme::ink.g, Theme::ink.b, 0.15f});
    shade.object().rect.Fill();
    shade.object().SetActive(false);
    // The tab puts the bar away too: a screen reader is not told of the shade.
    Decorative(shade.object());
    auto& bar = MakeTile(canvas, "Bar", Theme::ink, 0.2f);
    bar.object().rect.anchorMin = bar.object().rect.anchorMax = {0, 1};
    bar.object().rect.pivot = {0, 1};
    bar.object().rect.anchoredPosition = {0, -kBarTop};
    bar.object().rect.sizeDelta = {kBarWidth, 228};
    auto& handler = bar.object().AddComponent<Navigation::NavBarHandler>();
    auto& slide = bar.object().AddComponent<NavBarSlideAnim>();
    slide.slideTime = 0.3f;
    slide.slideDistance = -kBarWidth;
    slide.startHidden = startHidden;

    struct Entry {
        const char* name;
        const char* icon;
        const char* label;
        int scene;
    };
    const Entry entries[] = {
        {"ChartsButton", "\xE2\xAD\x90", N_("Charts"), kMainScene},                      // a star
        {"TasksButton", "\xF0\x9F\x93\x8B", N_("Tasks"), kTaskScene},                    // a clipboard
        {"SettingsButton", "\xE2\x9A\x99\xEF\xB8\x8F", N_("Settings"), kSettingsScene},  // a gear
    };
    Engine::Ref<Navigation::NavBarHandler> handlerRef(handler);
    float y = -6;
    for (const auto& e : entries) {
        auto& button = MakeButton(bar.object(), e.name, "", Theme::ink);
        PlaceAt(button.object(), {0.5f, 1}, {0, y}, {63, 68});
        button.object().rect.pivot = {0.5f, 1};
        auto& icon = MakeText(button.object(), "Icon", e.icon, 27);
        icon.font = Theme::emojiFont;
        Stretch(icon.object(), 0, 22, 0, 0);
        auto& label = MakeText(button.object(), "Name", Tr(e.label), Theme::minTextSize,
                               Engine::TextAnchor::MiddleCenter, Theme::onPrimary);
        BottomStrip(label.object(), 22, 2);
        const int index = e.scene;
        SectionWidgets::OnClick(button, [handlerRef, index] {
            if (handlerRef) handlerRef->GetButtonIndex(index);
        });
        // The task catalogue and the settings are the parent's.
        if (index != kMainScene) Login::ParentLock::GuardButton(button);
        y -= 74;
    }

    // The tab stays in view when the bar is out.
    auto& tab = MakeButton(bar.object(), "ToggleButton", "", Theme::ink);
    tab.object().rect.anchorMin = tab.object().rect.anchorMax = {1, 1};
    tab.object().rect.pivot = {0, 1};
    tab.object().rect.sizeDelta = {kTabWidth, kTabHeight};
    Round(*tab.object().GetComponent<Engine::Image>(), 0.3f);
    Name(tab.object(), Tr("Menu"));
    // The menu sign, and beside it the arrows that say which way the bar goes.
    auto& menu = MakeText(tab.object(), "Icon", "\u2630", 22, Engine::TextAnchor::MiddleCenter, Theme::onPrimary);
    Stretch(menu.object(), 2, 0, 20, 0);
    menu.raycastTarget = false;
    auto& arrows = MakeText(tab.object(), "Arrows", NavBarSlideAnim::kInArrows, Theme::minTextSize,
                            Engine::TextAnchor::MiddleCenter, Theme::onPrimary);
    Stretch(arrows.object(), 28, 2, 2, 2);
    arrows.raycastTarget = false;
    slide.toggleText = arrows;
    slide.shade = shade.object();
    Engine::Ref<NavBarSlideAnim> slideRef(slide);
    auto& shadeButton = shade.object().AddComponent<Engine::Button>();
    // Taps only, as the screen reader's: the keyboard has the tab to put the bar away.
    shadeButton.navigation.mode = Engine::Selectable::Navigation::Mode::None;
    shadeButton.onClick.Subscribe([slideRef] {
        if (slideRef && slideRef->isIn) slideRef->SlideOut();
    });
    SectionWidgets::OnClick(tab, [slideRef] {
        if (slideRef) slideRef->ToggleSlide();
    });
    return slide;
}

}  // namespace Larkspur::Scenes
