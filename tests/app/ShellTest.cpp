/*
 * Drives the configured app through taps, back keys and simulated time, and checks the splash, the
 * closing question, the tooltips, the stored volumes and the scene switches. SetUp configures the
 * runtime without starting it, so each test picks its own first scene and can store settings
 * before that. Tap and Back run one frame each, and RunFor passes the time that animations and
 * delayed loads need. Results are read from object paths, from the InfoManager instance and from
 * the log, so a capture has to exist before the step it watches.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "app/audio/AppClips.h"
#include "app/info/InfoManager.h"
#include "app/info/ToolTipHandler.h"
#include "app/info/ToolTipManager.h"
#include "app/login/LoginHandler.h"
#include "app/manage/GameManager.h"
#include "app/scenes/App.h"
#include "app/scenes/AppAssets.h"
#include "app/scenes/SceneHandler.h"
#include "app/shell/SplashHandler.h"
#include "app/shell/SwitchScenes.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSystem.h"
#include "engine/store/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "support/TempHome.h"

using namespace Engine;
namespace Scenes = Larkspur::Scenes;

namespace {

// The app itself, headless, on a fresh home.
struct AppFixture : ::testing::Test {
    // Declared before the runtime, so it is created first and destroyed last, and the runtime does
    // not outlive its home.
    TestSupport::TempHome home;
    Runtime rt;
    void SetUp() override {
        // The settings are shared by the whole process; reading them again drops what an earlier
        // test left in memory.
        Settings::Reload();
        Scenes::App::Configure(rt);
    }
    void Tap(const char* path) {
        Object* o = rt.FindObject(path);
        // A failed ASSERT leaves just this helper, and the calling test goes on.
        ASSERT_NE(o, nullptr) << path;
        auto* es = EventSystem::Of(rt);
        // Something lying over the object makes the tap fail here instead of landing on the wrong
        // target.
        ASSERT_TRUE(es->Reaches(*o)) << path << " cannot be tapped";
        es->Tap(es->ScreenCenter(*o));
        rt.Frame();
    }
    void Back() {
        rt.input().QueueKeyDown(Key::Back);
        rt.Frame();
    }
    // A first start's main scene: the set-up guide closed, a PIN created and entered.
    void PastGuideAndLogin() {
        Tap("SetUpGuide/Panel/Card/CloseButton");
        rt.RunFor(0.4);
        auto* login = rt.FindObjectOfType<Larkspur::Login::LoginHandler>();
        ASSERT_NE(login, nullptr);
        login->OnPinEntered("1234");
        login->OnPinEntered("1234");
        rt.Frame();
    }
    int scene() const { return rt.activeScene()->buildIndex(); }
    std::string InfoHeader() { return Larkspur::Info::InfoManager::Instance->infoHeader->text; }
    std::string InfoText() { return Larkspur::Info::InfoManager::Instance->infoContent->text; }
};

TEST_F(AppFixture, SplashFadesAndTheMainSceneFollows) {
    rt.Start(0);
    rt.RunFor(0.2);
    Tap("Start/Splash/ContinuePanel");
    EXPECT_FALSE(rt.FindObject("Start/Splash/ContinuePanel")->activeSelf());
    // 0.4 s lands in the middle of the fade, hence an opacity strictly between 0 and 1; another
    // 0.6 s is enough for the load to follow.
    rt.RunFor(0.4);
    float alpha = rt.FindObject("Start/Splash")->GetComponent<CanvasGroup>()->alpha;
    EXPECT_GT(alpha, 0.0f);
    EXPECT_LT(alpha, 1.0f);
    rt.RunFor(0.6);
    EXPECT_EQ(scene(), Scenes::kMainScene);
}

struct FadeCase {
    float duration;
    double zeroAt;  // when the opacity stops falling
    // The last opacity seen before the splash goes away with its scene.
    float finalAlpha;
    double loadsAt;  // when the main scene follows
};

class SplashFadeTest : public AppFixture, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(SplashFadeTest, OpacityAndLoadFollowTheFadeDuration) {
    const auto c = GetParam();
    rt.Start(0);
    auto* splash = rt.FindObject("Start/Splash")->GetComponent<Larkspur::SplashHandler>();
    // Set before OnContinue, which starts the fade.
    splash->fadeDuration = c.duration;
    // The Ref turns false once the group is destroyed with the start scene, which is how the loop
    // notices the load. A plain pointer would dangle.
    Ref<CanvasGroup> group(rt.FindObject("Start/Splash")->GetComponent<CanvasGroup>());
    const double start = rt.time().time;
    splash->OnContinue();
    // Follow the opacity frame by frame until the main scene has come.
    double settledAt = -1, loadedAt = -1;
    float last = 1;
    // The extra half second bounds the loop: if the main scene does not come, loadedAt stays at -1
    // and misses its expected time by far.
    while (rt.time().time - start < c.loadsAt + 0.5) {
        rt.Frame();
        if (!group) {
            loadedAt = rt.time().time - start;
            break;
        }
        // Moves on with every change, so it ends as the time of the last one.
        if (group->alpha != last) settledAt = rt.time().time - start;
        last = group->alpha;
    }
    // At 60 frames a second the tolerances are about 0.033 s for the fade and 0.067 s for the
    // load.
    const double frame = 1.0 / 60;
    EXPECT_NEAR(last, c.finalAlpha, 0.02f);
    EXPECT_NEAR(settledAt, c.zeroAt, 2 * frame);
    // The load itself waits a frame and takes effect at the end of the next one.
    EXPECT_NEAR(loadedAt, c.loadsAt, 4 * frame);
    EXPECT_EQ(scene(), Scenes::kMainScene);
}

INSTANTIATE_TEST_SUITE_P(Durations, SplashFadeTest,
                         // Whatever the duration, the splash is clear before the main scene comes.
                         ::testing::Values(FadeCase{1.0f, 1.0, 0.0f, 1.0}, FadeCase{2.0f, 2.0, 0.0f, 2.0},
                                           FadeCase{0.5f, 0.5, 0.0f, 0.5}));

TEST_F(AppFixture, BackKeyInTheMainSceneAsksAndASecondPressAnswersNo) {
    rt.Start(Scenes::kMainScene);
    rt.RunFor(0.2);
    Log::Capture cap;
    // The first start's set-up guide is the topmost panel: the back key closes it first.
    Back();
    rt.RunFor(0.5);
    EXPECT_FALSE(rt.FindObject("SetUpGuide/Panel")->activeSelf());
    // One press closes one panel: the press that closed the guide did not raise the question as
    // well.
    EXPECT_FALSE(cap.Contains("Displaying warning"));
    Back();
    EXPECT_EQ(InfoHeader(), "Warning!");
    EXPECT_EQ(InfoText(), "Are you sure you want to close the app?");
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Displaying warning: Are you sure you want to close the app?"));
    Object* close = rt.FindObject("InfoCanvas/InfoPanel/Card/CloseAppButton");
    EXPECT_TRUE(close->activeInHierarchy());
    rt.RunFor(0.5);  // the panel's opening animation
    cap.Clear();
    // Answered "no", as OK answers it: the question goes and the app stays.
    Back();
    rt.RunFor(0.5);
    EXPECT_FALSE(cap.Contains("Displaying warning"));
    EXPECT_FALSE(rt.FindObject("InfoCanvas/InfoPanel")->activeSelf());
    // activeSelf looks at the button alone. It would still be true if just the panel around it had
    // been hidden, and the next message would then offer to close the app.
    EXPECT_FALSE(close->activeSelf());
    EXPECT_FALSE(rt.hasQuit());
    Back();
    EXPECT_TRUE(cap.Contains("Displaying warning"));
    rt.RunFor(0.5);
    Tap("InfoCanvas/InfoPanel/Card/CloseAppButton");
    rt.RunFor(0.3);
    EXPECT_TRUE(rt.hasQuit());
    EXPECT_TRUE(cap.Contains("Closing application"));
}

TEST_F(AppFixture, DismissingTheQuestionLetsTheBackKeyAskAgain) {
    rt.Start(Scenes::kMainScene);
    rt.RunFor(0.2);
    Back();  // the set-up guide
    rt.RunFor(0.5);
    Back();
    rt.RunFor(0.5);
    Tap("InfoCanvas/InfoPanel/Card/OkButton");
    rt.RunFor(0.5);
    EXPECT_FALSE(rt.FindObject("InfoCanvas/InfoPanel")->activeSelf());
    EXPECT_EQ(InfoText(), "");
    EXPECT_EQ(InfoHeader(), "Warning!") << "hiding keeps the header";
    // Starts after the first question, so the warning found below belongs to the second one.
    Log::Capture cap;
    Back();
    EXPECT_TRUE(cap.Contains("Displaying warning"));
}

TEST_F(AppFixture, BackKeyElsewhereClicksAndReturnsToTheMainScene) {
    rt.Start(Scenes::kFallbackScene);
    rt.RunFor(0.2);
    auto& audio = AudioSystem::Of(rt);
    // Drops what the start has played, so a click found later comes from the back key.
    audio.Clear();
    Back();
    // A second frame, because the load waits one frame before it takes effect.
    rt.Frame();
    EXPECT_EQ(scene(), Scenes::kMainScene);
    auto played = audio.PlayedClips();
    // Looks for the click anywhere in the record, as the main scene may play sounds of its own.
    EXPECT_NE(std::find(played.begin(), played.end(), Larkspur::Audio::AppClips::BackClick), played.end());
}

TEST_F(AppFixture, FallbackSceneButtonGoesBackToTheCharts) {
    rt.Start(Scenes::kFallbackScene);
    rt.RunFor(0.2);
    Tap("Fallback/Page/BackToChartsButton");
    EXPECT_EQ(scene(), Scenes::kMainScene);
}

TEST_F(AppFixture, StoredVolumesReachTheMixerAndAMissingOneIsZero) {
    Settings::SetFloat("MasterVol", -80);
    rt.Start(0);
    // Starts at neither expected value, so a read that leaves it untouched shows up.
    float level = 1;
    ASSERT_TRUE(Scenes::AppAssets::Get().mixer->GetFloat("MasterVol", level));
    EXPECT_EQ(level, -80);
    ASSERT_TRUE(Scenes::AppAssets::Get().mixer->GetFloat("MusicVol", level));
    EXPECT_EQ(level, 0);
    EXPECT_EQ(rt.targetFrameRate, 60);
    // The mixer comes from AppAssets and not from this runtime, so the -80 could last into a later
    // test. With the keys gone, loading again sets the volume to 0.
    Settings::DeleteAll();
    Larkspur::Manage::GameManager::Instance->LoadStoredVolumes();
}

TEST_F(AppFixture, TooltipShowsItsTextAndHidesEveryInfoButtonUntilThePanelIsClosed) {
    rt.Start(Scenes::kMainScene);
    rt.RunFor(0.2);
    // The guide and the login lie over the page, and Tap refuses what it cannot reach.
    PastGuideAndLogin();
    // A second info button, inactive since the scene started, is hidden too.
    auto* manager = rt.FindObjectOfType<Larkspur::Info::ToolTipManager>();
    ASSERT_NE(manager, nullptr);
    // The argument includes inactive objects.
    auto buttons = rt.FindObjectsOfType<Larkspur::Info::ToolTipHandler>(true);
    ASSERT_FALSE(buttons.empty());
    const std::string text = buttons.front()->tooltipText;
    Tap(buttons.front()->object().path().c_str());
    EXPECT_EQ(InfoHeader(), "Information!");
    EXPECT_EQ(InfoText(), text);
    for (auto& b : manager->toolTipButtons) EXPECT_FALSE(b->activeSelf());
    // Closing the panel brings them back, so the next tooltip can be asked for.
    Tap("InfoCanvas/InfoPanel/Card/OkButton");
    // Tap has run a single frame, so the buttons are back without waiting for the panel's closing
    // animation.
    for (auto& b : manager->toolTipButtons) EXPECT_TRUE(b->activeSelf());
}

TEST_F(AppFixture, ASecondInfoManagerDestroysItsOwnObject) {
    rt.Start(Scenes::kMainScene);
    auto first = Larkspur::Info::InfoManager::Instance;
    Object& extra = rt.activeScene()->CreateObject("ExtraInfo");
    extra.AddComponent<Larkspur::Info::InfoManager>();
    // Already true without a frame in between: the second manager gives way while it is being
    // added.
    EXPECT_TRUE(extra.isDestroyed());
    EXPECT_EQ(Larkspur::Info::InfoManager::Instance, first);
    rt.Frame();
}

TEST_F(AppFixture, SwitchScenesRefusesBadIndexesAndCannotBeTappedForItsOwnScene) {
    rt.Start(Scenes::kMainScene);
    Object& o = rt.activeScene()->CreateObject("Switch");
    o.AddComponent<Button>();
    auto& sw = o.AddComponent<Larkspur::SwitchScenes>();
    // Valid indexes run from 0 to the count minus 1, so the count itself is the first bad one.
    sw.sceneNum = rt.sceneManager().sceneCountInBuildSettings();
    Log::Capture cap;
    sw.Press();
    sw.sceneNum = -1;
    sw.Press();
    // Gives a load that was wrongly asked for the chance to happen before the scene is checked.
    rt.Frame();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "scene doesn't exist"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "no negative scenes"));
    EXPECT_EQ(scene(), Scenes::kMainScene);
    Object& own = rt.activeScene()->CreateObject("Own");
    auto& ownButton = own.AddComponent<Button>();
    // The scene number is set after the component was added, so the button is switched off in the
    // frame that follows and not on adding.
    own.AddComponent<Larkspur::SwitchScenes>().sceneNum = Scenes::kMainScene;
    rt.Frame();
    EXPECT_FALSE(ownButton.interactable);
}

}  // namespace
