#pragma once
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/fb/FBMessaging.h"
#include "app/fb/FirebaseSetup.h"
#include "app/login/PinHash.h"
#include "app/scenes/App.h"
#include "driver/ScriptRunner.h"
#include "engine/core/Runtime.h"
#include "engine/device/Browser.h"
#include "engine/device/Device.h"
#include "engine/device/FirebaseClient.h"
#include "engine/device/LocalDateTime.h"
#include "engine/device/NotificationScheduler.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"
#include "support/TempHome.h"

namespace ParentAreaTest {

// The whole app, headless, on a fresh home: scripts drive it through the same steps a user
// takes. Puts back everything class-wide the parent's area and the device services change.
class AppTest : public ::testing::Test {
protected:
    TestSupport::TempHome home;
    std::unique_ptr<Engine::Runtime> rt;
    std::ostringstream output;

    void SetUp() override {
        Larkspur::Login::PinHash::UseFastLimits(true);
        Engine::Browser::SetRecording(true);
        Engine::Browser::ClearOpened();
        FreshProcess();
        Boot();
    }
    void TearDown() override {
        if (rt && !rt->hasQuit()) rt->Quit(), rt->Frame();
        if (auto c = Engine::FirebaseClient::Current()) c->WaitIdle();
        rt.reset();
        Engine::LocalDateTime::ResetClock();
        Engine::NotificationScheduler::Use(nullptr);
        Engine::FirebaseClient::Use(nullptr);
        Engine::Browser::SetRecording(false);
        Engine::Browser::ClearOpened();
        Engine::Device::UseDesktop();
        Engine::Log::SetEnabled(true);
        Engine::Log::SetFilter(Engine::LogLevel::Info);
        FreshProcess();
        Larkspur::Login::PinHash::UseFastLimits(false);
    }
    // What a new process starts with.
    static void FreshProcess() {
        if (auto c = Engine::FirebaseClient::Current()) c->WaitIdle();
        Larkspur::FB::FirebaseSetup::SetFirebaseReady(false);
        Larkspur::FB::FBMessaging::ClearDeviceToken();
    }
    void Boot() {
        Engine::Settings::Reload();
        rt = std::make_unique<Engine::Runtime>();
        Larkspur::Scenes::App::Configure(*rt);
    }
    // Quits as the platform would and starts the app again on the same home.
    void Restart() {
        if (!rt->hasQuit()) {
            rt->Quit();
            rt->Frame();
        }
        rt.reset();
        FreshProcess();
        Boot();
    }
    // Runs the script; a failing step fails the test with its line.
    void Run(const std::string& script) {
        Driver::Options o;
        o.output = &output;
        auto r = Driver::RunScript(*rt, script, o);
        ASSERT_TRUE(r.ok) << r.message << "\n" << output.str();
    }
    Engine::Object& Find(const std::string& path) {
        Engine::Object* o = rt->FindObject(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <typename T>
    T& Get(const std::string& path) {
        T* c = Find(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }

    // From the splash to the chart list on a first start: the guide closed, a PIN made and given.
    static constexpr const char* kFirstStartToCharts =
        "wait 0.5\n"
        "tap Start/Splash/ContinuePanel\n"
        "wait 2\n"
        "tap SetUpGuide/Panel/Card/CloseButton\n"
        "wait 0.4\n"
        "type Login/Panel/PinInput \"1234\"\n"
        "type Login/Panel/PinInput \"1234\"\n";
    // From the splash to the chart list on a later start, unlocked with the lock button.
    static constexpr const char* kLaterStartToCharts =
        "wait 0.5\n"
        "tap Start/Splash/ContinuePanel\n"
        "wait 2\n"
        "tap ProfileCanvas/Page/LockButton\n"
        "type Login/Panel/PinInput \"1234\"\n";
    static constexpr const char* kToSettings =
        "tap NavBar/Bar/ToggleButton\n"
        "wait 0.4\n"
        "tap NavBar/Bar/SettingsButton\n"
        "wait 0.3\n";
};

}  // namespace ParentAreaTest
