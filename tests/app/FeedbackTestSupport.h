#pragma once
#include <memory>

#include <gtest/gtest.h>

#include "app/feedback/Vibration_Android.h"
#include "engine/device/AppInfo.h"
#include "engine/device/Device.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"
#include "support/TempHome.h"

namespace FeedbackTest {

// A fresh home and settings store; puts back what the feedback components change class-wide:
// the log's switch and filter, the build flag, the device and the vibration driver.
class FeedbackFixture : public ::testing::Test {
protected:
    TestSupport::TempHome home;
    std::shared_ptr<Engine::SimulatedAndroid> phone;

    void SetUp() override {
        Engine::Settings::Reload();
        Larkspur::Vibration::Vibration_Android::Reset();
    }
    void TearDown() override {
        Engine::Log::SetEnabled(true);
        Engine::Log::SetFilter(Engine::LogLevel::Info);
        Engine::AppInfo::SetDevelopmentBuild(false);
        Larkspur::Vibration::Vibration_Android::Reset();
        Engine::Device::UseDesktop();
    }
    // A phone whose vibrations the test can read.
    Engine::SimulatedAndroid& OnPhone() {
        phone = Engine::Device::UseSimulatedAndroid();
        Larkspur::Vibration::Vibration_Android::Reset();
        return *phone;
    }
};

}  // namespace FeedbackTest
