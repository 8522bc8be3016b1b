/*
 * Taps the toggles of a small settings menu and compares what follows with the mixer levels, the
 * stored settings, the log and the buzzes recorded by the phone of the base fixture. Boot() builds
 * the runtime, the mixer and the scene from the fixture's flags, so a test sets those flags and
 * saves any settings first. A second Boot() in a test stands for a restart: runtime and mixer are
 * new, while the store and the phone's record carry over. Toggles are looked up again after it,
 * since the earlier ones went with their runtime.
 */
#include <gtest/gtest.h>

#include "FeedbackTestSupport.h"
#include "app/audio/AudioToggler.h"
#include "app/feedback/LoggingToggler.h"
#include "app/logging/LoggingManager.h"
#include "app/vibration/VibrationToggler.h"
#include "engine/media/AudioMixer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Toggle.h"

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::Object;
using Engine::Settings;
using FeedbackTest::Build;
using Larkspur::LoggingToggler;
using Larkspur::Audio::AppClips;
using Larkspur::Audio::AudioToggler;
using Larkspur::Logging::LoggingManager;
using Larkspur::Logging::LoggingState;
using Larkspur::Vibration::VibrationHandler;
using Larkspur::Vibration::VibrationToggler;

// The settings menu of a start scene: the sound toggles of the master and the music groups, the
// vibration toggle and the logging toggle, with the managers they talk to. Each boot is a fresh
// start of the app on the same home (a new runtime, the settings store read again).
class SettingsTogglesTest : public FeedbackTest::FeedbackFixture {
protected:
    std::unique_ptr<Engine::Runtime> rt;
    Engine::EventSystem* events = nullptr;
    std::shared_ptr<Engine::AudioMixer> mixer;
    bool withSoundManager = true;
    LoggingState sceneLogging = LoggingState::Errors;

    static Object& ToggleBox(Object& panel, const std::string& name, float y) {
        auto& o = Build::Box(panel, name, 200, y);
        o.AddComponent<Engine::Toggle>();
        return o;
    }
    // The old runtime is dropped before the new one is built. Assigning alone would construct the
    // second while the first still lived, because make_unique runs before the old pointer is
    // released.
    void Boot() {
        rt.reset();
        Settings::Reload();
        rt = std::make_unique<Engine::Runtime>();
        events = &rt->AddSystem<Engine::EventSystem>(*rt);
        // A new mixer on each boot, so what a toggle shows after a restart comes from the stored
        // settings and not from a level left behind.
        mixer = Engine::AudioMixer::Create("AppMixer", "Master", "MasterVol");
        mixer->AddGroup("Music", "Music");
        rt->sceneManager().AddScene("Start", [this](Engine::Scene& s) {
            Build::SharedSource(s);
            // Without the sound manager the scene still gets a vibration handler, so a test that
            // wants neither has to destroy that one itself.
            if (withSoundManager) Build::Managers(s).mixer = mixer;
            else s.CreateObject("Managers").AddComponent<VibrationHandler>();
            s.CreateObject("LoggingManager").AddComponent<LoggingManager>().loggingState = sceneLogging;
            auto& panel = Build::Canvas(s).AddChild("SettingsPanel");
            ToggleBox(panel, "SoundToggle", 700).AddComponent<AudioToggler>().mixerGroup = mixer->master();
            ToggleBox(panel, "MusicToggle", 600).AddComponent<AudioToggler>().mixerGroup =
                mixer->FindMatchingGroups("Music").front();
            ToggleBox(panel, "VibrationToggle", 500).AddComponent<VibrationToggler>();
            ToggleBox(panel, "LogToggle", 400).AddComponent<LoggingToggler>();
        });
        rt->Start();
        rt->Frame();
    }
    void TearDown() override {
        // The runtime goes while the base fixture is still set up. Left to the destructor, it
        // would outlive the base TearDown.
        rt.reset();
        FeedbackFixture::TearDown();
    }
    // The name must be one that Boot() gave a toggle; neither the object nor the component is
    // checked for null here.
    Engine::Toggle& ToggleOf(const std::string& name) {
        return *rt->FindObject("Canvas/SettingsPanel/" + name)->GetComponent<Engine::Toggle>();
    }
    void Tap(const std::string& name) {
        events->Tap(events->ScreenCenter(ToggleOf(name).object()));
        rt->Frame();
    }
    float Level(const std::string& parameter) const {
        // A starting value that no test expects, so a failed read cannot pass for a level.
        // ASSERT_TRUE is no choice here, as it needs a function returning void.
        float level = 1234;
        EXPECT_TRUE(mixer->GetFloat(parameter, level));
        return level;
    }
    // Lists the buzzes in order since the phone was set up, across boots too. Comparing the whole
    // list also catches a buzz too many.
    std::vector<std::int64_t> Durations() const {
        std::vector<std::int64_t> out;
        for (const auto& v : phone->Vibrations()) out.push_back(v.durationMs);
        return out;
    }
};

TEST_F(SettingsTogglesTest, TheSoundToggleMutesTheMasterGroupAndTheChoiceSurvivesARestart) {
    OnPhone();
    // The level the mixer had when the vibration came.
    std::vector<float> levelAtBuzz;
    phone->SetVibrationListener([&](const Engine::DeviceVibration&) { levelAtBuzz.push_back(Level("MasterVol")); });
    Boot();
    EXPECT_TRUE(ToggleOf("SoundToggle").isOn());
    Tap("SoundToggle");
    EXPECT_FALSE(ToggleOf("SoundToggle").isOn());
    EXPECT_FLOAT_EQ(Level("MasterVol"), -80);
    EXPECT_FLOAT_EQ(Level("Music"), 0);
    EXPECT_EQ(Durations(), std::vector<std::int64_t>{250});
    // The buzz comes before the muting: the level was still 0 when it was recorded, and the other
    // order would give -80.
    EXPECT_EQ(levelAtBuzz, std::vector<float>{0});
    // The toggle has saved its choice, which the next boot needs because it reads the store again.
    EXPECT_FALSE(Settings::HasUnsavedChanges());

    Boot();
    EXPECT_FLOAT_EQ(Settings::GetFloat("MasterVol"), -80);
    EXPECT_FALSE(ToggleOf("SoundToggle").isOn());
    EXPECT_TRUE(ToggleOf("MusicToggle").isOn());
    Tap("SoundToggle");
    EXPECT_FLOAT_EQ(Level("MasterVol"), 0);
    // The default of -1 keeps a missing key from passing as a stored 0.
    EXPECT_FLOAT_EQ(Settings::GetFloat("MasterVol", -1), 0);
    // The listener holds a reference to the local vector, so it is removed before that vector goes
    // out of scope.
    phone->SetVibrationListener(nullptr);
}

TEST_F(SettingsTogglesTest, EachSoundToggleUsesItsGroupsVolumeName) {
    struct Case {
        const char* toggle;
        const char* name;
    };
    // Under the Errors state the warning expected at the end of this test would be filtered out.
    sceneLogging = LoggingState::Full;
    // The master group's volume goes by MasterVol and not by the group's name, Master; for the
    // music group the two are the same word.
    for (const Case c : {Case{"SoundToggle", "MasterVol"}, Case{"MusicToggle", "Music"}}) {
        SCOPED_TRACE(c.toggle);
        Settings::DeleteAll();
        // Any level but exactly 0 shows the toggle off.
        Settings::SetFloat(c.name, -20);
        // Boot() reloads the store, so the level has to be saved before it.
        Settings::Save();
        Boot();
        auto& toggler = *ToggleOf(c.toggle).object().GetComponent<AudioToggler>();
        EXPECT_EQ(toggler.VolumeName(), c.name);
        EXPECT_FALSE(ToggleOf(c.toggle).isOn());
        // From -20 the toggle shows off, so the first tap switches it on and sets 0, and the
        // second switches it off and sets -80.
        Tap(c.toggle);
        EXPECT_FLOAT_EQ(Level(c.name), 0);
        Tap(c.toggle);
        EXPECT_FLOAT_EQ(Level(c.name), -80);
        EXPECT_FLOAT_EQ(Settings::GetFloat(c.name), -80);
    }
    EXPECT_FALSE(Settings::HasKey("Master"));

    // A toggle the scene left without a group stores nothing.
    ToggleOf("MusicToggle").object().GetComponent<AudioToggler>()->mixerGroup = nullptr;
    Log::Capture capture;
    Tap("MusicToggle");
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Audio Toggler on MusicToggle has no mixer group"));
    EXPECT_FALSE(Settings::HasKey(""));
}

TEST_F(SettingsTogglesTest, TheVibrationToggleBuzzesOnlyWhenSwitchingOffAndEveryHandlerFollows) {
    OnPhone();
    Boot();
    EXPECT_TRUE(ToggleOf("VibrationToggle").isOn());
    Log::Capture capture;
    Tap("VibrationToggle");
    EXPECT_EQ(Durations(), std::vector<std::int64_t>{250});
    EXPECT_EQ(Settings::GetInt("can_vibrate", -1), 0);
    EXPECT_FALSE(VibrationHandler::Instance->canVibrate);
    // The logging manager's Errors state hides the info line; full logging is not on here.
    EXPECT_FALSE(capture.Contains("Vibration Toggling"));

    // Sound and logging toggles give no buzz now.
    Tap("SoundToggle");
    Tap("LogToggle");
    // The list is the same as after the vibration toggle's own tap, so neither of these two added
    // to it.
    EXPECT_EQ(Durations(), std::vector<std::int64_t>{250});

    Boot();
    EXPECT_FALSE(ToggleOf("VibrationToggle").isOn());
    EXPECT_FALSE(VibrationHandler::Instance->canVibrate);
    VibrationHandler::Instance->VibrateStandard();
    Tap("VibrationToggle");
    // Still the one buzz from before the restart: the direct call was silent with vibration off,
    // and switching on does not buzz.
    EXPECT_EQ(Durations(), std::vector<std::int64_t>{250});
    EXPECT_EQ(Settings::GetInt("can_vibrate", -1), 1);
    EXPECT_TRUE(VibrationHandler::Instance->canVibrate);
}

TEST_F(SettingsTogglesTest, ToggleHandlersRunOnceHoweverOftenTheMenuWasOpened) {
    OnPhone();
    Boot();
    Object* panel = rt->FindObject("Canvas/SettingsPanel");
    // A handler added at each opening and not removed would have piled up to four by now, and one
    // tap would buzz four times.
    for (int i = 0; i < 3; ++i) {
        panel->SetActive(false);
        rt->Frame();
        panel->SetActive(true);
        rt->Frame();
    }
    Tap("SoundToggle");
    Tap("LogToggle");
    // One buzz for each toggle, but a single click, as the sound toggle plays none. The extra
    // parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(Durations(), (std::vector<std::int64_t>{250, 250}));
    EXPECT_EQ(Engine::AudioSystem::Of(*rt).PlayedClips(), std::vector<std::string>{AppClips::ConfirmClick});
}

TEST_F(SettingsTogglesTest, TheLoggingToggleTurnsFullLoggingOnAndOffAndIsRemembered) {
    OnPhone();
    Boot();
    EXPECT_EQ(Log::Filter(), LogLevel::Error);
    EXPECT_FALSE(ToggleOf("LogToggle").isOn());
    Tap("LogToggle");
    EXPECT_EQ(Settings::GetInt("can_log"), 1);
    EXPECT_EQ(LoggingManager::Instance->loggingState, LoggingState::Full);
    EXPECT_EQ(Log::Filter(), LogLevel::Info);
    EXPECT_EQ(Durations(), std::vector<std::int64_t>{250});
    EXPECT_EQ(Engine::AudioSystem::Of(*rt).PlayedClips(), std::vector<std::string>{AppClips::ConfirmClick});

    Boot();
    EXPECT_TRUE(ToggleOf("LogToggle").isOn());
    // The scene again asks for Errors; the stored 1 wins over it.
    EXPECT_EQ(Log::Filter(), LogLevel::Info);
    Log::Capture capture;
    Tap("LogToggle");
    // This info line gets through because it is written before the filter goes back to Error.
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "log Toggling: False"));
    EXPECT_EQ(Settings::GetInt("can_log", -1), 0);
    EXPECT_EQ(Log::Filter(), LogLevel::Error);
    // Off means errors only, not silence.
    EXPECT_TRUE(Log::IsEnabled());
}

TEST_F(SettingsTogglesTest, AFailedFeedbackIsReportedAndTheChoiceIsStillStoredAndApplied) {
    OnPhone().FailOn("createOneShot", "vibrator busy");
    sceneLogging = LoggingState::Full;  // so that every line shows
    Boot();
    Log::Capture capture;
    Tap("LogToggle");
    // A failed vibration also skips the click.
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "log Toggler vibration or sound exception occured: "));
    EXPECT_TRUE(Engine::AudioSystem::Of(*rt).PlayedClips().empty());
    // With nothing stored the toggle started off, even though the scene asks for full logging, so
    // the first tap stores 1.
    EXPECT_EQ(Settings::GetInt("can_log", -1), 1);
    Tap("SoundToggle");
    Tap("VibrationToggle");
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Audio Toggler vibration exception occured: "));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Vibration Toggler vibration exception occured: "));
    // The vibration toggle tries the handler and then the driver, and both attempts fail here.
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Cannot vibrate. Vibration Toggler vibration exception occured: "));
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "Vibration Toggling: False"));
    EXPECT_TRUE(phone->Vibrations().empty());
    EXPECT_FLOAT_EQ(Level("MasterVol"), -80);
    EXPECT_EQ(Settings::GetInt("can_vibrate", -1), 0);
    // Vibration is off now, so the logging toggle's feedback is the click alone.
    capture.Clear();
    Tap("LogToggle");
    EXPECT_FALSE(capture.Contains(LogLevel::Warning, "log Toggler"));
    EXPECT_EQ(Settings::GetInt("can_log", -1), 0);
    // One click in the whole test: the first tap lost its click to the failed vibration, and this
    // one had no vibration to fail.
    EXPECT_EQ(Engine::AudioSystem::Of(*rt).PlayedClips(), std::vector<std::string>{AppClips::ConfirmClick});
}

TEST_F(SettingsTogglesTest, WithoutTheManagersTheTogglesStillWork) {
    OnPhone();
    withSoundManager = false;
    // The stored 1 gives full logging although the scene asks for Errors, so the warnings below
    // can be seen.
    Settings::SetInt("can_log", 1);
    Settings::Save();
    Boot();
    rt->Destroy(*VibrationHandler::Instance);
    Log::Capture capture;
    Tap("SoundToggle");
    Tap("VibrationToggle");
    // Tapped last, because it sets the filter back to Error, which would hide the warnings of the
    // other two.
    Tap("LogToggle");
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Audio Toggler vibration null reference exception occured: "));
    // The vibration toggle falls back on the driver itself.
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Vibration Toggler vibration exception occured: "));
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "Long vibration triggered"));
    // The single buzz is the vibration toggle's fallback; the other two have none and just report
    // the failure.
    EXPECT_EQ(Durations(), std::vector<std::int64_t>{250});
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "log Toggler vibration or sound exception occured: "));
    EXPECT_FLOAT_EQ(Settings::GetFloat("MasterVol"), -80);
    EXPECT_EQ(Settings::GetInt("can_vibrate", -1), 0);
    EXPECT_EQ(Settings::GetInt("can_log", -1), 0);
    EXPECT_EQ(Log::Filter(), LogLevel::Error);
}

}  // namespace
