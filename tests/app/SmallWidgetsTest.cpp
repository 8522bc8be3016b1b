/*
 * Checks five small widgets one at a time: a click counter, a default show/hide state, a rotator,
 * a slider readout and a drifting background. Each test puts a scene builder into build, calls
 * Boot to run it, and then drives the widget by direct calls or by letting frames pass. The
 * numbers expected after a run of frames follow from speed times elapsed time.
 */
#include <gtest/gtest.h>

#include "FeedbackTestSupport.h"
#include "app/widgets/DefaultObjectState.h"
#include "app/widgets/ImageRotator.h"
#include "app/widgets/RepeatClicksToAction.h"
#include "app/widgets/ScrollingImage.h"
#include "app/widgets/SliderValToText.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::Object;
using Engine::Runtime;
using namespace Larkspur::Utility;

class SmallWidgetsTest : public FeedbackTest::FeedbackFixture {
protected:
    Runtime rt;
    // Set by each test before Boot. It runs as the scene is built and fills pointers that are
    // locals of the test.
    std::function<void(Engine::Scene&)> build;
    void Boot() {
        rt.sceneManager().AddScene("Widgets", [this](Engine::Scene& s) { build(s); });
        rt.Start(0);
    }
};

TEST_F(SmallWidgetsTest, RepeatedClicksFireTheActionOnEveryFifthAndCountAgain) {
    RepeatClicksToAction* repeat = nullptr;
    build = [&](Engine::Scene& s) { repeat = &s.CreateObject("Logo").AddComponent<RepeatClicksToAction>(); };
    Boot();
    int fired = 0;
    repeat->action.Subscribe([&] { ++fired; });
    Log::Capture capture;
    std::vector<int> firedAfter;
    for (int i = 1; i <= 15; ++i) {
        repeat->OnClick();
        firedAfter.push_back(fired);
        // Inactive spells do not reset the count.
        if (i == 7) {
            repeat->object().SetActive(false);
            repeat->object().SetActive(true);
        }
    }
    // The count falls back to 0 on every fifth click, so the action fires at clicks 5, 10 and 15.
    EXPECT_EQ(firedAfter, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3}));
    EXPECT_EQ(repeat->clicks, 0);
    std::vector<std::string> lines;
    for (const auto& e : capture.Entries()) lines.push_back(e.message);
    ASSERT_EQ(lines.size(), 15u);
    // Index 0 gives 1, index 4 gives 5 and index 5 gives 1 again: the line is logged before the
    // count is reset.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(lines[i], fmt::format("Clicked Logo: {0} times", i % 5 + 1));
}

TEST_F(SmallWidgetsTest, TheDefaultStateShowsAndHidesItsListsBeforeTheFirstFrame) {
    DefaultObjectState* state = nullptr;
    Object *shown = nullptr, *hidden = nullptr, *both = nullptr;
    build = [&](Engine::Scene& s) {
        shown = &s.CreateObject("Shown");
        shown->SetActive(false);
        hidden = &s.CreateObject("Hidden");
        both = &s.CreateObject("Both");
        state = &s.CreateObject("Screen").AddComponent<DefaultObjectState>();
        state->activeObjects = {shown, both};
        state->inActiveObjects = {hidden, both};
    };
    Log::Capture capture;
    Boot();
    // Start alone changes nothing; the lists are applied within the first frame.
    EXPECT_FALSE(shown->activeSelf());
    rt.Frame();
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_FALSE(hidden->activeSelf());
    // The hidden list comes last.
    EXPECT_FALSE(both->activeSelf());
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "Default Object state set"));
}

TEST_F(SmallWidgetsTest, TheRotatorTurnsByItsSpeedAndStopsWhenTheSpeedIsTakenAway) {
    ImageRotator* rotator = nullptr;
    build = [&](Engine::Scene& s) { rotator = &s.CreateObject("Sun").AddComponent<ImageRotator>(); };
    Boot();
    rotator->rotation = 90;
    rt.RunFrames(60);
    EXPECT_NEAR(rotator->object().rect.localRotation, 90.0f, 0.01f);
    // Adds to the speed: 90 becomes 0 and later -45, so the last 60 frames, one second, turn the
    // angle back from 90 to 45.
    rotator->IncreaseSpeed(-90);
    rt.RunFrames(30);
    EXPECT_NEAR(rotator->object().rect.localRotation, 90.0f, 0.01f);
    rotator->IncreaseSpeed(-45);
    rt.RunFrames(60);
    EXPECT_NEAR(rotator->object().rect.localRotation, 45.0f, 0.01f);
}

TEST_F(SmallWidgetsTest, TheSliderReadoutWritesTheValueWithoutFixedDecimals) {
    SliderValToText* readout = nullptr;
    build = [&](Engine::Scene& s) {
        auto& o = s.CreateObject("Hour");
        readout = &o.AddComponent<SliderValToText>();
        readout->text = &o.AddComponent<Engine::Text>();
    };
    Boot();
    const std::pair<float, const char*> cases[] = {
        {7.0f, "7"}, {0.5f, "0.5"}, {-2.25f, "-2.25"}, {1.0f / 3.0f, "0.33333334"}, {0.0f, "0"}, {1e-5f, "1E-05"}};
    // Each text is short but still reads back as the same float: 1/3 takes eight digits, and 1e-5
    // switches to exponent form.
    for (const auto& [value, text] : cases) {
        readout->UpdateTextOnValueChange(value);
        EXPECT_EQ(readout->text->text, text) << value;
    }
}

TEST_F(SmallWidgetsTest, TheScrollingImageDriftsItsTextureAndKeepsItsSize) {
    Engine::RawImage* image = nullptr;
    build = [&](Engine::Scene& s) {
        auto& o = s.CreateObject("Background");
        image = &o.AddComponent<Engine::RawImage>();
        image->uvRect = {0, 0, 4, 2};
        o.AddComponent<ScrollingImage>().scrollSpeed = {0.5f, -0.25f};
    };
    Boot();
    rt.RunFor(2.0);
    // The drift is measured against the runtime's own clock, as frames need not add up to exactly
    // 2 seconds. At 2 seconds x would be 1 and y -0.5, with no wrapping.
    const float moved = static_cast<float>(rt.time().time);
    EXPECT_NEAR(image->uvRect.x, 0.5f * moved, 1e-3f);
    EXPECT_NEAR(image->uvRect.y, -0.25f * moved, 1e-3f);
    EXPECT_FLOAT_EQ(image->uvRect.width, 4);
    EXPECT_FLOAT_EQ(image->uvRect.height, 2);
}

}  // namespace
