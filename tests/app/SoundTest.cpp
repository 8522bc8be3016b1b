/*
 * Plays clips through taps and direct calls in five small scenes, and checks the runtime's audio
 * record and the log. A sound manager belongs to its scene and binds to the shared source, which
 * comes from the first scene that has one and stays through later loads. Boot() starts a scene and
 * runs the frame in which the manager binds; tests that need the moment before it, or a change of
 * scene, call the runtime themselves. The audio record belongs to the runtime and runs on across
 * scenes until it is cleared.
 */
#include <gtest/gtest.h>

#include "FeedbackTestSupport.h"
#include "app/audio/PlaySoundOnClick.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::Object;
using FeedbackTest::AudioRecord;
using FeedbackTest::Build;
using Larkspur::AudioSourceHandler;
using Larkspur::Audio::AppClips;
using Larkspur::Audio::PlaySoundOnClick;
using Larkspur::Audio::SoundManager;
using Larkspur::Audio::SoundType;

// The order has to follow the values of SoundType: Buttons() names a button by its index here, and
// Tap() finds it by the value of its kind.
constexpr SoundType kKinds[] = {SoundType::Forced_Reference, SoundType::Normal, SoundType::Back, SoundType::Confirm,
                                SoundType::Warning};

// Scenes: 0 the start scene with the shared source, the managers and one button per sound kind;
// 1 a later scene with its own source (a duplicate) and managers; 2 a scene without a sound
// manager; 3 a scene with two sound managers; 4 a scene with a sound manager but no shared source.
class SoundTest : public FeedbackTest::FeedbackFixture {
protected:
    Engine::Runtime rt;
    // Has to stay below rt, which must be constructed before a system can be added to it.
    Engine::EventSystem& events = rt.AddSystem<Engine::EventSystem>(rt);

    static void Buttons(Engine::Scene& s) {
        auto& canvas = Build::Canvas(s);
        // The bound is the length of kKinds. The buttons stand side by side at x = 10, 115, 220,
        // 325 and 430.
        for (int i = 0; i < 5; ++i) {
            auto& o = Build::Box(canvas, "Button" + std::to_string(i), 10.0f + 105.0f * static_cast<float>(i), 400);
            o.AddComponent<Engine::Button>();
            auto& sound = o.AddComponent<PlaySoundOnClick>();
            sound.soundType = kKinds[i];
            // Set on all five, but just the Forced_Reference button plays it; the others take the
            // manager's clip for their kind, so a mix-up shows in the record.
            sound.audioClip = AppClips::Get(AppClips::StarGiven);
        }
    }
    void SetUp() override {
        FeedbackFixture::SetUp();
        auto& scenes = rt.sceneManager();
        scenes.AddScene("Start", [](Engine::Scene& s) {
            Build::SharedSource(s);
            Build::Managers(s);
            Buttons(s);
        });
        scenes.AddScene("Main", [](Engine::Scene& s) {
            // A volume unlike the first source's 1.0 tells which of the two survived.
            Build::SharedSource(s).volume = 0.25f;
            Build::Managers(s);
            Buttons(s);
        });
        scenes.AddScene("Quiet", [](Engine::Scene& s) { Buttons(s); });
        scenes.AddScene("Twice", [](Engine::Scene& s) {
            Build::Managers(s);
            // A name of its own lets the log line and the lookup tell the second manager from the
            // first.
            Build::Managers(s).object().name = "Managers (1)";
            Buttons(s);
        });
        scenes.AddScene("NoSource", [](Engine::Scene& s) { Build::Managers(s); });
    }
    void Boot(int scene = 0) {
        rt.Start(scene);
        rt.Frame();
    }
    // A tap on the button of a kind, through the event system.
    void Tap(SoundType kind) {
        Object* button = rt.FindObject("Canvas/Button" + std::to_string(static_cast<int>(kind)));
        ASSERT_NE(button, nullptr);
        events.Tap(events.ScreenCenter(*button));
        rt.Frame();
    }
    // Follows the current instance, so a reference taken from it should not be kept over a scene
    // load.
    static SoundManager& Sound() { return *SoundManager::Instance; }
};

TEST_F(SoundTest, EachClickKindPlaysItsClipOnlyWhileItsSwitchIsOn) {
    struct Case {
        SoundType kind;
        bool SoundManager::*gate;  // none for the button's own clip
        const char* clip;
    };
    const Case cases[] = {
        {SoundType::Forced_Reference, nullptr, AppClips::StarGiven},
        {SoundType::Normal, &SoundManager::canPlayNormalClick, AppClips::NormalClick},
        {SoundType::Back, &SoundManager::canPlayBackClick, AppClips::BackClick},
        {SoundType::Confirm, &SoundManager::canPlayConfirmClick, AppClips::ConfirmClick},
        {SoundType::Warning, &SoundManager::canPlayWarningClick, AppClips::WarningClick},
    };
    Boot();
    auto& audio = Engine::AudioSystem::Of(rt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        // For Back in the second round, canPlayBackClick is off and the other three are on, so
        // silence shows that the tap asked its own switch. For the forced clip all four go off,
        // and it still plays.
        for (bool on : {true, false}) {
            // Only this kind's switch changes; a forced clip ignores all of them.
            for (auto gate : {&SoundManager::canPlayNormalClick, &SoundManager::canPlayBackClick,
                              &SoundManager::canPlayConfirmClick, &SoundManager::canPlayWarningClick})
                Sound().*gate = c.gate ? (gate == c.gate ? on : true) : on;
            audio.Clear();
            Log::Capture capture;
            Tap(c.kind);
            if (on || !c.gate) {
                EXPECT_EQ(audio.PlayedClips(), std::vector<std::string>{c.clip});
                EXPECT_TRUE(capture.Contains(LogLevel::Info, std::string("Playing audio clip: ") + c.clip));
            } else {
                // The record holds stops as well as plays, so a blocked click must not cut off a
                // running sound either.
                EXPECT_TRUE(audio.log().empty());
                EXPECT_TRUE(capture.Entries().empty()) << capture.Text();
            }
        }
    }
}

TEST_F(SoundTest, ANewSoundCutsOffTheOneStillPlayingAndTheRecordKeepsTheirTimes) {
    Boot();
    rt.RunFor(0.5);
    Tap(SoundType::Normal);
    const double first = rt.time().time;
    // Puts two frames between the clicks, this one and the one inside Tap(), which is well within
    // the length of the clip.
    rt.Frame();
    Tap(SoundType::Normal);
    const double second = rt.time().time;
    // Long after the click has ended, nothing is left to stop.
    rt.RunFor(1.0);
    Sound().PlayAudioClip(AppClips::Get(AppClips::GoalReached));
    const double third = rt.time().time;

    // Rounds to whole milliseconds, so 0.5167 s becomes "517".
    auto ms = [](double t) { return std::to_string(std::lround(t * 1000)); };
    EXPECT_EQ(AudioRecord(rt), (std::vector<std::string>{"NormalClick@" + ms(first), "stop@" + ms(second),
                                                         "NormalClick@" + ms(second), "GoalReached@" + ms(third)}));
    // Checks the ground the expected stop stands on: had the first click already ended, there
    // would be nothing to cut off.
    EXPECT_LT(second - first, AppClips::Get(AppClips::NormalClick)->length());
    auto* source = AudioSourceHandler::Instance->object().GetComponent<Engine::AudioSource>();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(Sound().audioSource.get(), source);
}

TEST_F(SoundTest, TheFirstScenesSourceServesEveryLaterSceneWithThatScenesManager) {
    Boot();
    // Stays valid over the load because the shared source outlives its scene.
    auto* firstSource = Sound().audioSource.get();
    Log::Capture capture;
    rt.LoadScene(1);
    rt.Frame();
    EXPECT_EQ(rt.FindObjectsOfType<AudioSourceHandler>(true).size(), 1u);
    EXPECT_EQ(Sound().audioSource.get(), firstSource);
    // The duplicate's 0.25 was not taken over.
    EXPECT_FLOAT_EQ(firstSource->volume, 1.0f);
    // The duplicate source goes without a word.
    EXPECT_FALSE(capture.Contains("Found more than 1 instance"));
    Tap(SoundType::Back);
    // Guards the call to back() below, which needs a record that is not empty.
    ASSERT_FALSE(Engine::AudioSystem::Of(rt).log().empty());
    EXPECT_EQ(Engine::AudioSystem::Of(rt).log().back().source, firstSource->id());
}

TEST_F(SoundTest, ASecondManagerInOneSceneDestroysItselfAndTheFirstPlays) {
    // The start scene comes first because scene 3 has no source of its own to play through.
    rt.LoadScene(0);
    rt.Frame();
    Log::Capture capture;
    rt.LoadScene(3);
    rt.Frame();
    EXPECT_TRUE(capture.Contains(
        LogLevel::Info, "Found more than 1 instance of Managers (1) in the scene. Destroying the newest one."));
    EXPECT_EQ(rt.FindObject("Managers (1)"), nullptr);
    // The instance still points at the first manager, so the newcomer did not replace it before
    // going.
    EXPECT_EQ(Sound().object().name, "Managers");
    Tap(SoundType::Confirm);
    EXPECT_EQ(Engine::AudioSystem::Of(rt).PlayedClips().back(), AppClips::ConfirmClick);
}

TEST_F(SoundTest, WithoutASourceOrAManagerSoundsFailQuietly) {
    // No shared source anywhere: one warning when the manager binds, one for each play after.
    {
        // The block ends this capture before the second one starts.
        Log::Capture capture;
        rt.Start(4);
        Sound().PlayNormalClip();  // before the first frame: not bound yet
        rt.Frame();
        Sound().PlayWarningClip();
        // The early NormalClick, the failed binding and the WarningClick make three.
        EXPECT_EQ(capture.Count(LogLevel::Warning), 3) << capture.Text();
        EXPECT_TRUE(capture.Contains(LogLevel::Warning,
                                     "There is no audio source in the scene. cannot play clip: NormalClick"));
        EXPECT_TRUE(
            capture.Contains(LogLevel::Warning, "Sound Manager failed to find AudioSource reference. Exception: "));
        EXPECT_TRUE(capture.Contains(LogLevel::Warning,
                                     "There is no audio source in the scene. cannot play clip: WarningClick"));
    }
    // No sound manager: a button's click is silent, without a message.
    rt.LoadScene(2);
    rt.Frame();
    // The manager went with its scene and this scene has none, so the instance reads as empty.
    EXPECT_FALSE(SoundManager::Instance);
    Log::Capture capture;
    Tap(SoundType::Normal);
    // Even a button with a clip of its own plays through the manager, so it is silent too.
    Tap(SoundType::Forced_Reference);
    EXPECT_TRUE(capture.Entries().empty()) << capture.Text();
    // The record was not cleared since the start, so this covers the scene without a source as
    // well.
    EXPECT_TRUE(Engine::AudioSystem::Of(rt).log().empty());
}

TEST_F(SoundTest, AClipTheSceneDidNotSetIsReportedNotPlayed) {
    Boot();
    // The source stays bound, so the silence comes from the missing clip alone.
    Sound().backClickClip = nullptr;
    Log::Capture capture;
    Sound().PlayBackClip();
    EXPECT_TRUE(Engine::AudioSystem::Of(rt).log().empty());
    EXPECT_FALSE(capture.Contains("Playing audio clip"));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
}

}  // namespace
