/*
 * Drives SceneHandler through simulated frames and checks when a requested scene change takes
 * effect and which handler is current. LoadScene does not switch scenes during the call, so the
 * tests let the runtime run before they look for the new scene. Each scene builds its own handler,
 * so Instance refers to a new object after a change, while the static LastSceneIndex carries over.
 */
#include <gtest/gtest.h>

#include "app/scenes/SceneHandler.h"
#include "engine/core/Runtime.h"

using namespace Engine;
using Larkspur::Scenes::SceneHandler;

namespace {

// Four scenes, each with its own handler; scene 0 optionally overrides the delay.
struct SceneHandlerTest : ::testing::Test {
    Runtime rt;
    bool overrideDelay = false;
    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            // The builder runs when its scene is loaded, not here, so a test can still set
            // overrideDelay before Start.
            rt.sceneManager().AddScene("Scene" + std::to_string(i), [this](Scene& s) {
                auto& h = s.CreateObject("Managers").AddComponent<SceneHandler>();
                h.overrideDelay = overrideDelay;
            });
        }
    }
};

TEST_F(SceneHandlerTest, LoadsAfterTheDelayAndRecordsTheSceneItLeft) {
    rt.Start(0);
    SceneHandler::Instance->LoadScene(2, 0.5f);
    rt.RunFor(0.45);
    EXPECT_EQ(rt.activeScene()->buildIndex(), 0);
    Log::Capture cap;
    rt.RunFor(0.1);
    EXPECT_EQ(rt.activeScene()->buildIndex(), 2);
    EXPECT_EQ(SceneHandler::LastSceneIndex, 0);
    EXPECT_EQ(SceneHandler::Instance->SceneIndex, 2);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Loading Scene 2"));
}

TEST_F(SceneHandlerTest, ZeroDelayStillWaitsForTheNextFrame) {
    rt.Start(0);
    SceneHandler::Instance->LoadScene(3, 0);
    EXPECT_EQ(rt.activeScene()->buildIndex(), 0);
    rt.Frame();
    EXPECT_EQ(rt.activeScene()->buildIndex(), 3);
}

TEST_F(SceneHandlerTest, OutOfRangeIndexOnlyWarns) {
    rt.Start(0);
    Log::Capture cap;
    SceneHandler::Instance->LoadScene(5, 0);
    SceneHandler::Instance->LoadScene(-1, 0);
    // Gives a wrongly accepted request time to take effect before the scene is checked.
    rt.RunFrames(3);
    EXPECT_EQ(rt.activeScene()->buildIndex(), 0);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Scene index 5 out of range. Scene index must be between 0 and 3"));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Scene index -1 out of range."));
}

TEST_F(SceneHandlerTest, OverrideDelayReplacesTheGivenDelay) {
    overrideDelay = true;
    rt.Start(0);
    // Asks for no delay, yet the old scene must still be active after 0.08 seconds and gone by
    // 0.13, so the handler's own delay was used.
    SceneHandler::Instance->LoadScene(2, 0);
    rt.RunFor(0.08);
    EXPECT_EQ(rt.activeScene()->buildIndex(), 0);
    rt.RunFor(0.05);
    EXPECT_EQ(rt.activeScene()->buildIndex(), 2);
}

TEST_F(SceneHandlerTest, ASecondHandlerInTheSceneDestroysItselfAndTheFirstStays) {
    rt.Start(0);
    SceneHandler* first = SceneHandler::Instance.get();
    Log::Capture cap;
    auto& second = rt.activeScene()->CreateObject("Extra").AddComponent<SceneHandler>();
    // A Ref tests false once its component is destroyed, so the duplicate is already gone before
    // another frame runs.
    EXPECT_FALSE(Ref<SceneHandler>(second));
    EXPECT_EQ(SceneHandler::Instance.get(), first);
    EXPECT_TRUE(cap.Contains("Found more than 1 instance of Extra in the scene. Destroying the newest one."));
    rt.Frame();
}

TEST_F(SceneHandlerTest, TheInstanceIsMissingOnceItsSceneIsGone) {
    rt.Start(0);
    Ref<SceneHandler> first = SceneHandler::Instance;
    rt.LoadScene(1);
    EXPECT_FALSE(first);
    EXPECT_TRUE(SceneHandler::Instance);
    EXPECT_EQ(SceneHandler::Instance->SceneIndex, 1);
}

}  // namespace
