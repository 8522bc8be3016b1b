/*
 * Runs the app through text scripts of taps, holds, waits and expectations, and checks the
 * settings page, the set-up guide and the navigation bar by what a user would see. The AppTest
 * cases begin with a script for the first start that ends at the charts; some then restart the app
 * to see what was kept. The NavBarTest cases build just the bar in a small runtime and move it by
 * events and direct calls. Slides and scene loads take simulated time, so the waits in the scripts
 * are part of the checks.
 */
#include <string>
#include <vector>

#include "ParentAreaTestSupport.h"
#include "app/guides/FirstSetUpGuide.h"
#include "app/navigation/NavBarHandler.h"
#include "app/navigation/SettingsMenu.h"
#include "app/presentation/NavBarSlideAnim.h"
#include "app/profiles/Profile.h"
#include "app/scenes/NavBarSection.h"
#include "app/scenes/SetUpGuideSection.h"
#include "app/widgets/SwitchKnob.h"
#include "engine/device/AppInfo.h"
#include "engine/media/RectGeometry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"

namespace {

using ParentAreaTest::AppTest;

TEST_F(AppTest, TheMenuShowsTheVersionAndRightsAndOpensTheFourPages) {
    // Set before the page is opened, so the year in the rights text is known and the check does
    // not depend on today's date.
    Engine::LocalDateTime::SetClock([] { return Engine::LocalDateTime::FromParts(2031, 3, 1, 12, 0); });
    Run(std::string(kFirstStartToCharts) + kToSettings);
    EXPECT_EQ(Get<Engine::Text>("SettingsCanvas/Page/VersionText").text, "App Version: " + Engine::AppInfo::Version());
    EXPECT_EQ(Get<Engine::Text>("SettingsCanvas/Page/RightsText").text,
              "\xC2\xA9 2031 " + Engine::AppInfo::CompanyName());
    // A menu outside any scene is enough here, as the text is made from the two arguments.
    Larkspur::Navigation::SettingsMenu menu;
    EXPECT_EQ(menu.CopywriteText(2031, "P"), "\xC2\xA9 2031 P");

    struct Page {
        const char* button;
        const char* address;
        const char* message;  // "" when it logs none
    };
    const Page pages[] = {
        {"HomeButton", "https://larkspur.example/", "Opening website homepage"},
        {"ContactButton", "https://larkspur.example/contact.aspx", "Opening website Contact"},
        {"PrivacyButton", "https://larkspur.example/privacy.html", ""},
        {"TermsButton", "https://larkspur.example/terms.html", ""},
    };
    for (const auto& p : pages) {
        // Cleared for each button, so the comparison below also proves that one tap opens exactly
        // one page.
        Engine::Browser::ClearOpened();
        Engine::Log::Capture log;
        Run(std::string("tap SettingsCanvas/Page/") + p.button + "\n");
        EXPECT_EQ(Engine::Browser::Opened(), std::vector<std::string>{p.address});
        EXPECT_TRUE(log.Contains("Playing audio clip: NormalClick")) << p.button;
        // An empty message means that no "Opening website" line may appear at all, not merely that
        // its wording is unchecked.
        if (*p.message) EXPECT_TRUE(log.Contains(p.message));
        else EXPECT_FALSE(log.Contains("Opening website"));
    }
    // The host is the scene's setting.
    auto& live = Get<Larkspur::Navigation::SettingsMenu>("SettingsCanvas/Page");
    // Changed after the scene was built: the address is put together at the time of the call, so
    // the new host is used at once.
    live.webHost = "stars.example.org";
    Engine::Browser::ClearOpened();
    live.OpenCompanyWebTermsURL();
    EXPECT_EQ(Engine::Browser::Opened(), std::vector<std::string>{"https://stars.example.org/terms.html"});
}

TEST_F(AppTest, TheSwitchesSurviveARestart) {
    // Sound and vibration start on and logging starts off, so one toggle each moves all three away
    // from their defaults. A restart that lost the settings would then show.
    Run(std::string(kFirstStartToCharts) + kToSettings +
        "toggle SettingsCanvas/Page/SoundRow/Toggle\n"
        "toggle SettingsCanvas/Page/VibrationRow/Toggle\n"
        "toggle SettingsCanvas/Page/LoggingRow/Toggle\n"
        "expect SettingsCanvas/Page/SoundRow/Toggle value false\n"
        "quit\n");
    Restart();
    Run(std::string(kLaterStartToCharts) + kToSettings +
        "expect SettingsCanvas/Page/SoundRow/Toggle value false\n"
        "expect SettingsCanvas/Page/VibrationRow/Toggle value false\n"
        "expect SettingsCanvas/Page/LoggingRow/Toggle value true\n");
    // Each fallback differs from the expected value, so a setting that was never stored fails the
    // check. Sound off is stored as a volume of -80, not as a flag.
    EXPECT_EQ(Engine::Settings::GetFloat("MasterVol", 0), -80.0f);
    EXPECT_EQ(Engine::Settings::GetInt("can_vibrate", 1), 0);
    EXPECT_EQ(Engine::Settings::GetInt("can_log", 0), 1);
    // Each knob stands where its switch is, restored without notice or tapped.
    auto knobAtRight = [&](const char* row) {
        // The knob is read after one more frame, so that it has had a chance to follow its switch.
        Run("frames 1\n");
        return Get<Larkspur::Utility::SwitchKnob>(std::string("SettingsCanvas/Page/") + row + "/Toggle").showsOn();
    };
    EXPECT_FALSE(knobAtRight("SoundRow"));
    EXPECT_TRUE(knobAtRight("LoggingRow"));
    Run("toggle SettingsCanvas/Page/SoundRow/Toggle\n");
    EXPECT_TRUE(knobAtRight("SoundRow"));
    EXPECT_GT(Find("SettingsCanvas/Page/SoundRow/Toggle/KnobWay/Knob").rect.anchoredPosition.x, 0);
}

// The bar's tab is a thumb wide and, in the chart view, clear of the grid.
TEST_F(AppTest, TheNavigationTabIsWideAndLeavesTheGridUncovered) {
    // Creates a chart for "Mia" with the cat icon and opens it, which leaves the bar slid out and
    // the grid on screen.
    Run(std::string(kFirstStartToCharts) +
        "tap ProfileCanvas/Page/NewChartButton\n"
        "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"Mia\"\n"
        "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\n"
        "frames 2\n"
        "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame\n"
        "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\n"
        "wait 1.5\n"
        "tap name:ProfileButton\n"
        "wait 0.5\n");
    // The bar out of the way (as a chart opens), then slid in.
    for (const char* state : {"out", "in"}) {
        // The tap at the end of each pass changes the state for the next one: the first pass
        // measures the bar slid out, the second slid in, and the last tap sends it out again
        // before the pop-up is opened.
        SCOPED_TRACE(state);
        const Engine::Rect tab = Engine::RectLayout::WorldRect(Find("NavBar/Bar/ToggleButton"));
        const Engine::Rect grid = Engine::RectLayout::WorldRect(Find("StarChartCanvas/GridArea"));
        EXPECT_GE(tab.width, 48);
        EXPECT_GE(tab.height, 48);
        // Two rectangles are apart when one ends before the other begins on either axis; edges
        // that just touch count as apart.
        const bool apart = tab.x + tab.width <= grid.x || grid.x + grid.width <= tab.x ||
                           tab.y + tab.height <= grid.y || grid.y + grid.height <= tab.y;
        EXPECT_TRUE(apart) << "tab " << tab.x << "," << tab.y << " " << tab.width << "x" << tab.height;
        // Clear of the grid is not enough: something else could lie over the tab and take the tap.
        EXPECT_TRUE(Engine::EventSystem::Of(*rt)->Reaches(Find("NavBar/Bar/ToggleButton")));
        Run("tap NavBar/Bar/ToggleButton\nwait 0.5\n");
    }
    // A pop-up over the chart (its rows start at the screen's left edge) puts the bar out of
    // sight and out of reach until it closes.
    auto& events = *Engine::EventSystem::Of(*rt);
    Run("tap StarChartCanvas/TasksButton\nwait 0.5\n");
    // Both are checked because they are separate properties: a bar with alpha 0 could still take
    // taps, and one out of reach could still be seen.
    EXPECT_FALSE(events.Reaches(Find("NavBar/Bar/ToggleButton")));
    EXPECT_EQ(Engine::CanvasGroup::GroupAlpha(Find("NavBar/Bar/ToggleButton")), 0);
    Run("tap ProfileSettingsCanvas/TasksPanel/Card/CloseButton\nwait 0.6\n");
    EXPECT_TRUE(events.Reaches(Find("NavBar/Bar/ToggleButton")));
    EXPECT_EQ(Engine::CanvasGroup::GroupAlpha(Find("NavBar/Bar/ToggleButton")), 1);
}

TEST_F(AppTest, TheGuideShowsOnTheFirstStartOnlyOnRequestAndAgainAfterAReset) {
    Engine::Log::Capture log;
    Run(std::string(kFirstStartToCharts) + "expect SetUpGuide/Panel hidden\nquit\n");
    // The panel is hidden by the end of the first script, so the log is what shows that the guide
    // did run.
    EXPECT_TRUE(log.Contains("Running first time set up guide"));
    // Emptied so that the check for a second guide covers just the run after the restart.
    log.Clear();
    Restart();
    Run(std::string(kLaterStartToCharts) + "expect SetUpGuide/Panel hidden\n" + kToSettings +
        "expect SetUpGuide/Panel hidden\n"
        "tap SettingsCanvas/Page/GuideButton\n"
        "expect SetUpGuide/Panel shown\n"
        "wait 0.4\n"
        "tap SetUpGuide/Panel/Card/CloseButton\n"
        "wait 0.4\n"
        "expect SetUpGuide/Panel hidden\n");
    EXPECT_FALSE(log.Contains("Found more than 1 instance of SetUpGuide"));
    // The reset deletes every setting: the next start shows the guide again and asks for a new PIN.
    Run("hold SettingsCanvas/Page/ResetButton 0.5\n"
        "expect SettingsCanvas/ResetPanel hidden\n"
        "hold SettingsCanvas/Page/ResetButton 1.7\n"
        "expect SettingsCanvas/ResetPanel shown\n"
        "tap SettingsCanvas/ResetPanel/Card/NoButton\n"
        "expect SettingsCanvas/ResetPanel hidden\n"
        "hold SettingsCanvas/Page/ResetButton 1.7\n"
        // Delete answers only once the question has been up for a moment.
        "expect SettingsCanvas/ResetPanel/Card/YesButton not-interactable\n"
        "wait 1.5\n"
        "expect SettingsCanvas/ResetPanel/Card/YesButton not-interactable\n"
        "wait 0.6\n"
        "tap SettingsCanvas/ResetPanel/Card/YesButton\n"
        "wait 1\n"
        "tap Start/Splash/ContinuePanel\n"
        "wait 2\n"
        "expect SetUpGuide/Panel shown\n"
        "expect Login/Panel/Heading text \"Create login pin\"\n");
}

// The navigation bar alone, shown at start.
class NavBarTest : public ::testing::Test {
protected:
    // Declared before the runtime, so it is created first and destroyed last.
    TestSupport::TempHome home;
    Engine::Runtime rt;
    // Owned by the scene. It is null until Start loads the scene and runs the builder.
    Larkspur::NavBarSlideAnim* bar = nullptr;
    void SetUp() override {
        // The last argument says whether the bar starts hidden; here it starts in view.
        rt.sceneManager().AddScene("Bar", [this](Engine::Scene& s) { bar = &Larkspur::Scenes::BuildNavBar(s, false); });
        rt.Start();
        rt.Frame();
    }
    std::string Arrows() { return bar->toggleText->text; }
    float X() { return Engine::RectGeometry::LocalPosition(bar->object()).x; }
};

TEST_F(NavBarTest, AnOpenedChartSlidesTheBarOutAndTheToggleBringsItBack) {
    EXPECT_EQ(Arrows(), "<\n\n<\n\n<");
    // Raising the event stands for opening a chart, so the bar can be tested without any profile
    // or chart scene. Half a second lets the slide finish.
    Larkspur::Profiles::Profile::OnLoadChartEvent.Raise("1");
    rt.RunFor(0.5);
    EXPECT_FALSE(bar->isIn);
    EXPECT_EQ(Arrows(), ">\n\n>\n\n>");
    // Read while the bar is out, as the distance is measured against where it stands once it is
    // back.
    const float out = X();
    bar->ToggleSlide();
    rt.RunFor(0.5);
    EXPECT_TRUE(bar->isIn);
    EXPECT_EQ(Arrows(), "<\n\n<\n\n<");
    EXPECT_FLOAT_EQ(X() - out, 75);  // the bar's width: only the tab stays in view

    // The event is shared by the whole process, so counts are compared with this one instead of
    // with a fixed number.
    const auto before = Larkspur::Profiles::Profile::OnLoadChartEvent.Count();
    for (int i = 0; i < 3; ++i) {
        // Switching the bar off must remove its listener and switching it on must add it once. If
        // the removal failed, three rounds would leave three extra listeners, and one opened chart
        // would be handled several times.
        bar->object().SetActive(false);
        bar->object().SetActive(true);
    }
    EXPECT_EQ(Larkspur::Profiles::Profile::OnLoadChartEvent.Count(), before);
    EXPECT_EQ(bar->OnSlideEvent.Count(), 1u);
    bar->object().SetActive(false);
    // Switched off, the bar accounts for exactly one listener less.
    EXPECT_EQ(Larkspur::Profiles::Profile::OnLoadChartEvent.Count(), before - 1);
}

TEST_F(NavBarTest, ABarThatStartsHiddenShowsTheRightArrows) {
    // The fixture's own bar was built in view, so the hidden one gets a second runtime.
    Engine::Runtime other;
    Larkspur::NavBarSlideAnim* hidden = nullptr;
    other.sceneManager().AddScene("Bar", [&](Engine::Scene& s) { hidden = &Larkspur::Scenes::BuildNavBar(s, true); });
    other.Start();
    other.Frame();
    EXPECT_FALSE(hidden->isIn);
    EXPECT_EQ(hidden->toggleText->text, ">\n\n>\n\n>");
}

TEST_F(AppTest, TheBarsButtonsLoadTheirScenes) {
    Run(std::string(kFirstStartToCharts));
    // Capturing starts after the way to the charts, so the messages found below come from the tap
    // that opens the settings.
    Engine::Log::Capture log;
    Run(std::string(kToSettings) + "expect SettingsCanvas/Page/Title text \"Settings\"\n");
    EXPECT_TRUE(log.Contains("Nav Scene Index Selected: 4"));
    EXPECT_TRUE(log.Contains("Playing audio clip: NormalClick"));
    // The tab is tapped first and given 0.4 seconds to slide the bar before one of its buttons is
    // tapped; the next wait is for the scene to load.
    Run("tap NavBar/Bar/ToggleButton\nwait 0.4\ntap NavBar/Bar/TasksButton\nwait 0.3\n"
        "expect TaskCanvas/Page/TopBar/Title text \"Tasks\"\n");
    // Unlocked it stays, from one scene to the next: the list comes without the PIN.
    Run("tap NavBar/Bar/ToggleButton\nwait 0.4\ntap NavBar/Bar/ChartsButton\nwait 0.3\n"
        "expect Login hidden\n"
        "expect ProfileCanvas/Page/LockButton/Label text \"Lock\"\n");
    EXPECT_EQ(rt->activeScene()->buildIndex(), Larkspur::Scenes::kMainScene);
}

}  // namespace
