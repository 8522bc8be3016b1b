#pragma once
#include <gtest/gtest.h>
#include "support/UiBox.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

// A running runtime with an event system and one canvas to build UI under.
struct UiTestScene {
    Engine::Runtime rt;
    Engine::EventSystem& events;
    Engine::Object* canvas = nullptr;

    UiTestScene() : events(rt.AddSystem<Engine::EventSystem>(rt)) {
        rt.sceneManager().AddScene("UI", [](Engine::Scene&) {});
        rt.Start();
        canvas = &MakeCanvas("Canvas", 0);
    }

    Engine::Object& MakeCanvas(const std::string& name, int sortingOrder) {
        auto& root = rt.activeScene()->CreateObject(name);
        root.AddComponent<Engine::Canvas>().sortingOrder = sortingOrder;
        return root;
    }

    // A box with its lower-left corner at (x, y) of its parent and the given size.
    static Engine::Object& Box(Engine::Object& parent, const std::string& name, Engine::Rect r) {
        return TestSupport::Box(parent, name, r);
    }
    static Engine::Image& ImageBox(Engine::Object& parent, const std::string& name, Engine::Rect r) {
        return Box(parent, name, r).AddComponent<Engine::Image>();
    }
    // A button with an image that counts its clicks.
    static Engine::Button& ButtonBox(Engine::Object& parent, const std::string& name, Engine::Rect r, int& clicks) {
        auto& o = Box(parent, name, r);
        o.AddComponent<Engine::Image>();
        auto& b = o.AddComponent<Engine::Button>();
        b.onClick.Subscribe([&clicks] { ++clicks; });
        return b;
    }

    void TapAndRun(Engine::Vector2 p) {
        events.Tap(p);
        rt.Frame();
    }
};
