// The person's preferences: with less motion the given star fades into its cell (no flight, no
// trails, no bounce), the goal's celebration stands still and nothing pulses; with more contrast
// the palette's texts read at 7:1, and the screen on show takes it at once as if it had been
// built in it.
#include <cmath>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "ChartSceneFixture.h"
#include "ParentAreaTestSupport.h"
#include "app/animation/ElementPulser.h"
#include "app/audio/AppClips.h"
#include "app/goal/Celebration.h"
#include "app/goal/DisplayGoalReward.h"
#include "app/scenes/Theme.h"
#include "engine/media/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UserPreferences.h"

namespace {

using namespace ChartTest;
using Engine::UserPreferences;

class Preferences : public ChartScene {
protected:
    void SetUp() override {
        ChartScene::SetUp();
        catalogue = {MakeTask("aaaaaaaa-0000-0000-0000-000000000001", "Brush my teeth")};
        WriteManage();
        WriteChart("1", "Mia", {catalogue[0]});
    }
    void TearDown() override {
        UserPreferences::SetChosen({});
        UserPreferences::SetSystem({});
        Larkspur::Scenes::Theme::UseHighContrast(false);
        ChartScene::TearDown();
    }
};

TEST_F(Preferences, WithLessMotionTheGivenStarFadesIntoItsCellWithoutAFlightOrABounce) {
    UserPreferences::SetSystem({.reducedMotion = true});
    Start();
    OpenChart("1");
    auto& cell = Cell(1, 2);
    auto* image = cell.object().GetComponent<Engine::Image>();
    Tap(cell.object());
    EXPECT_FALSE(cell.isFallingPlaying);
    EXPECT_FALSE(cell.fallingStarInstance);
    EXPECT_TRUE(rt->FindObjectsOfType<Larkspur::Stars::FallingStar>().empty());
    EXPECT_EQ(image->sprite, cell.filledStarSprite);
    // The alpha rises from the dim cell's to full within the fade, never back, at full size.
    float last = image->color.a;
    EXPECT_LT(last, 0.5f);
    int frames = 0;
    while (rt->NextFrameCanDiffer() && frames < 600) {
        rt->Frame(1.0f / 60);
        ++frames;
        EXPECT_GE(image->color.a, last);
        last = image->color.a;
        EXPECT_FLOAT_EQ(cell.object().rect.localScale.x, 1.0f);
    }
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
    // The fade's frames, and no more: the spiral takes seconds of them.
    EXPECT_LE(frames, static_cast<int>(std::ceil(Larkspur::Stars::Star::kReducedMotionFadeTime * 60)) + 3);
    const auto played = Played();
    EXPECT_EQ(std::count(played.begin(), played.end(), Larkspur::Audio::AppClips::FallingStar), 0);
    EXPECT_EQ(std::count(played.begin(), played.end(), Larkspur::Audio::AppClips::StarGiven), 1);
    EXPECT_TRUE((*Read("1").addedTasksList)[0].tuesdayStar);

    // Taken back at once, and given again: the same short fade.
    Tap(cell.object());
    EXPECT_FLOAT_EQ(image->color.a, Larkspur::Stars::Star::kDimOpacity);
    Tap(cell.object());
    rt->RunFor(0.5);
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
    EXPECT_TRUE(rt->FindObjectsOfType<Larkspur::Stars::FallingStar>().empty());
}

// With less motion the goal's celebration stands still: the stars and confetti scattered over
// the screen, the chart's picture at its size, no burst.
TEST_F(Preferences, WithLessMotionTheCelebrationIsAStillPicture) {
    UserPreferences::SetChosen({.reducedMotion = true});
    WriteChart("1", "Mia", {catalogue[0]}, 1, "Park");
    Start();
    OpenChart("1");
    Tap(Cell(1, 2).object());
    rt->RunFor(Larkspur::Audio::AppClips::fallingStarLength + 0.05);
    ASSERT_TRUE(view.goalReachedModal->activeSelf());
    EXPECT_FALSE(view.goalDisplay->goalReachedParticleSystem->isPlaying());
    auto& celebration = *view.goalReachedModal->GetComponentInChildren<Larkspur::Goal::Celebration>();
    EXPECT_FALSE(celebration.moving());
    EXPECT_FLOAT_EQ(celebration.iconGrowth->object().rect.localScale.x, 1.0f);
    const Engine::Vector2 screen = Engine::RectLayout::Size(celebration.object());
    std::vector<Engine::Vector2> still;
    for (const auto& piece : celebration.pieces) {
        ASSERT_TRUE(piece->activeSelf());
        const Engine::Vector2 at = piece->rect.anchoredPosition;
        EXPECT_LE(std::abs(at.x), screen.x / 2);
        EXPECT_LE(std::abs(at.y), screen.y / 2);
        still.push_back(at);
    }
    rt->RunFor(2);
    for (std::size_t i = 0; i < still.size(); ++i) {
        EXPECT_EQ(celebration.pieces[i]->rect.anchoredPosition.x, still[i].x);
        EXPECT_EQ(celebration.pieces[i]->rect.anchoredPosition.y, still[i].y);
    }
}

TEST_F(Preferences, WithLessMotionAPulserStaysStill) {
    Start();
    Engine::Object& o = rt->activeScene()->CreateObject("Hint");
    UserPreferences::SetChosen({.reducedMotion = true});
    auto& pulser = o.AddComponent<Larkspur::Animation::ElementPulser>();
    rt->RunFor(1.5);
    EXPECT_FALSE(pulser.isMoving);
    EXPECT_FLOAT_EQ(o.rect.localScale.x, 1.0f);
    // Either source asks: the system's alone does too, and without either it pulses.
    UserPreferences::SetChosen({});
    UserPreferences::SetSystem({.reducedMotion = true});
    pulser.StartPulsing();
    EXPECT_FALSE(pulser.isMoving);
    UserPreferences::SetSystem({});
    pulser.StartPulsing();
    rt->RunFor(0.5);
    EXPECT_TRUE(pulser.isMoving);
    EXPECT_GT(o.rect.localScale.x, 1.0f);
}

double Luminance(Engine::Color c) {
    auto channel = [](float v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
double Contrast(Engine::Color a, Engine::Color b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(PreferencesPalette, TheHighContrastPalettesTextsReadAtSevenToOneAndTheNormalOneComesBack) {
    using Larkspur::Scenes::Theme;
    const Engine::Color normalInk = Theme::ink;
    Theme::UseHighContrast(true);
    struct Pair {
        const char* what;
        Engine::Color text, on;
    };
    const Pair pairs[] = {
        {"ink on paper", Theme::ink, Theme::background},
        {"ink on cards", Theme::ink, Theme::surface},
        {"ink on rows", Theme::ink, Theme::surfaceAlt},
        {"soft ink on paper", Theme::inkSoft, Theme::background},
        {"soft ink on rows", Theme::inkSoft, Theme::surfaceAlt},
        {"white on actions", Theme::onPrimary, Theme::primary},
        {"white on secondary", Theme::onPrimary, Theme::secondary},
        {"white on danger", Theme::onPrimary, Theme::danger},
        {"ink on stars", Theme::ink, Theme::star},
        {"reward line", Theme::primaryDark, Theme::background},
    };
    for (const Pair& p : pairs) EXPECT_GE(Contrast(p.text, p.on), 7.0) << p.what;
    Theme::UseHighContrast(false);
    EXPECT_EQ(Theme::ink, normalInk);
}

// Every picture's and text's colour in the running app (shown, or hidden too), by its object's
// path.
std::map<std::string, Engine::Color> Colours(const Engine::Runtime& rt, bool hiddenToo = true) {
    std::map<std::string, Engine::Color> out;
    for (auto* g : rt.FindObjectsOfType<Engine::Graphic>(hiddenToo)) {
        std::string key = g->object().path() + (dynamic_cast<Engine::Text*>(g) ? " (text)" : " (picture)");
        while (out.count(key)) key += "'";
        out[key] = g->color;
    }
    return out;
}

std::string Hex(Engine::Color c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    return fmt::format("#{0:02X}{1:02X}{2:02X}/{3}", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// What differs between two screens (the objects both have), or "" when nothing does.
std::string Differences(const std::map<std::string, Engine::Color>& got,
                        const std::map<std::string, Engine::Color>& fresh) {
    std::string out;
    int shown = 0, both = 0;
    for (const auto& [key, colour] : got) {
        auto it = fresh.find(key);
        if (it == fresh.end()) continue;
        ++both;
        if (Hex(colour) == Hex(it->second)) continue;
        if (++shown <= 12) out += fmt::format("\n  {0}: {1}, built afresh {2}", key, Hex(colour), Hex(it->second));
    }
    if (both < 50) out += fmt::format("\n  only {0} objects in both", both);
    if (shown > 12) out += fmt::format("\n  and {0} more", shown - 12);
    return out;
}

class ContrastAtOnce : public ParentAreaTest::AppTest {
protected:
    void TearDown() override {
        UserPreferences::SetSystem({});
        UserPreferences::SetChosen({});
        Larkspur::Scenes::Theme::UseHighContrast(false);
        AppTest::TearDown();
    }
};

// More contrast asked for while a screen is shown, by the browser (on the chart) or by Settings,
// "Display" (on the settings screen, its panel open): every colour of the screen, and of the
// panels it hides, is at once what a screen built afresh in the high-contrast palette has; asked
// off again, the screen is as it was.
TEST_F(ContrastAtOnce, TheScreenOnShowTakesThePaletteAsIfBuiltInIt) {
    using Larkspur::Scenes::Theme;
    const std::string toChart =
        "tap name:ProfileButton\nwait 1\n"
        "tap StarChartCanvas/TasksButton\nwait 0.8\n"
        "tap \"ProfileSettingsCanvas/TasksPanel/Card/TaskDrawerView/TaskDrawer/Play nicely/AddButton\"\nwait 1\n";
    Run(std::string(kFirstStartToCharts) +
        "tap ProfileCanvas/Page/NewChartButton\n"
        "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"Mia\"\n"
        "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\nwait 0.5\n"
        "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame\nwait 0.5\n"
        "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\nwait 1\n" +
        toChart);
    const auto normal = Colours(*rt);
    UserPreferences::SetSystem({.highContrast = true});
    rt->Frame();
    EXPECT_TRUE(Theme::highContrastInUse());
    // (What the panels hidden on the chart hold differs between the runs: the rows the tasks
    // panel was filled with.)
    const auto chartSwapped = Colours(*rt, false);
    UserPreferences::SetSystem({});
    rt->Frame();
    EXPECT_EQ(Differences(Colours(*rt), normal), "") << "the chart, more contrast asked off again";

    Restart();
    UserPreferences::SetSystem({.highContrast = true});
    Run(std::string(kLaterStartToCharts) + "tap name:ProfileButton\nwait 1\n");
    EXPECT_EQ(Differences(chartSwapped, Colours(*rt, false)), "") << "the chart, more contrast asked by the browser";
    UserPreferences::SetSystem({});
    Restart();
    Run(std::string(kLaterStartToCharts) + kToSettings +
        "tap SettingsCanvas/Page/DisplayButton\nwait 0.4\n"
        "toggle SettingsCanvas/DisplayPanel/Card/ContrastRow/Toggle\nwait 0.5\n"
        "expect SettingsCanvas/DisplayPanel shown\n");
    const auto settingsSwapped = Colours(*rt);
    Restart();
    Run(std::string(kLaterStartToCharts) + kToSettings + "tap SettingsCanvas/Page/DisplayButton\nwait 0.4\n");
    EXPECT_EQ(Differences(settingsSwapped, Colours(*rt)), "") << "the settings, more contrast from Display";
}

}  // namespace
