/*
 * Checks how LoggingManager derives the global log switch and filter from two sources, the state
 * set in the scene and the stored can_log value. Boot() starts a runtime whose first scene holds a
 * manager, and UserSets() changes the stored value and raises the event that makes the manager
 * read it again. Log, Settings and AppInfo are global, so their values outlive a runtime and tests
 * reset them where a leftover could decide the result. The last tests cover a second manager
 * arriving with another scene and a restart.
 */
#include <gtest/gtest.h>

#include "FeedbackTestSupport.h"
#include "app/logging/LoggingManager.h"
#include "engine/core/Runtime.h"

namespace {

using Engine::AppInfo;
using Engine::Log;
using Engine::LogLevel;
using Engine::Runtime;
using Engine::Settings;
using Larkspur::Logging::LoggingManager;
using Larkspur::Logging::LoggingState;

// Two scenes, each holding a logging manager with its own scene state.
class LoggingControlTest : public FeedbackTest::FeedbackFixture {
protected:
    // The scene builders read these members through the fixture, so a test has to set them before
    // the scene in question is built.
    LoggingState firstSceneState = LoggingState::Full;
    LoggingState secondSceneState = LoggingState::Disabled;

    // The caller owns the runtime. Letting it go ends the run, which is how the restart test stops
    // the application.
    std::unique_ptr<Runtime> Boot() {
        auto rt = std::make_unique<Runtime>();
        rt->sceneManager().AddScene("Start", [this](Engine::Scene& s) {
            s.CreateObject("LoggingManager").AddComponent<LoggingManager>().loggingState = firstSceneState;
        });
        rt->sceneManager().AddScene("Main", [this](Engine::Scene& s) {
            s.CreateObject("LoggingManager (late)").AddComponent<LoggingManager>().loggingState = secondSceneState;
        });
        rt->Start(0);
        return rt;
    }
    // The value has to be stored before the event is raised, because the event carries no value
    // and listeners read the setting.
    static void UserSets(int canLog) {
        Settings::SetInt("can_log", canLog);
        LoggingManager::OnToggleLog.Raise();
    }
};

TEST_F(LoggingControlTest, TheSceneStateOrTheStoredChoiceSetsTheSwitchAndTheFilter) {
    struct Case {
        LoggingState state;
        bool developmentBuild;
        int storedCanLog;  // -1: absent
        bool enabled;
        LogLevel filter;
    };
    // Without a stored 1, the scene state decides. Auto in a build that is not a development build
    // gives a switch that is off and a Warning filter; the same state in a development build
    // differs only in the switch. Disabled turns the switch off and leaves the filter at Info.
    const Case cases[] = {
        {LoggingState::Full, false, -1, true, LogLevel::Info},
        {LoggingState::Auto, false, -1, false, LogLevel::Warning},
        {LoggingState::Auto, true, -1, true, LogLevel::Warning},
        {LoggingState::Warnings, false, 0, true, LogLevel::Warning},
        {LoggingState::Errors, false, -1, true, LogLevel::Error},
        {LoggingState::Debug, false, -1, false, LogLevel::Info},
        {LoggingState::Debug, true, -1, true, LogLevel::Info},
        {LoggingState::Disabled, true, -1, false, LogLevel::Info},
        // Full logging chosen by the user wins over any scene state.
        {LoggingState::Disabled, false, 1, true, LogLevel::Info},
        {LoggingState::Errors, false, 1, true, LogLevel::Info},
        // A value that is neither on nor off leaves the scene's state in force.
        {LoggingState::Errors, false, 2, true, LogLevel::Error},
        {LoggingState::Disabled, false, 2, false, LogLevel::Info},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << static_cast<int>(c.state) << " development "
                                          << c.developmentBuild << " can_log " << c.storedCanLog);
        // Puts back what the previous case may have changed. Without this, a Disabled case, which
        // expects the Info filter, could inherit Error from the case before it.
        Log::SetEnabled(true);
        Log::SetFilter(LogLevel::Info);
        AppInfo::SetDevelopmentBuild(c.developmentBuild);
        Settings::DeleteAll();
        // For -1 nothing is stored, which is different from a stored 0.
        if (c.storedCanLog >= 0) Settings::SetInt("can_log", c.storedCanLog);
        firstSceneState = c.state;
        auto rt = Boot();
        EXPECT_EQ(Log::IsEnabled(), c.enabled);
        EXPECT_EQ(Log::Filter(), c.filter);
        // Holds the scene's own state even when a stored 1 put Full in force, so there is
        // something to return to.
        EXPECT_EQ(LoggingManager::Instance->initialState, c.state);
    }
}

TEST_F(LoggingControlTest, SwitchingFullLoggingOffAppliesTheSceneStateOnTopOfFull) {
    firstSceneState = LoggingState::Errors;
    auto rt = Boot();
    UserSets(1);
    EXPECT_EQ(LoggingManager::Instance->loggingState, LoggingState::Full);
    EXPECT_EQ(Log::Filter(), LogLevel::Info);
    // Zero does not mean that logging is off: it ends the user's choice and brings back the
    // scene's Errors state.
    UserSets(0);
    EXPECT_EQ(LoggingManager::Instance->loggingState, LoggingState::Errors);
    EXPECT_TRUE(Log::IsEnabled());
    EXPECT_EQ(Log::Filter(), LogLevel::Error);
    // A stored 2 keeps whatever is in force at every re-read.
    UserSets(1);
    // Full was in force just before, so 2 leaves Full and not the scene's Errors. At a start, by
    // contrast, the state in force is the scene's own.
    UserSets(2);
    EXPECT_EQ(LoggingManager::Instance->loggingState, LoggingState::Full);
    EXPECT_EQ(Log::Filter(), LogLevel::Info);
}

TEST_F(LoggingControlTest, ADisabledSceneWritesNothingUntilFullLoggingIsChosen) {
    firstSceneState = LoggingState::Disabled;
    // Opened before the boot, so it would also catch anything written while the scene starts.
    Log::Capture capture;
    auto rt = Boot();
    Log::Info("hidden message");
    Log::Error("hidden error");
    UserSets(1);
    Log::Info("visible message");
    // The scene state is Disabled, so going back to it silences even errors.
    UserSets(0);
    Log::Error("hidden again");
    const auto entries = capture.Entries();
    // One entry out of four messages: the two before the choice and the one after it are dropped.
    ASSERT_EQ(entries.size(), 1u) << capture.Text();
    EXPECT_EQ(entries[0].message, "visible message");
}

TEST_F(LoggingControlTest, TheFirstManagerIsKeptAndALaterOneIsDestroyed) {
    firstSceneState = LoggingState::Warnings;
    secondSceneState = LoggingState::Disabled;
    auto rt = Boot();
    // Kept to compare identity later: the same object must survive the scene change, not an equal
    // replacement.
    LoggingManager* first = LoggingManager::Instance.get();
    Log::Capture capture;
    // Scenes are numbered in the order they were added, so 1 is Main with the second manager.
    rt->LoadScene(1);
    rt->RunFrames(2);
    EXPECT_EQ(LoggingManager::Instance.get(), first);
    // One manager left means that the later one was destroyed and not merely ignored.
    EXPECT_EQ(rt->FindObjectsOfType<LoggingManager>(true).size(), 1u);
    // The later manager carries Disabled. The switch still being on shows that its state was never
    // put into force.
    EXPECT_TRUE(Log::IsEnabled());
    EXPECT_EQ(Log::Filter(), LogLevel::Warning);
    // The duplicate's message is an info line, which the kept Warnings state filters out.
    EXPECT_FALSE(capture.Contains("Destroying the newest one"));
    // Full logging lets it through, and the kept manager still follows the setting.
    UserSets(1);
    rt->LoadScene(1);
    rt->RunFrames(2);
    EXPECT_TRUE(capture.Contains(
        LogLevel::Info,
        "Found more than 1 instance of LoggingManager (late) in the scene. Destroying the newest one."));
    UserSets(0);
    // After two rejected managers, switching off still returns to the first scene's Warnings.
    EXPECT_EQ(LoggingManager::Instance->initialState, LoggingState::Warnings);
    EXPECT_EQ(Log::Filter(), LogLevel::Warning);
}

TEST_F(LoggingControlTest, TheStoredChoiceSurvivesARestart) {
    firstSceneState = LoggingState::Disabled;
    {
        auto rt = Boot();
        UserSets(1);
        // Writes the choice to storage; the restart below depends on it, since the settings are
        // loaded again.
        ASSERT_TRUE(Settings::Save());
    }
    // The runtime ended with the block above, and the shared instance must not outlive it.
    EXPECT_FALSE(LoggingManager::Instance);
    // The switch starts on, and the scene's Disabled state would turn it off. Finding it on at the
    // end therefore shows that the stored choice won.
    Log::SetEnabled(true);
    Settings::Reload();
    auto rt = Boot();
    EXPECT_EQ(LoggingManager::Instance->loggingState, LoggingState::Full);
    EXPECT_TRUE(Log::IsEnabled());
}

}  // namespace
