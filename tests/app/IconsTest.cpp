/*
 * Runs the icon picker in a small scene: a manager looks up icons by id, a populator builds one
 * button per list entry under a grid, and a selector on each button reports the tap. A tap goes
 * from the button to the manager's SelectedIconIdEvent, hides the panel, shows the preview and
 * plays a click. IconScene holds the runtime and the event record that the tests share, and its
 * entries and withManager must be set before Build().
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FeedbackTestSupport.h"
#include "app/audio/AppClips.h"

#include "app/icons/IconCatalogue.h"
#include "app/icons/IconId.h"
#include "app/icons/IconListBuilder.h"
#include "app/icons/IconManager.h"
#include "app/icons/IconPopulator.h"
#include "app/icons/IconSelector.h"
#include "engine/core/Runtime.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

using namespace Engine;
using namespace Larkspur::Icons;

namespace {

// Each call makes a separate sprite, so the tests can tell by pointer which entry a lookup chose.
std::shared_ptr<Sprite> MakeSprite(const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    return s;
}

// The icon button template: root (selector) -> frame (button) -> an "Icon" image, a plain
// image, and an "Icon" image one level deeper that must stay untouched.
void IconButtonTemplate(Object& root) {
    // This function serves as the template itself: the populator and Instantiate receive it and it
    // fills the root object they supply.
    root.AddComponent<IconSelector>();
    Object& frame = root.AddChild("Frame");
    frame.AddComponent<Image>();
    frame.AddComponent<Button>();
    Object& icon = frame.AddChild("Icon");
    icon.tag = "Icon";
    icon.AddComponent<Image>();
    frame.AddChild("Background").AddComponent<Image>();
    Object& holder = frame.AddChild("Holder");
    Object& deep = holder.AddChild("DeepIcon");
    // Carries the same tag as the real icon, so only its depth can keep it from being given a
    // sprite.
    deep.tag = "Icon";
    deep.AddComponent<Image>();
}

// A selection panel over a grid, its icon list held by an inactive object, and a preview that
// shows again when the panel closes.
struct IconScene : FeedbackTest::FeedbackFixture {
    Runtime rt;
    std::vector<std::pair<int, std::shared_ptr<Sprite>>> entries;
    bool withManager = true;
    // Ids in the order in which the event raised them. Comparing the whole vector also catches an
    // event raised twice.
    std::vector<int> picked;

    // Builds the scene from entries, starts the runtime and runs one frame, because the populator
    // adds its buttons in the first frame and not at the start.
    void Build() {
        rt.sceneManager().AddScene("Icons", [this](Scene& s) {
            FeedbackTest::Build::SharedSource(s);
            FeedbackTest::Build::Managers(s).object().name = "Sound";
            Object& managers = s.CreateObject("Managers");
            auto& manager = managers.AddComponent<IconManager>();
            Object& list = managers.AddChild("IconList");
            for (size_t i = 0; i < entries.size(); ++i) {
                Object& e = list.AddChild("Entry" + std::to_string(i));
                e.AddComponent<IconId>().iconId = entries[i].first;
                e.AddComponent<Image>().sprite = entries[i].second;
                // The manager's list follows the order of entries, which decides both the order of
                // the buttons and which of two equal ids wins.
                manager.IconList.emplace_back(e);
            }
            // The entries sit under an inactive object, so lookups have to work on components that
            // are not active.
            list.SetActive(false);
            Object& panel = s.CreateObject("IconPanel");
            Object& grid = panel.AddChild("Grid");
            // A child that was there before the populator ran. It stays first, so the buttons
            // start at child 1.
            grid.AddChild("Header");
            auto& populator = grid.AddComponent<IconPopulator>();
            // Left unset for the test of a populator without a manager.
            if (withManager) populator.iconManager = manager;
            populator.iconSelectionGO = IconButtonTemplate;
            Object& preview = s.CreateObject("Preview");
            // Hidden at first, so that seeing it active later shows the panel was really closed
            // through toShow.
            preview.SetActive(false);
            manager.toHide.emplace_back(panel);
            manager.toShow.emplace_back(preview);
            manager.SelectedIconIdEvent.Subscribe([this](int id) { picked.push_back(id); });
        });
        rt.Start(0);
        rt.Frame();
    }
    Object& Grid() { return *rt.FindObject("IconPanel/Grid"); }
    IconManager& Manager() { return *rt.FindObject("Managers")->GetComponent<IconManager>(); }
    std::vector<IconSelector*> Buttons() { return Grid().GetComponentsInChildren<IconSelector>(true); }
};

TEST_F(IconScene, LookupTakesTheLastEntryWithTheIdAndFindsNothingForZeroOrUnknownIds) {
    auto first3 = MakeSprite("first3"), later3 = MakeSprite("later3"), five = MakeSprite("five"),
         zero = MakeSprite("zero");
    // Id 3 appears at positions 0 and 2 with different sprites, and id 0 has an entry of its own
    // that lookups must still not return.
    entries = {{3, first3}, {5, five}, {3, later3}, {0, zero}};
    Build();
    IconManager& m = Manager();

    EXPECT_EQ(m.FindIconImage(3)->sprite, later3);
    EXPECT_EQ(m.FindIconImage(5)->sprite, five);

    auto kept = MakeSprite("kept");
    Image target;
    // Zero is in the list, -2 is negative, and 4 and 99 have no entry. In each case the target
    // must keep the sprite it had, so a failed assignment does not blank an image.
    for (int none : {0, -2, 4, 99}) {
        target.sprite = kept;
        EXPECT_EQ(m.FindIconImage(none), nullptr) << none;
        EXPECT_FALSE(m.AssignIconSprite(none, target)) << none;
        EXPECT_EQ(target.sprite, kept) << none;
    }
    EXPECT_TRUE(m.AssignIconSprite(3, target));
    EXPECT_EQ(target.sprite, later3);

    // A destroyed entry no longer counts: the earlier one with the id wins again.
    rt.Destroy(*m.IconList[2].get());
    EXPECT_EQ(m.FindIconImage(3)->sprite, first3);
}

TEST_F(IconScene, PopulatorBuildsOneButtonPerEntryInListOrderShowingItsIcon) {
    std::vector<IconPicture> icons = IconListBuilder::From(IconCatalogue::firstChoiceId);
    // Twenty entries and the header make the 21 children expected below.
    icons.resize(20);
    rt.sceneManager().AddScene("Catalogue", [&](Scene& s) {
        Object& managers = s.CreateObject("Managers");
        auto& manager = managers.AddComponent<IconManager>();
        Object& list = managers.AddChild("IconList");
        // Here the list objects come from IconListBuilder and real catalogue entries, not from the
        // hand-made entries of the fixture.
        manager.IconList = IconListBuilder::Build(list, icons);
        list.SetActive(false);
        Object& grid = s.CreateObject("IconPanel").AddChild("Grid");
        grid.AddChild("Header");
        auto& populator = grid.AddComponent<IconPopulator>();
        populator.iconManager = manager;
        populator.iconSelectionGO = IconButtonTemplate;
    });
    rt.Start(0);
    EXPECT_EQ(Grid().childCount(), 1);  // nothing before the first frame
    rt.Frame();
    ASSERT_EQ(Grid().childCount(), 21);
    EXPECT_EQ(Grid().child(0)->name, "Header");
    rt.Frame();  // the buttons' first frame shows their icons
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        // Child 0 is the header, so entry i is shown by child i + 1.
        Object& button = *Grid().child(i + 1);
        auto* selector = button.GetComponent<IconSelector>();
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->IconId, icons[static_cast<size_t>(i)].iconId);
        const auto sprite = IconCatalogue::SpriteOf(selector->IconId);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->emoji, icons[static_cast<size_t>(i)].emoji);
        // Compares pointers: the selector must hold the same shared sprite that the catalogue
        // hands out for the id, not a second one with the same emoji.
        EXPECT_EQ(selector->iconSprite, sprite);
        EXPECT_EQ(button.FindChild("Frame/Icon")->GetComponent<Image>()->sprite, sprite);
        // Neither the untagged image beside the icon nor the tagged one a level deeper may receive
        // the sprite.
        EXPECT_EQ(button.FindChild("Frame/Background")->GetComponent<Image>()->sprite, nullptr);
        EXPECT_EQ(button.FindChild("Frame/Holder/DeepIcon")->GetComponent<Image>()->sprite, nullptr);
    }
    // Built once: later frames add nothing.
    rt.RunFrames(3);
    EXPECT_EQ(Grid().childCount(), 21);
}

TEST_F(IconScene, TappingAnIconRaisesItsIdLogsItAndClosesThePanel) {
    entries = {{2, MakeSprite("two")}, {7, MakeSprite("seven")}};
    Build();
    ASSERT_EQ(Buttons().size(), 2u);
    // The vector returned by Buttons() is gone after this statement, but the selector it points at
    // belongs to the scene and stays valid.
    IconSelector& seven = *Buttons()[1];
    ASSERT_EQ(seven.IconId, 7);

    // Deactivating and reactivating the button must not wire the click twice.
    seven.object().SetActive(false);
    seven.object().SetActive(true);

    Log::Capture log;
    seven.iconButton->Press();
    // Exactly one 7: a click wired twice by the reactivation above would record two.
    EXPECT_EQ(picked, std::vector<int>{7});
    EXPECT_TRUE(log.Contains(LogLevel::Info, "SelectedIconId: 7"));
    EXPECT_FALSE(rt.FindObject("IconPanel")->activeSelf());
    EXPECT_TRUE(rt.FindObject("Preview")->activeSelf());
    // A record is the clip's name, an @ and the time in whole milliseconds, so a sound at 0.5
    // seconds ends in @500. Comparing with a list of one also proves that the click sounded once.
    EXPECT_EQ(FeedbackTest::AudioRecord(rt),
              std::vector<std::string>{Larkspur::Audio::AppClips::Get(Larkspur::Audio::AppClips::NormalClick)->name +
                                       "@" + std::to_string(std::lround(rt.time().time * 1000))});

    // While inactive the button is not wired.
    rt.FindObject("IconPanel")->SetActive(true);
    seven.object().SetActive(false);
    seven.object().SetActive(true);
    seven.iconButton->Press();
    // picked is not cleared between the taps, so the second 7 stands for this tap alone.
    EXPECT_EQ(picked, (std::vector<int>{7, 7}));
}

TEST_F(IconScene, PopulatorWithoutManagerLogsAnErrorAndBuildsNothing) {
    entries = {{1, MakeSprite("one")}};
    withManager = false;
    // The capture has to start before Build(), because the error is logged while the scene starts
    // and runs its first frame.
    Log::Capture log;
    Build();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Icon Manager not set on Icon Populator"));
    // Only the header is there.
    EXPECT_EQ(Grid().childCount(), 1);
}

TEST_F(IconScene, ButtonWithoutPopulatorWarnsAndChangesNothing) {
    entries = {{1, MakeSprite("one")}};
    Build();
    // Made under the preview and not under the grid, so this button has no populator to report to.
    Object& stray = rt.Instantiate(IconButtonTemplate, *rt.FindObject("Preview"), "Stray");
    auto* selector = stray.GetComponent<IconSelector>();
    ASSERT_NE(selector, nullptr);
    // The preview starts inactive, and the stray button has to be active for its click to be
    // wired.
    rt.FindObject("Preview")->SetActive(true);
    EXPECT_FALSE(selector->iconPopulator);
    Log::Capture log;
    selector->iconButton->Press();
    EXPECT_TRUE(picked.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Icon Populator not set on Icon Selector. Exception: "));
    // The tap stops at the warning: the panel stays open and no click is played.
    EXPECT_TRUE(rt.FindObject("IconPanel")->activeSelf());
    EXPECT_TRUE(FeedbackTest::AudioRecord(rt).empty());
}

}  // namespace
