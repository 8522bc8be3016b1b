#pragma once
// The app in a window on a virtual display, driven by the events SDL would deliver: the fixture
// of the window's input and keyboard tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/scenes/App.h"
#include "desktop/Window.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/device/Device.h"
#include "engine/store/Settings.h"
#include "support/TempHome.h"
#include "tests/desktop/VirtualDisplay.h"

namespace TestSupport {

class AppWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display_ = std::make_unique<VirtualDisplay>(); }
    static void TearDownTestSuite() { display_.reset(); }
    // The device the app runs as, chosen before the window opens.
    virtual void ChooseDevice() { Engine::Device::UseDesktop(); }
    void SetUp() override {
        if (!display_->ok()) GTEST_SKIP() << "Xvfb is not installed (or would not start): the window cannot be tested";
        setenv("DISPLAY", display_->display().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ChooseDevice();
        Engine::Settings::Reload();
        std::string error;
        Desktop::Window::Config config;
        config.vsync = false;
        config.sound = false;
        window_ = Desktop::Window::Open(config, &error);
        ASSERT_TRUE(window_) << error;
        Larkspur::Scenes::App::Configure(runtime_);
        window_->Attach(runtime_);
        runtime_.Start(Larkspur::Scenes::kStartScene);
        Run(0.5);
    }
    void TearDown() override {
        if (window_) {
            if (!runtime_.hasQuit()) runtime_.Quit();
            window_->Detach();
            window_.reset();
        }
        Engine::Device::UseDesktop();
    }

    // Frames as the window's loop runs them: events, update, and the drawing unless `draw` is off
    // (where only what the input does is tested).
    void Run(double seconds, bool draw = true) {
        for (double t = 0; t < seconds && !runtime_.hasQuit(); t += 1.0 / 60) {
            window_->PumpEvents(runtime_);
            if (runtime_.hasQuit()) return;
            runtime_.Frame(1.0f / 60);
            if (draw) window_->Present(runtime_);
        }
    }
    Engine::Object& Find(const std::string& path) {
        Engine::Object* o = runtime_.FindObject(path);
        if (!o) throw std::runtime_error("not found: " + path);
        return *o;
    }
    // Text typed, as SDL delivers it after the key presses.
    static void Type(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        SDL_PushEvent(&e);
    }

    TempHome home_;
    inline static std::unique_ptr<VirtualDisplay> display_;
    Engine::Runtime runtime_;
    std::unique_ptr<Desktop::Window> window_;
};

}  // namespace TestSupport
