/*
 * Checks how the device is chosen from the command line and what AppInfo reports about the build;
 * both are reached through static calls, so a test must undo what it sets.
 */
#include <gtest/gtest.h>

#include "engine/Version.h"
#include "engine/device/AppInfo.h"
#include "engine/device/Device.h"

namespace {

using Engine::Device;
using Engine::Platform;

struct DeviceTest : ::testing::Test {
    // Runs even when an ASSERT ends a test early, so a chosen android can't leak into the next
    // one.
    void TearDown() override { Device::UseDesktop(); }
};

TEST_F(DeviceTest, APlainDesktopUnlessAndroidIsChosen) {
    EXPECT_EQ(Device::Current(), Platform::Desktop);
    EXPECT_FALSE(Device::Java());
    EXPECT_EQ(Engine::AppInfo::GetPlatform(), Platform::Desktop);

    const auto name = Device::DeviceArgument({"larkspur", "--home", "/tmp/x", "--device", "android"});
    ASSERT_TRUE(name);
    ASSERT_TRUE(Device::Select(*name));
    EXPECT_TRUE(Device::IsAndroid());
    EXPECT_EQ(Device::Name(), "android");
    ASSERT_TRUE(Device::Simulated());
    // Compares pointers: the bridge handed out is the simulated device itself, seen as its base
    // type.
    EXPECT_EQ(Device::Java(), std::static_pointer_cast<Engine::JavaBridge>(Device::Simulated()));

    // A refused name leaves the earlier choice, android, in place.
    EXPECT_FALSE(Device::Select("iphone"));
    EXPECT_TRUE(Device::IsAndroid());
    EXPECT_EQ(Device::DeviceArgument({"--device=Desktop"}), "Desktop");
    EXPECT_TRUE(Device::Select("Desktop"));
    EXPECT_EQ(Device::Current(), Platform::Desktop);
    EXPECT_FALSE(Device::Simulated());
    // The flag with no value after it yields no name.
    EXPECT_FALSE(Device::DeviceArgument({"--device"}));
}

TEST_F(DeviceTest, AppInfoTellsTheBuild) {
    EXPECT_EQ(Engine::AppInfo::Version(), Engine::kAppVersion);
    EXPECT_FALSE(Engine::AppInfo::Version().empty());
    EXPECT_EQ(Engine::AppInfo::CompanyName(), "Larkspur Family");
    EXPECT_FALSE(Engine::AppInfo::IsEditor());
    EXPECT_FALSE(Engine::AppInfo::IsDevelopmentBuild());
    Engine::AppInfo::SetDevelopmentBuild(true);
    EXPECT_TRUE(Engine::AppInfo::IsDevelopmentBuild());
    // TearDown resets only the device, so this flag is put back here.
    Engine::AppInfo::SetDevelopmentBuild(false);
}

}  // namespace
