/*
 * Builds a small scene with two coloured swatches and a colour picker, taps the swatches through
 * the event system, and checks what comes out. A tap runs the swatch's click handler, which passes
 * that swatch's image to the picker; the picker's event then appends the colour to a list the test
 * reads. The log and the audio record are checked alongside that list, and both the list and the
 * record carry over from the first tap to the second.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FeedbackTestSupport.h"
#include "app/audio/AppClips.h"
#include "app/colour/ColorPickButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

using namespace Engine;
using Larkspur::Colour::ColorPickButton;

namespace {

// Two swatches wired the way the scenes wire them: each button's click hands its own image to
// the picker.
struct ColorPickScene : FeedbackTest::FeedbackFixture {
    Runtime rt;
    // Must stay declared after rt, because members are initialised in declaration order and this
    // initialiser uses rt.
    EventSystem& events = rt.AddSystem<EventSystem>(rt);
    std::vector<Color> picked;

    void SetUp() override {
        FeedbackFixture::SetUp();
        rt.sceneManager().AddScene("Swatches", [this](Scene& s) {
            FeedbackTest::Build::SharedSource(s);
            FeedbackTest::Build::Managers(s);
            Object& canvas = FeedbackTest::Build::Canvas(s);
            Object& picker = canvas.AddChild("ColourPicker");
            auto& pick = picker.AddComponent<ColorPickButton>();
            pick.ColourPickerEvent.Subscribe([this](Color c) { picked.push_back(c); });
            const Color colours[] = {{1, 0.6f, 0.2f, 1}, {20 / 255.0f, 163 / 255.0f, 250 / 255.0f, 0.5f}};
            for (int i = 0; i < 2; ++i) {
                // Left positions come out as 20 and 140, so each swatch has its own place to tap.
                Object& swatch = FeedbackTest::Build::Box(picker, "Swatch" + std::to_string(i),
                                                          20.0f + 120.0f * static_cast<float>(i), 300);
                auto& image = *swatch.GetComponent<Image>();
                image.color = colours[i];
                Ref<Image> imageRef(image);
                Ref<ColorPickButton> pickRef(pick);
                // The Refs are captured by value because they are locals of this loop pass and the
                // click comes long after it ends.
                swatch.AddComponent<Button>().onClick.Subscribe(
                    [pickRef, imageRef] { pickRef->GetSwatchColour(*imageRef); });
                if (i == 0) pick.button = image;
            }
        });
        rt.Start(0);
        rt.Frame();
    }
    void Tap(const std::string& swatch) {
        events.Tap(events.ScreenCenter(*rt.FindObject("Canvas/ColourPicker/" + swatch)));
        rt.Frame();
    }
};

TEST_F(ColorPickScene, PickingASwatchLogsItsIdRaisesItsColourOnceAndClicks) {
    Log::Capture log;
    Tap("Swatch0");
    // Fatal check, so the indexing below cannot run past the end of an empty list.
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], (Color{1, 0.6f, 0.2f, 1}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Hexadecimal value: FF9933FF"));
    const std::string click = Larkspur::Audio::AppClips::Get(Larkspur::Audio::AppClips::NormalClick)->name;
    ASSERT_EQ(FeedbackTest::AudioRecord(rt).size(), 1u);
    // rfind with position 0 matches only at the start, making this a prefix test that ignores
    // whatever follows the "@".
    EXPECT_EQ(FeedbackTest::AudioRecord(rt)[0].rfind(click + "@", 0), 0u);

    Tap("Swatch1");
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[1].a, 0.5f);
    // The digits are red, green, blue, alpha: 20, 163 and 250 give 14, A3 and FA, and alpha 0.5 *
    // 255 = 127.5 is expected as 128, hex 80.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Hexadecimal value: 14A3FA80"));
    // The second click cuts the first one off if it still sounds.
    const auto record = FeedbackTest::AudioRecord(rt);
    EXPECT_EQ(record.back().rfind(click + "@", 0), 0u);
    // Counts only click entries, since the record may also hold entries of other kinds.
    EXPECT_EQ(
        std::count_if(record.begin(), record.end(), [&](const std::string& e) { return e.rfind(click + "@", 0) == 0; }),
        2);
}

}  // namespace
