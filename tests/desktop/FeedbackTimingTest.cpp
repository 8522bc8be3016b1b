#include <gtest/gtest.h>

#include <cmath>

#include "desktop/AudioOutput.h"
#include "desktop/Banner.h"
#include "desktop/WindowShake.h"
#include "engine/media/AudioClip.h"

using Desktop::Banner;
using Desktop::WindowShake;

namespace {
// The largest offset over a span of time, sampled each millisecond.
float MaxOffset(const WindowShake& s, double from, double to) {
    float most = 0;
    for (double t = from; t < to; t += 0.001) {
        const auto o = s.Offset(t);
        most = std::max(most, std::hypot(o.x, o.y));
    }
    return most;
}
}  // namespace

TEST(WindowShake, LastsAsLongAsTheVibrationWithinItsBounds) {
    struct Case {
        float seconds, expected;
    } cases[] = {{0.2f, 0.2f}, {0.01f, WindowShake::kMinSeconds}, {5.0f, WindowShake::kMaxSeconds}};
    for (const auto& c : cases) {
        WindowShake s;
        s.Start(10, c.seconds);
        EXPECT_GT(MaxOffset(s, 10, 10 + c.expected * 0.5), 2.0f) << c.seconds;
        EXPECT_LE(MaxOffset(s, 10, 10 + c.expected), WindowShake::kPixels * 1.08f);  // a small vertical part too
        EXPECT_FALSE(s.active(10 + c.expected + 0.001));
        EXPECT_EQ(MaxOffset(s, 10 + c.expected + 0.001, 12), 0.0f) << c.seconds;
    }
    // A weak vibration shakes less; a cancel stops the shake at once.
    WindowShake weak, strong;
    weak.Start(0, 0.5f, 0.3f);
    strong.Start(0, 0.5f, 1);
    EXPECT_LT(MaxOffset(weak, 0, 0.3), MaxOffset(strong, 0, 0.3));
    strong.Stop();
    EXPECT_EQ(MaxOffset(strong, 0.1, 0.3), 0.0f);
}

TEST(Banner, SlidesInStaysAndGoesAwayAfterItsTime) {
    Banner b;
    const Engine::Vector2 screen{540, 960};
    EXPECT_FALSE(b.visible(0));
    b.Show("Star time!", "Give the stars for today", 100, 4);
    EXPECT_FALSE(b.visible(99.9));
    EXPECT_TRUE(b.visible(100.1));
    EXPECT_LT(b.Presence(100.05), 1.0f);
    EXPECT_FLOAT_EQ(b.Presence(102), 1.0f);
    // Fully in, the card sits inside the top of the screen; it leaves upwards.
    const Engine::Rect in = b.CardRect(102, screen);
    EXPECT_LE(in.y + in.height, screen.y);
    EXPECT_GT(in.y, screen.y - 200);
    EXPECT_GT(b.CardRect(103.9, screen).y, in.y);
    EXPECT_FALSE(b.visible(104.01));
    // A newer reminder replaces the one showing.
    b.Show("Bedtime", "Stay in bed at night", 103, 4);
    EXPECT_EQ(b.title(), "Bedtime");
    EXPECT_TRUE(b.visible(106));
}

TEST(AudioOutput, ClipsAreResampledToTheDeviceOnEveryChannel) {
    std::vector<float> samples{0, 0.5f, 1, -1, 2};  // the last one beyond full scale
    auto clip = Engine::AudioClip::Create("test", 24000, samples);
    const auto same = Desktop::AudioOutput::Convert(*clip, 24000, 1);
    ASSERT_EQ(same.size(), 5u);
    EXPECT_EQ(same[1], 16384);
    EXPECT_EQ(same[2], 32767);
    EXPECT_EQ(same[3], -32767);
    EXPECT_EQ(same[4], 32767);  // clamped
    // Twice the rate, two channels: halfway samples between, each frame on both channels.
    const auto up = Desktop::AudioOutput::Convert(*clip, 48000, 2);
    ASSERT_EQ(up.size(), 9u * 2);
    EXPECT_EQ(up[0], up[1]);
    EXPECT_EQ(up[2], 8192);   // between 0 and 0.5
    EXPECT_EQ(up[4], 16384);  // 0.5
    EXPECT_TRUE(Desktop::AudioOutput::Convert(*Engine::AudioClip::Create("empty", 48000, {}), 48000, 2).empty());
}
