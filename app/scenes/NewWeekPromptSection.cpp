/*
 * Builds a hidden pop-up with a summary and four buttons, then puts the component that answers
 * them on the page. Each click goes through a checked reference to one method of that component,
 * and three of the four buttons are also handed to the parent lock.
 */
#include "app/scenes/NewWeekPromptSection.h"

#include "app/chart/EditCharts.h"
#include "app/chart/NewWeekPrompt.h"
#include "app/login/ParentLock.h"
#include "app/scenes/SectionWidgets.h"
#include "app/scenes/Theme.h"
#include "app/scenes/UiKit.h"
#include "engine/locale/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Larkspur::Scenes {

using Engine::Object;
namespace W = SectionWidgets;

NewWeekPrompt& BuildNewWeekPrompt(Object& page, EditCharts& editCharts) {
    Object& card = W::MakePopup(page, "NewWeekPrompt", Engine::Tr("A new week has begun"), {345, 420});
    // MakePopup returns the card, where the widgets go; its parent, the root, holds the scrim and
    // is what starts inactive, so the root is the panel handed to the prompt below.
    Object& root = W::PopupRoot(card);
    auto& summary = UiKit::MakeText(card, "Summary", "", Theme::bodySize, Engine::TextAnchor::UpperCenter);
    // Insets run left, bottom, right, top: on the 420-high card this leaves 420 - 250 - 64 = 106
    // for the summary, clear of the first button, whose top is at 176 + 52 = 228.
    UiKit::Stretch(summary.object(), 18, 250, 18, 64);
    UiKit::ShrinkToFit(summary, Theme::minTextSize);
    auto& start = UiKit::MakeButton(card, "StartButton", Engine::Tr("Start the new week"));
    UiKit::PlaceAt(start.object(), {0.5f, 0}, {0, 176}, {300, 52});
    auto& always = UiKit::MakeButton(card, "ByItselfButton", Engine::Tr("Start each new week by itself"),
                                     Theme::secondary, Theme::onPrimary, Theme::smallSize);
    UiKit::PlaceAt(always.object(), {0.5f, 0}, {0, 116}, {300, 48});
    auto& keep = UiKit::MakeButton(card, "KeepGoingButton", Engine::Tr("Keep going"), Theme::surfaceAlt, Theme::ink);
    // Centres at -78 and 78 with width 144 leave a gap of 12 and span 300, flush with the wide
    // buttons above.
    UiKit::PlaceAt(keep.object(), {0.5f, 0}, {-78, 22}, {144, 48});
    auto& later = UiKit::MakeButton(card, "LaterButton", Engine::Tr("Later"), Theme::surfaceAlt, Theme::ink);
    UiKit::PlaceAt(later.object(), {0.5f, 0}, {78, 22}, {144, 48});

    // On the page, which is shown from the start: the pop-up is not.
    auto& prompt = page.AddComponent<NewWeekPrompt>();
    prompt.panel = root;
    prompt.summaryText = summary;
    prompt.editCharts = editCharts;
    Engine::Ref<NewWeekPrompt> ref(prompt);
    W::OnClick(start, [ref] {
        if (ref) ref->StartWeek();
    });
    W::OnClick(always, [ref] {
        if (ref) ref->StartEveryWeekByItself();
    });
    W::OnClick(keep, [ref] {
        if (ref) ref->KeepGoing();
    });
    W::OnClick(later, [ref] {
        if (ref) ref->Later();
    });
    // Starting the week, and deciding not to, are the parent's; "Later" leaves it for them.
    for (Engine::Button* b : {&start, &always, &keep}) Login::ParentLock::GuardButton(*b);
    return prompt;
}

}  // namespace Larkspur::Scenes
