/*
 * Drives a button's swelling from outside, with pointer moves and Tab presses sent through the
 * event system. Each input is followed by one frame so that the selection settles, and the tests
 * then run 0.25 s, longer than the 0.2 s tween, before they read the scale.
 */
#include <gtest/gtest.h>

#include "app/animation/ButtonSelectHandler.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

using namespace Engine;
using Larkspur::Animation::ButtonSelectHandler;

namespace {

// Two buttons side by side on a canvas, each swelling while selected; the pointer and the keys
// come in through the event system.
struct ButtonSelectTest : ::testing::Test {
    Runtime rt;
    // Declared after the runtime because its initialiser adds the system to it.
    EventSystem& events = rt.AddSystem<EventSystem>(rt);
    Object* left = nullptr;
    Object* right = nullptr;
    ButtonSelectHandler* leftHandler = nullptr;

    void SetUp() override {
        rt.sceneManager().AddScene("UI", [this](Scene& s) {
            auto& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<Canvas>();
            left = &MakeButton(canvas, "NewChartButton", 50);
            right = &MakeButton(canvas, "SettingsButton", 300);
            leftHandler = left->GetComponent<ButtonSelectHandler>();
        });
        rt.Start();
        rt.Frame();
    }
    static Object& MakeButton(Object& canvas, const std::string& name, float x) {
        auto& o = canvas.AddChild(name);
        // Anchor and pivot are both at the canvas's bottom left, so the left button spans x 50 to
        // 200 and y 400 to 480: {100, 420} is on it and {100, 800} is above both buttons.
        o.rect.anchorMin = o.rect.anchorMax = {0, 0};
        o.rect.pivot = {0, 0};
        o.rect.anchoredPosition = {x, 400};
        o.rect.sizeDelta = {150, 80};
        o.AddComponent<Image>();
        o.AddComponent<Button>();
        auto& h = o.AddComponent<ButtonSelectHandler>();
        h.moveTime = 0.2f;
        h.scaleAmount = 1.25f;
        return o;
    }
    void MoveTo(Vector2 p) {
        events.PointerMove(p);
        rt.Frame();
    }
    void Key(Engine::Key k) {
        events.PressKey(k);
        rt.Frame();
    }
    static float Scale(const Object& o) { return o.rect.localScale.x; }
};

TEST_F(ButtonSelectTest, HoverSelectsAndSwellsLeavingDeselectsAndShrinks) {
    MoveTo({100, 420});
    EXPECT_EQ(events.selectedObject(), left);
    rt.RunFor(0.25);
    EXPECT_FLOAT_EQ(Scale(*left), 1.25f);
    EXPECT_FLOAT_EQ(left->rect.localScale.y, 1.25f);
    EXPECT_FLOAT_EQ(Scale(*right), 1);

    MoveTo({100, 800});  // off both buttons
    EXPECT_EQ(events.selectedObject(), nullptr);
    rt.RunFor(0.25);
    EXPECT_FLOAT_EQ(Scale(*left), 1);
}

TEST_F(ButtonSelectTest, AButtonThatIsNotInteractableDoesNotSwellOnHover) {
    left->GetComponent<Button>()->interactable = false;
    MoveTo({100, 420});
    EXPECT_FALSE(leftHandler->canAnimate);
    EXPECT_EQ(events.selectedObject(), nullptr);
    rt.RunFor(0.3);
    EXPECT_FLOAT_EQ(Scale(*left), 1);
    MoveTo({100, 800});
    rt.RunFor(0.3);
    EXPECT_FLOAT_EQ(Scale(*left), 1);
}

TEST_F(ButtonSelectTest, KeyboardSelectionSwellsTheSelectedButtonOnly) {
    Key(Engine::Key::Tab);
    Object* first = events.selectedObject();
    ASSERT_NE(first, nullptr);
    rt.RunFor(0.25);
    EXPECT_FLOAT_EQ(Scale(*first), 1.25f);

    Key(Engine::Key::Tab);
    Object* second = events.selectedObject();
    ASSERT_NE(second, nullptr);
    // Were both the same button, the last two checks would contradict each other, so the test
    // stops here.
    ASSERT_NE(second, first);
    rt.RunFor(0.25);
    EXPECT_FLOAT_EQ(Scale(*second), 1.25f);
    EXPECT_FLOAT_EQ(Scale(*first), 1) << "a button the selection left does not stay swollen";
}

TEST_F(ButtonSelectTest, AButtonHiddenWhileSwollenComesBackAtItsNormalSize) {
    MoveTo({100, 420});
    rt.RunFor(0.1);  // half way
    left->SetActive(false);
    // Read after hiding, to show that the scale stays frozen; that it is above 1 proves the swell
    // had begun.
    const float left_at = Scale(*left);
    rt.RunFor(0.3);
    EXPECT_FLOAT_EQ(Scale(*left), left_at) << "its tweens were killed";
    EXPECT_GT(left_at, 1);

    // The pointer leaves while the button is hidden, so showing it does not select it again. 0.05
    // s is too short for a 0.2 s shrink, so a scale of 1 means it was reset, not tweened.
    MoveTo({100, 800});
    left->SetActive(true);
    rt.RunFor(0.05);
    EXPECT_FLOAT_EQ(Scale(*left), 1);
}

}  // namespace
