/*
 * Plays the chart list and the chart view as a user would: it seeds save files in a fresh home,
 * starts the main scene, taps buttons and stars, and checks what is shown, played, vibrated,
 * logged and written to disk. Files are written before the scene starts, because the list is built
 * from them on its first frames. One load of the scene opens one chart; the back button loads the
 * scene again, which rebuilds the list and the view, so references taken earlier must be taken
 * anew. A second fixture pins the clock for the looks that depend on today, and two plain tests
 * check colour and number conversion without a scene.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ChartSceneFixture.h"
#include "app/audio/AppClips.h"
#include "app/chart/ChartSceneManager.h"
#include "app/goal/Celebration.h"
#include "app/goal/DisplayGoalReward.h"
#include "app/goal/GoalSetting.h"
#include "app/icons/IconCatalogue.h"
#include "app/icons/IconSelector.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/profiles/PopulateChildProfiles.h"
#include "app/profiles/ProfileCreator.h"
#include "app/scenes/Theme.h"
#include "app/tasks/PopulateStarChartGrid.h"
#include "app/widgets/ParticleRainbow.h"
#include "driver/LayoutAudit.h"
#include "engine/device/LocalDateTime.h"
#include "engine/media/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"

namespace {

using namespace ChartTest;
using Larkspur::Audio::AppClips;
using Larkspur::Profiles::Profile;

// The scene fixture with shortcuts for the creation panel. It seeds nothing by itself: a test
// writes its files first and then starts the scene.
class ChartsTest : public ChartScene {
protected:
    // Saves three tasks as the catalogue. Charts are seeded from these same tasks because a row
    // whose id is not in the catalogue is dropped from the grid.
    void SeedThreeTasks() {
        catalogue = {MakeTask("aaaaaaaa-0000-0000-0000-000000000001", "Brush teeth"),
                     MakeTask("aaaaaaaa-0000-0000-0000-000000000002", "Tidy room"),
                     MakeTask("aaaaaaaa-0000-0000-0000-000000000003", "Read a book")};
        WriteManage();
    }
    Engine::InputField& Field(Engine::Object& root, const std::string& path) {
        return *root.FindChild(path)->GetComponent<Engine::InputField>();
    }
    // Picks an icon in the creation flow's grid by tapping its button.
    void PickChartIcon(int nth) {
        Engine::Object& panel = *list.iconPanel;
        Tap(*list.createPanel->FindChild("Card/ChooseIconButton"));
        rt->Frame();
        auto selectors = panel.GetComponentsInChildren<Larkspur::Icons::IconSelector>();
        // The index below is not checked by the vector, so a grid with too few icons has to stop
        // the helper here.
        ASSERT_GT(static_cast<int>(selectors.size()), nth);
        // The tap goes to the selector's first child, which is the button, not to the selector
        // itself.
        Tap(*selectors[static_cast<std::size_t>(nth)]->object().child(0));
    }
    // Opens the panel, types the name, picks the grid's first icon and confirms. The new button is
    // on the list afterwards, so a test can tap it without a reload.
    void CreateChart(const std::string& name, bool pickIcon = true) {
        Tap(Find("ChartList/NewChartButton"));
        Field(*list.createPanel, "Card/NameInput").SetText(name);
        if (pickIcon) PickChartIcon(0);
        Tap(*list.createPanel->FindChild("Card/ConfirmButton"));
    }
    // Found by position, the second child of the canvas's second child, so a change to the order
    // of the view's parts shows up here.
    Engine::Text& Title() { return *view.canvas->child(1)->child(1)->GetComponent<Engine::Text>(); }
};

TEST_F(ChartsTest, ChartListShowsOneButtonPerChartAndPopsThemUpAQuarterSecondApart) {
    SeedThreeTasks();
    WriteChart("1", "ava", {}, 0, "", 0);
    WriteChart("2", "Ben", {});
    WriteChart("3", "Cy", {});
    // Started by hand and not with Start(), which runs two frames: the moment wanted is right
    // after the first, when the buttons exist but are still at scale 0.
    rt->Start(2);
    rt->Frame();  // the first frame: the list is built
    auto& buttons = list.populator->profileObjects;
    ASSERT_EQ(buttons.size(), 3u);
    for (const auto& b : buttons) EXPECT_EQ(b->rect.localScale.x, 0.0f);

    // The third button starts 0.1 + 2 x 0.25 s after the first frame and is full size a second later.
    const double first = rt->time().time;
    while (rt->time().time < first + 0.58) rt->Frame();
    // 0.58 s is just short of the third button's start at 0.1 + 0.5 = 0.6 s and past the second's
    // at 0.35 s. The next 0.1 s carries the clock over 0.6.
    EXPECT_EQ(buttons[2]->rect.localScale.x, 0.0f);
    EXPECT_GT(buttons[1]->rect.localScale.x, 0.0f);
    rt->RunFor(0.1);
    EXPECT_GT(buttons[2]->rect.localScale.x, 0.0f);
    // About 0.58 + 0.1 + 1.1 = 1.78 s in all, past the third button's end at 1.6 s.
    rt->RunFor(1.1);
    for (const auto& b : buttons) EXPECT_FLOAT_EQ(b->rect.localScale.x, 1.0f);
    // Without an icon a chart shows its first letter, upper-cased.
    EXPECT_EQ(ChartButton("1")->FindChild("Letter")->GetComponent<Engine::Text>()->text, "A");
}

// The catalogue is kept in a record of its own beside the charts, and that record must not turn up
// on the list as a child.
TEST_F(ChartsTest, OnlyTheManageProfileGivesNoButtons) {
    SeedThreeTasks();
    Start();
    EXPECT_TRUE(list.populator->profileObjects.empty());
    EXPECT_TRUE(log.Contains("No profiles found to generate buttons for"));
}

TEST_F(ChartsTest, ButtonsDrawALetterOnTheChartColourOrAnIconOnDarkGreyAtHalfOpacity) {
    struct Case {
        std::string name;
        std::string colour;
        int icon;
        std::string letter;
        Engine::Color background;
        bool iconShown;
    };
    // Icon 0 stands for no icon, so the letter and the chart's colour show. A colour that does not
    // parse gives white. With an icon, the chart's red gives way to grey 40 of 255 and the letter
    // is not compared.
    const Case cases[] = {
        {"mia", "FF0000FF", 0, "M", {1, 0, 0, 0.5f}, false},
        {"mia", "nonsense", 0, "M", {1, 1, 1, 0.5f}, false},
        {"Zoe", "FF0000FF", 20, "", {40 / 255.f, 40 / 255.f, 40 / 255.f, 0.5f}, true},
    };
    SeedThreeTasks();
    // Saved directly because WriteChart takes no colour. The ids count from 1, so the case at
    // index i belongs to the button with id i + 1.
    for (size_t i = 0; i < std::size(cases); ++i) {
        AppData data;
        data.profileId = std::to_string(i + 1);
        data.profileName = cases[i].name;
        data.profileColourId = cases[i].colour;
        data.profileIconId = cases[i].icon;
        Files().Save(data, data.profileId);
    }
    Start();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name + " " + cases[i].colour);
        Engine::Object& b = *ChartButton(std::to_string(i + 1));
        const auto c = b.GetComponent<Engine::Image>()->color;
        EXPECT_NEAR(c.r, cases[i].background.r, 1e-3);
        EXPECT_NEAR(c.g, cases[i].background.g, 1e-3);
        EXPECT_NEAR(c.b, cases[i].background.b, 1e-3);
        EXPECT_FLOAT_EQ(c.a, 0.5f);
        EXPECT_EQ(b.FindChild("Icon")->activeSelf(), cases[i].iconShown);
        if (!cases[i].iconShown) {
            EXPECT_EQ(b.FindChild("Letter")->GetComponent<Engine::Text>()->text, cases[i].letter);
        }
    }
}

TEST_F(ChartsTest, CreatingChartsTakesTheSmallestFreeIdAndRefusesAnEmptyNameOrNoIcon) {
    SeedThreeTasks();
    // Ids 1 and 3 leave a gap: the first chart made takes 2, and the next, with 1 to 3 in use,
    // takes 4.
    WriteChart("1", "Ava", {});
    WriteChart("3", "Cy", {});
    Start();

    // Refusals change nothing.
    Tap(Find("ChartList/NewChartButton"));
    // Neither name nor icon is set yet, and the warning is about the name, so the name is checked
    // first.
    Tap(*list.createPanel->FindChild("Card/ConfirmButton"));
    DismissWarning();
    // Three blanks are not an empty name, so this time the refusal is about the icon.
    Field(*list.createPanel, "Card/NameInput").SetText("   ");
    Tap(*list.createPanel->FindChild("Card/ConfirmButton"));
    DismissWarning();
    EXPECT_EQ(Warnings(),
              (std::vector<std::string>{"Chart name cannot be empty!", "Please select an icon for your chart!"}));
    // Id 2 is the one a new chart would have taken, so its absence shows that neither refusal
    // saved anything.
    EXPECT_FALSE(Files().Load("2", false).has_value());

    // Blanks are a name; the panel keeps its name and icon, so confirming again makes another.
    PickChartIcon(2);
    Tap(*list.createPanel->FindChild("Card/ConfirmButton"));
    EXPECT_FALSE(list.createPanel->activeSelf());
    Tap(Find("ChartList/NewChartButton"));
    Tap(*list.createPanel->FindChild("Card/ConfirmButton"));

    // The ids of the icons on offer follow each other from firstChoiceId, so the button at index 2
    // stores firstChoiceId + 2.
    const int pickedIcon = Larkspur::Icons::IconCatalogue::firstChoiceId + 2;
    for (const std::string id : {"2", "4"}) {
        SCOPED_TRACE(id);
        AppData made = Read(id);
        EXPECT_EQ(made.profileId, id);
        EXPECT_EQ(made.profileName, "   ");
        EXPECT_EQ(made.profileIconId, pickedIcon);
        EXPECT_EQ(made.goalAmount, 0);
        // The panel was given no colour, so making the chart has to supply one.
        EXPECT_FALSE(made.profileColourId.empty());
        ASSERT_NE(ChartButton(id), nullptr);
        EXPECT_TRUE(ChartButton(id)->FindChild("Icon")->activeSelf());
    }
    EXPECT_TRUE(log.Contains("Assigning iconId " + std::to_string(pickedIcon) + " to profile 2"));
    // A new button is shown at once, at full size, at the end of the list.
    EXPECT_EQ(ChartButton("4")->siblingIndex(), list.list->childCount() - 1);
    EXPECT_FLOAT_EQ(ChartButton("4")->rect.localScale.x, 1.0f);
}

TEST_F(ChartsTest, TheFirstChartsGetIdsOneAndTwoAndTheirButtonsOpenThem) {
    SeedThreeTasks();
    Start();
    CreateChart("Ava");
    // The name starts with a four-byte UTF-8 character, which has to come through typing, saving
    // and the title unbroken.
    CreateChart("\xF0\x9F\x90\xBB Bo");
    EXPECT_EQ(Read("1").profileName, "Ava");
    EXPECT_EQ(Read("2").profileName, "\xF0\x9F\x90\xBB Bo");
    // The new button opens its chart in the same run.
    Tap(*ChartButton("2"));
    rt->RunFor(0.2);
    EXPECT_TRUE(view.canvas->activeSelf());
    EXPECT_EQ(Title().text, "\xF0\x9F\x90\xBB Bo's Star Chart");
}

TEST_F(ChartsTest, OpeningAChartShowsItsTitleAndRowsAndAStarTapIsSavedAtOnce) {
    SeedThreeTasks();
    WriteChart("1", "Mia", catalogue);
    Start();
    OpenChart("1");
    EXPECT_FALSE(list.canvas->activeSelf());
    EXPECT_EQ(Title().text, "Mia's Star Chart");
    // The grid runs opposite to the saved list: with three tasks, row r shows index 3 - r. Row 1
    // is the task added last, and row 2 is index 1, the one read back below.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Read a book", "Tidy room", "Brush teeth"}));
    // The day headers sit above the scrolling rows, not among them.
    EXPECT_EQ(view.gridContent->child(0)->name, "RowsTop");
    EXPECT_NE(view.canvas->FindChild("GridArea/DayHeaders"), nullptr);

    // Row 2 from the top is "Tidy room"; cell 3 is Wednesday.
    Tap(Cell(2, 3).object());
    EXPECT_TRUE((*Read("1").addedTasksList)[1].wednesdayStar);
    EXPECT_TRUE(log.Contains("Star 3 linked to task aaaaaaaa-0000-0000-0000-000000000002 \nSwitching state"));
    // Lets the falling star land, so the second tap takes a star at rest; one taken in flight has
    // its own test.
    rt->RunFor(3);
    Tap(Cell(2, 3).object());
    AppData after = Read("1");
    EXPECT_FALSE((*after.addedTasksList)[1].wednesdayStar);
    EXPECT_EQ(Played().back(), AppClips::StarTaken);

    // A second chart tapped in the same load of the scene changes nothing.
    Profile::OnLoadChartEvent.Raise("2");
    // The event was raised by hand because the list is hidden by now. The chart opened first holds
    // for as long as this scene is loaded.
    EXPECT_EQ(view.chartSceneManager->GetProfileId(), "1");
}

TEST_F(ChartsTest, LongChartsScrollTheirRowsUnderFixedDayHeadersWithAScrollbarOnlyWhenNeeded) {
    for (int i = 1; i <= 17; ++i)
        catalogue.push_back(MakeTask(fmt::format("aaaaaaaa-0000-0000-0000-{:012}", i), "Task " + std::to_string(i)));
    WriteManage();
    // Three rows fit into the view and seventeen do not, so the two charts cover both states of
    // the scrollbar.
    WriteChart("1", "Mia", {catalogue.begin(), catalogue.begin() + 3});
    WriteChart("2", "Ben", catalogue);
    Start();
    OpenChart("1");
    rt->Frame();
    EXPECT_FALSE(view.canvas->FindChild("GridArea/GridScrollbar")->activeSelf());
    // A chart already open keeps out a second one, so the way to Ben's chart leads back through
    // the list.
    Tap(*view.canvas->FindChild("TopBar/BackButton"));
    rt->RunFor(0.5);

    OpenChart("2");
    rt->Frame();
    // Going back rebuilt the view, so the scrollbar is looked up again instead of being kept from
    // the first chart.
    Engine::Object& bar = *view.canvas->FindChild("GridArea/GridScrollbar");
    EXPECT_TRUE(bar.activeSelf());
    EXPECT_LT(bar.GetComponent<Engine::Scrollbar>()->size(), 1.0f);
    Engine::Object& headers = *view.canvas->FindChild("GridArea/DayHeaders");
    // Taken before scrolling, to compare with the position afterwards.
    const Engine::Vector2 headersAt = Engine::RectLayout::WorldCenter(headers);
    Engine::Object& lastSunday = Cell(17, 7).object();
    EXPECT_TRUE(events->Reaches(Cell(1, 1).object()));
    // The cell exists and has a place, but a tap there does not reach it: the view takes no input
    // for rows outside it.
    EXPECT_FALSE(events->Reaches(lastSunday));  // clipped away below the view

    // Position 1 is the top of the rows and 0 their end.
    view.gridScroll->SetVerticalNormalizedPosition(0);
    rt->Frame();
    EXPECT_TRUE(events->Reaches(lastSunday));
    EXPECT_FALSE(events->Reaches(Cell(1, 1).object()));
    const Engine::Vector2 headersNow = Engine::RectLayout::WorldCenter(headers);
    EXPECT_FLOAT_EQ(headersNow.x, headersAt.x);
    EXPECT_FLOAT_EQ(headersNow.y, headersAt.y);
    Tap(lastSunday);
    EXPECT_TRUE((*Read("2").addedTasksList)[0].sundayStar);  // the last row is the first task
}

TEST_F(ChartsTest, AGivenStarFallsIntoItsCellAndFillsItWithLongPulseAtTheEnd) {
    SeedThreeTasks();
    WriteChart("1", "Mia", {catalogue[0]});
    Start();
    OpenChart("1");
    auto& cell = Cell(1, 1);
    auto* image = cell.object().GetComponent<Engine::Image>();
    // An empty cell draws its star at alpha 0.2 and a given one at 1, so the alpha tells whether
    // the star has arrived.
    EXPECT_FLOAT_EQ(image->color.a, 0.2f);
    // Cleared before the tap so that the pulses counted below belong to this flight.
    phone->ClearVibrations();
    Tap(cell.object());
    ASSERT_TRUE(cell.isFallingPlaying);
    Engine::Object* flight = cell.fallingStarInstance.get();
    ASSERT_NE(flight, nullptr);
    // The flight hangs on the canvas as its last child. That draws it over the chart, and it lies
    // outside the scrolling view, which would clip it at the edge.
    EXPECT_EQ(flight->parent(), view.canvas);
    EXPECT_EQ(flight->siblingIndex(), view.canvas->childCount() - 1);
    EXPECT_EQ(flight->GetComponentsInChildren<Engine::ParticleSystem>().size(), 3u);
    EXPECT_FLOAT_EQ(image->color.a, 0.2f);  // dim until the star arrives

    // Longer than the whole flight, so what follows is the state after landing.
    rt->RunFor(4);
    EXPECT_FALSE(cell.isFallingPlaying);
    EXPECT_FALSE(cell.fallingStarInstance);
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
    EXPECT_EQ(image->sprite, cell.filledStarSprite);
    const auto pulses = Vibrations();
    // The buzz is a run of 50 ms pulses closed by one of 250 ms. Two at least are needed, or the
    // loop over the short ones would check nothing.
    ASSERT_GE(pulses.size(), 2u);
    EXPECT_EQ(pulses.back(), 250);
    for (size_t i = 0; i + 1 < pulses.size(); ++i) EXPECT_EQ(pulses[i], 50);
    const auto played = Played();
    // One star plays its sound once, however many frames the fall takes.
    EXPECT_EQ(std::count(played.begin(), played.end(), AppClips::FallingStar), 1);
}

TEST_F(ChartsTest, TheFallingStarsTrailsStayDrawnInColourForTheWholeFlight) {
    SeedThreeTasks();
    WriteChart("1", "Mia", {catalogue[0]});
    Start();
    OpenChart("1");
    auto& cell = Cell(1, 2);
    Tap(cell.object());
    Engine::Object& flight = *cell.fallingStarInstance;
    // Held as a Ref because the flight is destroyed when it ends: the loop below tests the Ref
    // each time round, which a plain pointer would not allow.
    Engine::Ref<Larkspur::Stars::FallingStar> falling = flight.GetComponentInChildren<Larkspur::Stars::FallingStar>();
    std::vector<Engine::Ref<Engine::ParticleSystem>> trails;
    for (const char* name : {"Star/Rainbow", "Star/SpinningWhiteStar", "Star/Sparkles"})
        trails.emplace_back(flight.FindChild(name)->GetComponent<Engine::ParticleSystem>());
    // Gives the trails time to send out their first particles, so that an empty frame counted
    // later is a real gap.
    rt->RunFor(0.1);

    // Per trail: frames in which it drew nothing, and particles in white, which would vanish on
    // the paper.
    int emptyFrames[3] = {0, 0, 0}, whiteParticles[3] = {0, 0, 0};
    bool redAndGreenAndBlue = false;
    int frames = 0;
    // Watches frame by frame until the star starts to fade out, since the rule on gaps and white
    // is about the flight before that.
    while (cell.isFallingPlaying && falling && !falling->fadeOut) {
        // The limit turns a star that does not land into a failure instead of an endless loop.
        ASSERT_LT(++frames, 600) << "the star never lands";
        bool dominant[3] = {false, false, false};
        for (std::size_t i = 0; i < trails.size(); ++i) {
            ASSERT_TRUE(trails[i]);
            if (trails[i]->particleCount() == 0) ++emptyFrames[i];
            for (const Engine::Particle& p : trails[i]->particles()) {
                const Engine::Color c = p.startColor;
                // Judged by the weakest channel: {1, 0.95, 0.92} counts as white, while {1, 0.4,
                // 0.4} is a light red and passes.
                if (std::min({c.r, c.g, c.b}) >= 0.9f) ++whiteParticles[i];
                // The first trail is the rainbow; the other two are checked for gaps and white but
                // not for their range of colours.
                if (i != 0) continue;
                const float top = std::max({c.r, c.g, c.b});
                // A channel equal to the highest one counts as leading, and a tie counts for both:
                // yellow {1, 1, 0} marks red and green.
                dominant[0] |= c.r == top;
                dominant[1] |= c.g == top;
                dominant[2] |= c.b == top;
            }
        }
        // The three must lead within the same frame. Gathered over the whole flight, a trail that
        // changes colour all at once would pass as well.
        redAndGreenAndBlue |= dominant[0] && dominant[1] && dominant[2];
        rt->Frame();
    }
    for (std::size_t i = 0; i < trails.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(emptyFrames[i], 0);
        EXPECT_EQ(whiteParticles[i], 0);
    }
    // Shows that the zero counts come from a flight of some length and not from a loop that ended
    // at once.
    EXPECT_GT(frames, 30);
    EXPECT_TRUE(redAndGreenAndBlue) << "the rainbow trail shows the whole wheel at once";
    rt->RunFor(1);
    EXPECT_FALSE(cell.isFallingPlaying);
}

TEST(ParticleRainbow, ColoursGoRoundTheWheelSoftenedBySaturationAndDimmedByValue) {
    using Larkspur::Utility::ParticleRainbow;
    struct Case {
        float hue, saturation, value;
        Engine::Color expected;
    };
    // Hue is measured in turns, so 2/6 is green and 4/6 is blue. 1.25 wraps to 0.25, halfway
    // between yellow at 1/6 and green at 2/6, which leaves red at 0.5. Saturation 0 gives white
    // whatever the hue. Value 0.8 with saturation 0.5 gives 0.8 for red and 0.8 x (1 - 0.5) = 0.4
    // for the others.
    const Case cases[] = {
        {0, 1, 1, {1, 0, 0, 1}},
        {1.0f / 6, 1, 1, {1, 1, 0, 1}},
        {2.0f / 6, 1, 1, {0, 1, 0, 1}},
        {4.0f / 6, 1, 1, {0, 0, 1, 1}},
        {1.25f, 1, 1, {0.5f, 1, 0, 1}},
        {0.5f, 0, 1, {1, 1, 1, 1}},
        {0, 0.5f, 0.8f, {0.8f, 0.4f, 0.4f, 1}},
    };
    for (const auto& c : cases) {
        const Engine::Color got = ParticleRainbow::ColourOf(c.hue, c.saturation, c.value);
        SCOPED_TRACE(c.hue);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5f);
        EXPECT_NEAR(got.g, c.expected.g, 1e-5f);
        EXPECT_NEAR(got.b, c.expected.b, 1e-5f);
    }
}

TEST_F(ChartsTest, AStarTakenInFlightRemovesTheFlightAtOnceAndEndsTheBuzzWithOneLongPulse) {
    SeedThreeTasks();
    WriteChart("1", "Mia", {catalogue[0]});
    Start();
    OpenChart("1");
    auto& cell = Cell(1, 5);
    Tap(cell.object());
    rt->RunFor(0.3);
    // A Ref goes empty when its object is destroyed, so the check after the second tap sees that
    // the flight is gone. The cell's own field could have been cleared with the object still on
    // screen.
    Engine::Ref<Engine::Object> flight = cell.fallingStarInstance;
    ASSERT_TRUE(flight);
    // Drops the pulses of the first 0.3 s; the two expected below come after the second tap.
    phone->ClearVibrations();
    Tap(cell.object());
    EXPECT_FALSE(flight);
    EXPECT_FALSE(cell.isFallingPlaying);
    EXPECT_FLOAT_EQ(cell.object().GetComponent<Engine::Image>()->color.a, 0.2f);
    EXPECT_EQ(cell.object().GetComponent<Engine::Image>()->sprite, cell.greyStarSprite);
    rt->RunFor(1);
    // The take's own short pulse, then the falling routine's long one; nothing after.
    EXPECT_EQ(Vibrations(), (std::vector<std::int64_t>{50, 250}));
    // The first tap had already saved Friday's star, so the take has to write the record again.
    EXPECT_FALSE((*Read("1").addedTasksList)[0].fridayStar);
}

TEST_F(ChartsTest, ReachingTheGoalBurstsAtOnceAndShowsTheRewardAfterTheFallingSound) {
    SeedThreeTasks();
    Task done = catalogue[0];
    // Four stars for a goal of five, so the next one lands exactly on it.
    done.mondayStar = done.tuesdayStar = done.wednesdayStar = done.thursdayStar = true;
    WriteChart("1", "Mia", {done}, 5, "Ice cream");
    Start();
    OpenChart("1");
    auto& goal = *view.goalDisplay;
    EXPECT_EQ(goal.starCount, 4);
    EXPECT_EQ(goal.goalText->text, "Stars Until Goal: 1");
    auto& burst = *goal.goalReachedParticleSystem;

    Tap(Cell(1, 5).object());
    EXPECT_TRUE(burst.isPlaying());
    EXPECT_FALSE(view.goalReachedModal->activeSelf());
    // Looks 0.1 s before the end of the falling sound and again 0.05 s after it, so the window has
    // to open within those 0.15 s.
    rt->RunFor(AppClips::fallingStarLength - 0.1);
    EXPECT_FALSE(view.goalReachedModal->activeSelf());
    rt->RunFor(0.15);
    EXPECT_TRUE(view.goalReachedModal->activeSelf());
    // The words, and the reward they name on its own line in large type.
    EXPECT_EQ(goal.goalReachedModalText->text, "You have hit your goal for this week!\r\n\r\nYour reward is:");
    EXPECT_EQ(goal.goalReachedRewardText->text, "Ice cream");
    EXPECT_GT(goal.goalReachedRewardText->fontSize, goal.goalReachedModalText->fontSize);
    // The goal's sound comes last, after the falling star's, so the two do not start together.
    EXPECT_EQ(Played().back(), AppClips::GoalReached);
    EXPECT_TRUE(goal.rewardText->object().activeSelf());
    EXPECT_EQ(goal.rewardText->text, "Reward: Ice cream");

    // A sixth star: no new celebration; taking it back lands on the goal again.
    view.goalReachedModal->SetActive(false);
    rt->RunFor(3);
    // Removes the first celebration's line, which would otherwise make the next check on the log
    // fail.
    log.Clear();
    Tap(Cell(1, 6).object());
    rt->RunFor(2);
    EXPECT_FALSE(log.Contains("Goal Reached!"));
    // Past the goal the count goes on below zero: 5 - 6 = -1.
    EXPECT_EQ(goal.goalText->text, "Stars Until Goal: -1");
    EXPECT_FALSE(view.goalReachedModal->activeSelf());
    Tap(Cell(1, 6).object());
    // What counts is that a star brings the number to exactly the goal, from either side: 6 back
    // to 5 celebrates just as 4 up to 5 did.
    EXPECT_TRUE(log.Contains("Goal Reached! Claim your reward of: Ice cream"));
    rt->RunFor(AppClips::fallingStarLength + 0.1);
    EXPECT_TRUE(view.goalReachedModal->activeSelf());
}

// The goal reached fills the screen: stars and confetti fall across its whole width from above
// its top, and the chart's picture grows into its place on the window.
TEST_F(ChartsTest, TheGoalReachedRainsStarsOverTheWholeScreenAndGrowsTheChartsPicture) {
    SeedThreeTasks();
    Task done = catalogue[0];
    // One star given and a goal of two, so a single tap sets off the celebration.
    done.mondayStar = true;
    WriteChart("1", "Mia", {done}, 2, "Ice cream");
    Start();
    OpenChart("1");
    Tap(Cell(1, 2).object());
    // Just 0.05 s past the sound, so the window is open while the picture is still growing and the
    // pieces have not yet come into view.
    rt->RunFor(AppClips::fallingStarLength + 0.05);
    ASSERT_TRUE(view.goalReachedModal->activeSelf());
    auto& celebration = *view.goalReachedModal->GetComponentInChildren<Larkspur::Goal::Celebration>();
    // Positions are measured from the centre of the celebration, so the top edge is at plus half
    // its height and the bottom edge at minus half.
    const Engine::Vector2 screen = Engine::RectLayout::Size(celebration.object());
    Engine::Object& picture = celebration.iconGrowth->object();
    EXPECT_LT(picture.rect.localScale.x, 1.0f);
    ASSERT_FALSE(celebration.pieces.empty());
    std::vector<Engine::Vector2> before;
    float left = 0, right = 0;
    for (const auto& piece : celebration.pieces) {
        ASSERT_TRUE(piece->activeSelf());
        const Engine::Vector2 at = piece->rect.anchoredPosition;
        EXPECT_GT(at.y, screen.y / 2) << "starts above the top";
        left = std::min(left, at.x), right = std::max(right, at.x);
        before.push_back(at);
    }
    // At least one piece has to start more than a third of the width from the centre on either
    // side; a rain falling down the middle would fail.
    EXPECT_LT(left, -screen.x / 3);
    EXPECT_GT(right, screen.x / 3);
    rt->RunFor(Larkspur::Goal::Celebration::kFallTime / 2);
    int onScreen = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Engine::Vector2 at = celebration.pieces[i]->rect.anchoredPosition;
        EXPECT_LT(at.y, before[i].y) << "falls";
        if (std::abs(at.y) < screen.y / 2) ++onScreen;
    }
    // Halfway through the fall a third of the pieces is enough, since the others may still be
    // above the top or already below the bottom.
    EXPECT_GT(onScreen, static_cast<int>(before.size()) / 3);
    EXPECT_FLOAT_EQ(picture.rect.localScale.x, 1.0f);
    // Together with the half before, one and a half fall times have passed, by which time each
    // piece must have left at the bottom.
    rt->RunFor(Larkspur::Goal::Celebration::kFallTime);
    for (const auto& piece : celebration.pieces) EXPECT_LT(piece->rect.anchoredPosition.y, -screen.y / 2);
}

// A given star has a dark gold rim that stands out from its cell on today's column and on the
// grid's white (3:1 at least); an empty one shows its outline instead.
TEST_F(ChartsTest, AGivenStarStandsOutFromItsCellByItsRim) {
    SeedThreeTasks();
    Task done = catalogue[0];
    done.mondayStar = true;
    WriteChart("1", "Mia", {done});
    Start();
    OpenChart("1");
    // A cell has both a rim, "Given", and an "Outline" as children and shows one of them at a
    // time.
    Engine::Object* given = Cell(1, 1).object().FindChild("Given");
    ASSERT_NE(given, nullptr);
    EXPECT_TRUE(given->activeSelf());
    EXPECT_FALSE(Cell(1, 1).object().FindChild("Outline")->activeSelf());
    EXPECT_FALSE(Cell(1, 2).object().FindChild("Given")->activeSelf());
    const Engine::Color rim = given->GetComponent<Engine::Image>()->color;
    // The clock is not pinned in this fixture, so today's column may lie on any day. That does not
    // matter here, as its colour is all that is read.
    const Engine::Color today = view.canvas->FindChild("GridArea/TodayColumn")->GetComponent<Engine::Image>()->color;
    const Engine::Color paper = view.canvas->FindChild("GridArea")->GetComponent<Engine::Image>()->color;
    EXPECT_GE(Driver::LayoutAudit::Contrast(rim, today), 3.0f);
    EXPECT_GE(Driver::LayoutAudit::Contrast(rim, paper), 3.0f);
    // Taken back, the rim goes with the star.
    Tap(Cell(1, 1).object());
    // The pointer is still good after the tap, because taking a star hides the rim and does not
    // destroy it.
    EXPECT_FALSE(given->activeSelf());
    EXPECT_TRUE(Cell(1, 1).object().FindChild("Outline")->activeSelf());
}

// Opening a chart at its goal celebrates; an edit that saves and reloads it while the count
// stays on the goal does not celebrate again. A star that brings the count back onto it does.
TEST_F(ChartsTest, AChartAtItsGoalCelebratesWhenOpenedAndNotAgainOnEditsThatKeepTheCount) {
    SeedThreeTasks();
    Task done = catalogue[0];
    // Three stars for a goal of three: the chart is at its goal before anything is tapped.
    done.mondayStar = done.tuesdayStar = done.wednesdayStar = true;
    WriteChart("1", "Mia", {done}, 3, "Ice cream");
    Start();
    OpenChart("1");
    auto& chart = *view.chartSceneManager;
    // Waits until the window would have opened, notes whether it shows and whether the log has the
    // line, then resets both so that the next call sees just what happened since. The two signs
    // must agree, and the log's is returned.
    auto celebrated = [&] {
        rt->RunFor(AppClips::fallingStarLength + 0.3);
        const bool shown = view.goalReachedModal->activeSelf();
        const bool logged = log.Contains("Goal Reached!");
        view.goalReachedModal->SetActive(false);
        log.Clear();
        EXPECT_EQ(shown, logged);
        return logged;
    };
    EXPECT_TRUE(celebrated()) << "opened at its goal";

    // The edits run in this order on the same chart and their results add up, so the checks after
    // the loop read the new name, icon and row together. The name beside each edit goes into the
    // failure message.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"rename",
         [&] {
             view.renamePanel->SetActive(true);
             rt->Frame();
             chart.nameChangeInput->SetText("Samuel");
             Tap(*view.renamePanel->FindChild("Card/ConfirmButton"));
         }},
        {"recolour",
         [&] {
             view.colourPanel->SetActive(true);
             rt->Frame();
             Tap(*view.colourPanel->FindChild("Card/Swatches/Swatch3"));
             Tap(*view.colourPanel->FindChild("Card/ConfirmButton"));
         }},
        {"icon",
         [&] {
             // Despite its name, GetIconId takes the id in: it hands over the pick that
             // ChangeChartIcon then saves. Calling both directly leaves out the icon panel and its
             // confirmation.
             chart.GetIconId(5);
             chart.ChangeChartIcon();
         }},
        {"task added",
         [&] {
             // The added row has no stars, so the count stays at three while the chart itself
             // changes.
             auto& manager = *Larkspur::DataPersistence::DataPersistenceManager::Instance;
             manager.appData->addedTasksList->push_back(catalogue[1]);
             manager.SaveApp();
             manager.LoadApp();
         }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        edit();
        EXPECT_FALSE(celebrated());
        // The count is checked too: had an edit moved it off the goal, the silence would prove
        // nothing.
        EXPECT_EQ(view.goalDisplay->starCount, 3);
    }
    EXPECT_EQ(Read("1").profileName, "Samuel");
    EXPECT_EQ(Read("1").profileIconId, 5);
    EXPECT_EQ(Read("1").addedTasksList->size(), 2u);

    // Taken off the goal and given back: the star brings the count onto it again.
    Tap(Cell(2, 3).object());
    // The added task is now row 1, which moved the starred one to row 2, where cell 3 is its
    // Wednesday star. Taking it makes the count 2, and giving it back makes it 3 again.
    EXPECT_FALSE(celebrated());
    Tap(Cell(2, 3).object());
    EXPECT_TRUE(celebrated());
    // Back to the list and into the chart again: opened at its goal once more.
    Tap(*view.canvas->FindChild("TopBar/BackButton"));
    rt->RunFor(0.5);
    OpenChart("1");
    // Coming back through the list counts as opening the chart, unlike the reloads that followed
    // the edits.
    EXPECT_TRUE(celebrated());
}

TEST_F(ChartsTest, AGoalWithoutARewardAsksForOneUntilTheChartIsLoadedAgainAndNeverSavesTheRequest) {
    SeedThreeTasks();
    Task done = catalogue[0];
    done.mondayStar = done.tuesdayStar = done.wednesdayStar = done.thursdayStar = true;
    WriteChart("1", "Mia", {done}, 5, "");
    Start();
    OpenChart("1");
    auto& goal = *view.goalDisplay;
    // With no reward saved, the line starts empty; the request does not show until the goal has
    // been reached.
    EXPECT_EQ(goal.rewardText->text, "");
    EXPECT_TRUE(log.Contains("Goal Not Set"));

    Tap(Cell(1, 5).object());
    rt->RunFor(AppClips::fallingStarLength + 0.1);
    ASSERT_TRUE(view.goalReachedModal->activeSelf());
    EXPECT_EQ(goal.goalReachedModalText->text, "You have hit your goal for this week!\r\n\r\nYour reward is:");
    EXPECT_EQ(goal.goalReachedRewardText->text, "No Reward Added. Please ask for a reward.");
    // The request stands in for the reward on the reward line from the next update on...
    Tap(*view.goalReachedModal->FindChild("Card/CloseButton"));
    rt->RunFor(3);
    Tap(Cell(1, 6).object());
    EXPECT_EQ(goal.rewardText->text, "Reward: No Reward Added. Please ask for a reward.");
    // The tap just before saved the chart while the request stood on the reward line, so this
    // shows that the request stays on the screen and out of the record.
    EXPECT_EQ(Read("1").goalReward, "");
    // ...and is gone once the chart is loaded again.
    Tap(*view.canvas->FindChild("TopBar/BackButton"));
    rt->RunFor(0.5);
    OpenChart("1");
    // Read through the view again, because the reference taken above belongs to the display from
    // before the reload.
    EXPECT_EQ(view.goalDisplay->rewardText->text, "");
    EXPECT_EQ(Read("1").goalReward, "");
}

TEST_F(ChartsTest, TheGoalPanelStoresWhatParsesAndZeroForTheRest) {
    struct Case {
        const char* typed;
        int stored;
    };
    // Blanks around the number and a plus sign are accepted; letters, an empty field and a gap
    // between digits store 0. Eleven nines are stored as 9999 and not as 0, although ParseGoal
    // refuses numbers past 2147483647.
    const Case cases[] = {{" 7 ", 7}, {"abc", 0}, {"99999999999", 9999}, {"+3", 3}, {"", 0}, {"1 2", 0}};
    SeedThreeTasks();
    WriteChart("1", "Mia", {catalogue[0]}, 2, "Park");
    Start();
    OpenChart("1");
    auto& goal = *view.goalSetting;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        view.goalPanel->SetActive(true);
        rt->Frame();
        EXPECT_EQ(goal.headerText->text, "Manage goal & Reward for \nMia");
        goal.goalAmountInput->SetText(c.typed);
        goal.rewardInput->SetText("Zoo");
        Tap(*view.goalPanel->FindChild("Card/ConfirmButton"));
        AppData saved = Read("1");
        EXPECT_EQ(saved.goalAmount, c.stored);
        EXPECT_EQ(saved.goalReward, "Zoo");
        // The button that invites to set a goal shows while the goal is 0 or less, so the cases
        // turn it on and off in turn.
        EXPECT_EQ(view.goalDisplay->setGoalBtn->activeSelf(), c.stored <= 0);
        // The panel has to be gone before the next case opens it again and has its header and
        // fields filled anew.
        rt->RunFor(0.6);  // the panel fades out
        EXPECT_FALSE(view.goalPanel->activeSelf());
    }
}

TEST(GoalSettingParse, AcceptsASignedDecimalWithBlanksAroundAndNothingElse) {
    using Larkspur::Goal::GoalSetting;
    // A sign is part of the number, and a negative goal parses; whether it makes sense as a goal
    // is not decided here. The range is that of a signed 32-bit integer, both ends included.
    EXPECT_EQ(GoalSetting::ParseGoal("\t-12 "), -12);
    EXPECT_EQ(GoalSetting::ParseGoal("2147483647"), 2147483647);
    EXPECT_EQ(GoalSetting::ParseGoal("-2147483648"), INT32_MIN);
    // Refused are the first number past the range, one of twenty digits, a sign alone, an
    // exponent, a hexadecimal prefix and a character outside ASCII. The result is empty, not 0, so
    // a caller can tell a typed 0 from text that does not parse.
    for (const char* bad : {"2147483648", "99999999999999999999", "-", "1e3", "0x10", "\xEF\xBC\x95"})
        EXPECT_FALSE(GoalSetting::ParseGoal(bad).has_value()) << bad;
}

TEST_F(ChartsTest, RenamingAndRecolouringAreSavedAndAColourConfirmWithoutPickIsRefused) {
    SeedThreeTasks();
    WriteChart("1", "Mia", {catalogue[0]});
    Start();
    OpenChart("1");
    auto& chart = *view.chartSceneManager;

    view.colourPanel->SetActive(true);
    rt->Frame();
    Tap(*view.colourPanel->FindChild("Card/ConfirmButton"));
    // The chart has a red-to-white range of swatches on offer but none was tapped, so confirming
    // has nothing to store and warns instead.
    EXPECT_EQ(Warnings().back(), "No colour selected. Please select a colour or close the window.");
    DismissWarning();
    Tap(*view.colourPanel->FindChild("Card/Swatches/Swatch1"));
    Tap(*view.colourPanel->FindChild("Card/ConfirmButton"));
    EXPECT_EQ(Read("1").profileColourId, "FF7A59FF");

    view.renamePanel->SetActive(true);
    rt->Frame();
    chart.nameChangeInput->SetText("Samuel");
    Tap(*view.renamePanel->FindChild("Card/ConfirmButton"));
    EXPECT_EQ(Read("1").profileName, "Samuel");
    EXPECT_EQ(Title().text, "Samuel's Star Chart");
    // Saving the new name writes the whole record, so the colour chosen before it must still be
    // there.
    EXPECT_EQ(Read("1").profileColourId, "FF7A59FF");
}

TEST_F(ChartsTest, TheGridDropsTasksMissingFromTheCatalogueAndKeepsManageOnlyChildren) {
    SeedThreeTasks();
    auto rows = catalogue;
    // This task is on the chart but was not in the catalogue when that was saved, as happens to a
    // task that no longer exists there.
    rows.push_back(MakeTask("bbbbbbbb-0000-0000-0000-000000000009", "Gone"));
    WriteChart("1", "Mia", rows);
    Start();
    // Put in before the chart is opened, because opening it fills the grid afresh; the tag is what
    // spares a child from being cleared.
    Engine::Object& keep = view.gridContent->AddChild("Keep");
    keep.tag = "ManageOnly";
    OpenChart("1");
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Read a book", "Tidy room", "Brush teeth"}));
    EXPECT_TRUE(
        log.Contains("Pop Grid\nRemoving task from profile chart addedTasksList: "
                     "bbbbbbbb-0000-0000-0000-000000000009\nTask not found."));
    EXPECT_EQ(Read("1").addedTasksList->size(), 4u);  // until the next save
    Tap(Cell(1, 1).object());
    // Giving a star saves the chart as it is in memory, already without the dropped task, so the
    // file goes from four rows to three.
    EXPECT_EQ(Read("1").addedTasksList->size(), 3u);
    EXPECT_FALSE(keep.isDestroyed());
}

TEST_F(ChartsTest, TheBackControlLoadsTheMainSceneAgain) {
    SeedThreeTasks();
    WriteChart("1", "Mia", {catalogue[0]});
    Start();
    OpenChart("1");
    Tap(*view.canvas->FindChild("TopBar/BackButton"));
    rt->RunFor(0.5);
    EXPECT_TRUE(list.canvas->activeSelf());
    EXPECT_FALSE(view.canvas->activeSelf());
    // The new load starts with no chart opened, which is what lets the next tap on the list open
    // one.
    EXPECT_FALSE(view.chartSceneManager->hasLoadedStarchart);
    OpenChart("1");
    EXPECT_EQ(Title().text, "Mia's Star Chart");
}

}  // namespace

namespace {

using namespace ChartTest;
using Larkspur::Audio::AppClips;

// The chart view's own looks, on a Wednesday.
class ChartLooksTest : public ChartScene {
protected:
    void SetUp() override {
        // Set before the base builds the scene, since the marks for today are made from the date.
        // TearDown goes the other way round and resets the clock after the scene is gone.
        Engine::LocalDateTime::SetClock([] { return Engine::LocalDateTime::FromParts(2024, 5, 8, 10, 0, 0); });
        ChartScene::SetUp();
        catalogue = {MakeTask("aaaaaaaa-0000-0000-0000-000000000001", "Brush teeth"),
                     MakeTask("aaaaaaaa-0000-0000-0000-000000000002", "Tidy room")};
        WriteManage();
    }
    void TearDown() override {
        ChartScene::TearDown();
        Engine::LocalDateTime::ResetClock();
    }
    // WriteChart takes no colour, so the saved record is read back, given one and saved again.
    // Like WriteChart, it has to run before the chart is opened.
    void WriteColouredChart(const std::string& colour, std::vector<Task> rows, int goal, const std::string& reward) {
        WriteChart("1", "Mia", std::move(rows), goal, reward);
        AppData data = Read("1");
        data.profileColourId = colour;
        Files().Save(data, "1");
    }
    Engine::Object& Outline(int row, int day) { return *Cell(row, day).object().FindChild("Outline"); }
    std::string Progress() { return Find("ChartView/Header/GoalProgress").GetComponent<Engine::Text>()->text; }
};

TEST_F(ChartLooksTest, TodayIsMarkedGivenStarsAreGoldAndBounceAndTheHeaderShowsColourAndProgress) {
    Task done = catalogue[0];
    done.mondayStar = true;
    WriteColouredChart("FF0000FF", {done}, 3, "Ice cream");
    Start();
    OpenChart("1");

    // Wednesday: its letter on a disc, its column behind the Wednesday cells only.
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(Find("ChartView/GridArea/DayHeaders/Day" + std::to_string(day)).FindChild("Today") != nullptr,
                  day == 3)
            << day;
    const Engine::Rect band = Engine::RectLayout::WorldRect(Find("ChartView/GridArea/TodayColumn"));
    EXPECT_TRUE(band.Contains(Engine::RectLayout::WorldCenter(Cell(1, 3).object())));
    for (int day : {2, 4}) EXPECT_FALSE(band.Contains(Engine::RectLayout::WorldCenter(Cell(1, day).object()))) << day;

    // The chart's red, lightened, in the header band; the goal's progress under the title.
    const Engine::Color tint = Find("ChartView/Header/Banner").GetComponent<Engine::Image>()->color;
    // The red is mixed 65 percent of the way to white: a channel at 1 stays there, and one at 0
    // becomes 0.65.
    EXPECT_NEAR(tint.r, 1, 1e-3);
    EXPECT_NEAR(tint.g, 0.65f, 1e-3);
    EXPECT_NEAR(tint.b, 0.65f, 1e-3);
    EXPECT_EQ(Progress(), "1 of 3 \u2605 for Ice cream");

    // Given: gold at full strength, no outline. Empty: the outline.
    const Engine::Color gold = Cell(1, 1).starImage->color;
    EXPECT_EQ(gold, Larkspur::Scenes::Theme::star);
    EXPECT_FALSE(Outline(1, 1).activeSelf());
    EXPECT_TRUE(Outline(1, 2).activeSelf());

    // A star given: counted at once; when its falling star lands the cell bounces and settles.
    Tap(Cell(1, 2).object());
    EXPECT_EQ(Progress(), "2 of 3 \u2605 for Ice cream");
    Engine::Object& cell = Cell(1, 2).object();
    float biggest = 1;
    // Goes frame by frame because the bounce is a short peak that a single longer run would step
    // over. The loop ends when the star lands, or after about 4 s if it does not.
    for (double t = 0; t < 4 && Cell(1, 2).isFallingPlaying; t += 1.0 / 60) {
        rt->Frame();
        biggest = std::max(biggest, cell.rect.localScale.x);
    }
    EXPECT_FALSE(Cell(1, 2).isFallingPlaying);
    // The bounce begins with the landing, so its peak lies in the frames after the loop above.
    for (int i = 0; i < 12; ++i) {
        rt->Frame();
        biggest = std::max(biggest, cell.rect.localScale.x);
    }
    EXPECT_GT(biggest, 1.2f);
    EXPECT_FALSE(Outline(1, 2).activeSelf());
    EXPECT_EQ(Cell(1, 2).starImage->color, Larkspur::Scenes::Theme::star);
    rt->RunFor(0.5);
    EXPECT_FLOAT_EQ(cell.rect.localScale.x, 1);
    // Taken back: the outline again, and one star fewer.
    Tap(cell);
    EXPECT_TRUE(Outline(1, 2).activeSelf());
    EXPECT_EQ(Progress(), "1 of 3 \u2605 for Ice cream");
}

TEST_F(ChartLooksTest, AChartWithoutAGoalSaysSoAndTheSwatchesRingThePickAndTheIconIsShownBeforeItIsUsed) {
    WriteColouredChart("6BCB77FF", {catalogue[0]}, 0, "");
    Start();
    OpenChart("1");
    EXPECT_EQ(Progress(), "No goal set yet");
    EXPECT_FALSE(Find("ChartView/Header/GoalProgress/Track").activeSelf());

    // Lists the numbers of the swatches whose ring shows, so two rings at once fail as surely as
    // none.
    auto ringed = [&] {
        std::vector<int> on;
        for (int i = 1; i <= 10; ++i)
            if (view.colourPanel->FindChild("Card/Swatches/Swatch" + std::to_string(i) + "/Ring")->activeSelf())
                on.push_back(i);
        return on;
    };
    Tap(Find("ChartView/TopBar/ColourButton"));
    // Swatch 3 has the colour this chart was saved with, so the panel opens with it ringed before
    // anything is picked.
    EXPECT_EQ(ringed(), std::vector<int>{3}) << "the chart's own colour";
    Tap(*view.colourPanel->FindChild("Card/Swatches/Swatch5"));
    EXPECT_EQ(ringed(), std::vector<int>{5});
    // Closed without confirming, so the pick of swatch 5 is not applied.
    Tap(*view.colourPanel->FindChild("Card/CloseButton"));

    Tap(Find("ChartView/TopBar/IconButton"));
    rt->Frame();
    auto selectors = view.iconPanel->GetComponentsInChildren<Larkspur::Icons::IconSelector>();
    // The test taps the selector at index 2, so there must be at least three.
    ASSERT_GT(selectors.size(), 2u);
    Tap(*selectors[2]->object().child(0));
    Engine::Object& confirm = Find("ChartView/IconConfirmPanel");
    ASSERT_TRUE(confirm.activeSelf());
    // The very picture of the button tapped.
    const auto shown = confirm.FindChild("Card/IconPreview/Icon")->GetComponent<Engine::Image>()->sprite;
    const auto tapped = selectors[2]->object().child(0)->FindChild("Icon")->GetComponent<Engine::Image>()->sprite;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, tapped);
}

// The empty list and the empty chart each say what to do; they go once there is something.
TEST_F(ChartLooksTest, EmptyListAndEmptyChartSayWhatToDoUntilThereIsAChartAndATask) {
    Start();
    Engine::Object& emptyList = Find("ChartList/EmptyState");
    EXPECT_TRUE(emptyList.activeSelf());
    Tap(Find("ChartList/NewChartButton"));
    list.createPanel->FindChild("Card/NameInput")->GetComponent<Engine::InputField>()->SetText("Mia");
    // Hands the icon to the creator directly instead of going through the icon grid; without one,
    // the confirm would be refused.
    list.creator->GetIconId(20);
    Tap(*list.createPanel->FindChild("Card/ConfirmButton"));
    // The word goes as soon as the button is added, with no reload in between.
    EXPECT_FALSE(emptyList.activeSelf());

    // Loaded from disk, a home with a chart shows no word at all.
    rt->LoadScene(2);
    rt->RunFrames(2);
    EXPECT_FALSE(Find("ChartList/EmptyState").activeSelf());
    OpenChart("1");
    Engine::Object& emptyChart = Find("ChartView/GridArea/EmptyChart");
    EXPECT_TRUE(emptyChart.activeSelf());
    auto& manager = *Larkspur::DataPersistence::DataPersistenceManager::Instance;
    // Adds the task to the live record; the save and load that follow carry it to the file and
    // back into the view, which then fills the grid.
    manager.appData->addedTasksList->push_back(catalogue[1]);
    manager.SaveApp();
    manager.LoadApp();
    rt->RunFor(0.1);
    EXPECT_FALSE(emptyChart.activeSelf());
    EXPECT_EQ(RowNames(), std::vector<std::string>{"Tidy room"});
}

}  // namespace

TEST_F(ChartsTest, ALongChartListBuildsTheButtonsInViewAndReusesThemAsItScrolls) {
    SeedThreeTasks();
    constexpr int kCharts = 60;
    // The names run from "Kid 1" to "Kid 60" and no chart has an icon, so each button shows the
    // letter K.
    for (int i = 1; i <= kCharts; ++i) WriteChart(std::to_string(i), fmt::format("Kid {0}", i), {}, 0, "", 0);
    Start();
    rt->RunFor(1.0);
    auto& populator = *list.populator;
    ASSERT_EQ(populator.ItemCount(), kCharts);
    // Sixty charts make twenty rows of three. Buttons are built for the rows in and near view, and
    // this number must hold while the list scrolls.
    const std::size_t built = populator.BuiltItems().size();
    EXPECT_LT(built, 30u) << "every chart got a button";
    // The list is as long as all its charts: 20 rows of 128 with 15 between.
    EXPECT_FLOAT_EQ(Engine::RectLayout::Size(*list.list).y, 20 * 128 + 19 * 15);

    // Turned through to the end, the same buttons show every chart once in turn, in their places.
    std::set<std::string> seen;
    Engine::Object* shown = nullptr;
    // The content is 2845 high, so a twentieth of the way moves it by at most 142, less than the
    // 143 from one row to the next. No row can pass by between two looks.
    for (int step = 0; step <= 20; ++step) {
        list.scroll->SetVerticalNormalizedPosition(1.0f - static_cast<float>(step) / 20.0f);
        rt->RunFrames(2);
        EXPECT_EQ(populator.BuiltItems().size(), built);
        for (Engine::Object* button : populator.BuiltItems()) {
            auto* profile = button->GetComponent<Profile>();
            seen.insert(profile->profileId);
            // The label is compared with the profile on the same button, which catches a button
            // that took on a new chart but kept the old name.
            EXPECT_EQ(button->FindChild("Name")->GetComponent<Engine::Text>()->text, profile->profileName);
            EXPECT_EQ(button->FindChild("Letter")->GetComponent<Engine::Text>()->text, "K");
            // Overwritten at each step, so it ends as a button within reach at the bottom of the
            // list, where the buttons have been reused.
            if (events->Reaches(*button)) shown = button;
        }
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kCharts));
    // A reused button opens the chart it shows now.
    ASSERT_NE(shown, nullptr);
    // Read before the tap, so the chart opened is compared with what the button showed when it was
    // pressed.
    const std::string id = shown->GetComponent<Profile>()->profileId;
    Tap(*shown);
    rt->RunFor(0.2);
    EXPECT_EQ(Larkspur::DataPersistence::DataPersistenceManager::Instance->GetSelectedprofileID(), id);
}
