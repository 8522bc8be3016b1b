#pragma once
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/audio/AppClips.h"
#include "app/audio/SoundManager.h"
#include "app/feedback/AudioSourceHandler.h"
#include "app/vibration/VibrationHandler.h"
#include "app/vibration/Vibration_Android.h"
#include "engine/core/Runtime.h"
#include "engine/device/AppInfo.h"
#include "engine/device/Device.h"
#include "engine/media/AudioSource.h"
#include "engine/media/AudioSystem.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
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

// Scene pieces as the app's builders make them.
struct Build {
    // The object with the shared audio source.
    static Engine::AudioSource& SharedSource(Engine::Scene& s) {
        auto& o = s.CreateObject("AudioSource");
        auto& source = o.AddComponent<Engine::AudioSource>();
        o.AddComponent<Larkspur::AudioSourceHandler>();
        return source;
    }
    // The scene's managers: a sound manager with the app's four clicks and a vibration handler.
    static Larkspur::Audio::SoundManager& Managers(Engine::Scene& s) {
        using Larkspur::Audio::AppClips;
        auto& o = s.CreateObject("Managers");
        auto& sound = o.AddComponent<Larkspur::Audio::SoundManager>();
        sound.normalClickClip = AppClips::Get(AppClips::NormalClick);
        sound.backClickClip = AppClips::Get(AppClips::BackClick);
        sound.confirmClickClip = AppClips::Get(AppClips::ConfirmClick);
        sound.warningClickClip = AppClips::Get(AppClips::WarningClick);
        o.AddComponent<Larkspur::Vibration::VibrationHandler>();
        return sound;
    }
    static Engine::Object& Canvas(Engine::Scene& s) {
        auto& o = s.CreateObject("Canvas");
        o.AddComponent<Engine::Canvas>();
        return o;
    }
    // A box with its lower-left corner at (x, y) of the screen, with an image to be hit.
    static Engine::Object& Box(Engine::Object& parent, const std::string& name, float x, float y, float width = 100,
                               float height = 60) {
        auto& o = parent.AddChild(name);
        o.rect.anchorMin = o.rect.anchorMax = {0, 0};
        o.rect.pivot = {0, 0};
        o.rect.anchoredPosition = {x, y};
        o.rect.sizeDelta = {width, height};
        o.AddComponent<Engine::Image>();
        return o;
    }
};

// The clips played, as "<clip>@<time in ms>" (stops as "stop@<ms>").
inline std::vector<std::string> AudioRecord(Engine::Runtime& rt) {
    std::vector<std::string> out;
    for (const auto& e : Engine::AudioSystem::Of(rt).log()) {
        const long ms = std::lround(e.time * 1000);
        out.push_back((e.kind == Engine::AudioEvent::Kind::Stop ? std::string("stop") : e.clip) + "@" +
                      std::to_string(ms));
    }
    return out;
}

}  // namespace FeedbackTest
