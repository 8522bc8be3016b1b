/*
 * Reads the samples of the app's sound clips and checks that the twelve named ones exist, hold
 * finite values, peak above 0.1 and at most 1, and last between 0.02 and 1.5 seconds. A second
 * test ties the falling star's length to its published constant and checks that asking twice gives
 * the same clip.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "app/audio/AppClips.h"

using Larkspur::Audio::AppClips;

namespace {

TEST(AppClipsTest, EverySoundIsMadeAudibleAndWithinRange) {
    const char* names[] = {AppClips::NormalClick,  AppClips::BackClick,   AppClips::ConfirmClick,
                           AppClips::WarningClick, AppClips::StarGiven,   AppClips::StarTaken,
                           AppClips::FallingStar,  AppClips::ChartOpened, AppClips::PinRight,
                           AppClips::PinWrong,     AppClips::GoalReached, AppClips::ReminderConfirmed};
    // Fails when the library gains a clip that the list above lacks, so a new sound cannot go
    // unchecked.
    EXPECT_EQ(AppClips::Library().count(), 12);
    for (const char* name : names) {
        auto clip = AppClips::Get(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->name, name);
        float peak = 0;
        for (float v : clip->samples()) {
            // Tested first because std::max(peak, NaN) keeps the old peak and would hide a NaN.
            ASSERT_TRUE(std::isfinite(v)) << name;
            peak = std::max(peak, std::abs(v));
        }
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        EXPECT_GT(clip->length(), 0.02f) << name;
        EXPECT_LT(clip->length(), 1.5f) << name;
    }
    for (const char* click :
         {AppClips::NormalClick, AppClips::BackClick, AppClips::ConfirmClick, AppClips::WarningClick})
        EXPECT_LT(AppClips::Get(click)->length(), 0.25f) << click;
    EXPECT_EQ(AppClips::Get("Other"), nullptr);
}

TEST(AppClipsTest, FallingStarLastsTheSecondTheGoalWindowWaitsFor) {
    auto clip = AppClips::Get(AppClips::FallingStar);
    EXPECT_EQ(clip->sampleCount(), AppClips::sampleRate);
    EXPECT_FLOAT_EQ(clip->length(), AppClips::fallingStarLength);
    EXPECT_EQ(AppClips::Get(AppClips::FallingStar), clip);  // made once
}

}  // namespace
