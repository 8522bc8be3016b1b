/*
 * Checks that a panel of toggles and a slider writes its state into a material shared by several
 * renderers, and that a renderer with its own copy is left out. The fixture builds the scene, and
 * each control's change event calls UpdateMaterial on the manager, which reads the controls and
 * sets the material's properties. The tests change controls by tapping or from code and compare
 * the values seen through the sharing tile. Starting the runtime does not yet apply the controls;
 * the first frame does.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/widgets/MaterialManager.h"
#include "engine/core/Runtime.h"
#include "engine/media/Material.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using namespace Engine;
using Larkspur::MaterialManager;

namespace {

// The corner panel: five toggles in a row and a slider, bound to UpdateMaterial as the scene
// binds them; beside it a tile drawn with the shared material and one with its own copy.
struct MaterialManagerTest : ::testing::Test {
    Runtime rt;
    // Declared after rt because members are initialised in order and this one is built from it.
    EventSystem& events = rt.AddSystem<EventSystem>(rt);
    std::shared_ptr<Material> shared = Material::RoundedCorners();
    MaterialManager* manager = nullptr;
    Toggle* tl = nullptr;
    Toggle* tr = nullptr;
    Toggle* bl = nullptr;
    Toggle* br = nullptr;
    Toggle* invert = nullptr;
    Slider* slider = nullptr;
    SpriteRenderer* sharing = nullptr;
    SpriteRenderer* owning = nullptr;

    void SetUp() override {
        rt.sceneManager().AddScene("Corners", [this](Scene& s) {
            auto& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<Canvas>();
            auto& panel = canvas.AddChild("CornerPanel");
            panel.rect.Fill();
            auto& mm = panel.AddComponent<MaterialManager>();
            manager = &mm;
            mm.roundedSquare = shared;
            // Holds the addresses of the fixture's pointers, so the loop can fill them. The order
            // must match that of the initial states below.
            Toggle** toggles[] = {&tl, &tr, &bl, &br, &invert};
            const bool initial[] = {true, false, true, false, false};
            for (int i = 0; i < 5; ++i) {
                // The boxes start at 20, 120, 220, 320 and 420 and are 80 wide, which leaves gaps
                // of 20; a tap on one centre cannot hit a neighbour.
                auto& o = Box(panel, "Toggle" + std::to_string(i), {20.0f + 100 * i, 100, 80, 80});
                o.AddComponent<Image>();
                auto& t = o.AddComponent<Toggle>();
                // Set silently and before subscribing, so UpdateMaterial does not run while the
                // manager's controls are still unassigned.
                t.SetIsOnWithoutNotify(initial[i]);
                t.onValueChanged.Subscribe([&mm](bool) { mm.UpdateMaterial(); });
                *toggles[i] = &t;
            }
            auto& so = Box(panel, "RoundnessSlider", {20, 300, 500, 40});
            so.AddComponent<Image>();
            slider = &so.AddComponent<Slider>();
            // The range is set before the value; the 0.4 used later lies within it.
            slider->maxValue = 0.5f;
            slider->SetValueWithoutNotify(0.1f);
            slider->onValueChanged.Subscribe([&mm](float) { mm.UpdateMaterial(); });
            mm.TopLeftToggle = tl;
            mm.TopRightToggle = tr;
            mm.BottomLeftToggle = bl;
            mm.BottomRightToggle = br;
            mm.InvertToggle = invert;
            mm.RoundnessSlider = slider;

            sharing = &s.CreateObject("SharedTile").AddComponent<SpriteRenderer>();
            sharing->sharedMaterial = shared;
            owning = &s.CreateObject("OwnTile").AddComponent<SpriteRenderer>();
            owning->sharedMaterial = shared;
            // Asking for material() gives this tile its own copy, made here while the shared one
            // still has its original values: radius 0.25 and rounded corners. Just the copy's top
            // left is then set to 0.
            owning->material()->SetFloat(Material::kTopLeft, 0);
        });
        rt.Start();
    }
    // Anchors and pivot all sit at zero, so the rectangle's numbers can be used directly as
    // position and size within the parent.
    static Object& Box(Object& parent, const std::string& name, Rect r) {
        auto& o = parent.AddChild(name);
        o.rect.anchorMin = o.rect.anchorMax = {0, 0};
        o.rect.pivot = {0, 0};
        o.rect.anchoredPosition = {r.x, r.y};
        o.rect.sizeDelta = {r.width, r.height};
        return o;
    }
    // The frame after the tap lets its effects run before the caller checks them.
    void Tap(Component& c) {
        events.Tap(events.ScreenCenter(c.object()));
        rt.Frame();
    }
    void ExpectShared(float vtl, float vtr, float vbl, float vbr, float radius, float inv) {
        const Material& m = *sharing->sharedMaterial;
        EXPECT_EQ(m.GetFloat(Material::kTopLeft), vtl);
        EXPECT_EQ(m.GetFloat(Material::kTopRight), vtr);
        EXPECT_EQ(m.GetFloat(Material::kBottomLeft), vbl);
        EXPECT_EQ(m.GetFloat(Material::kBottomRight), vbr);
        EXPECT_FLOAT_EQ(m.GetFloat(Material::kRadius), radius);
        EXPECT_EQ(m.GetFloat(Material::kInvert), inv);
    }
};

TEST_F(MaterialManagerTest, TheSharedMaterialTakesTheControlsBeforeTheFirstFrame) {
    // Until then it is as it was made: all rounded.
    ExpectShared(1, 1, 1, 1, 0.25f, 0);
    rt.Frame();
    ExpectShared(1, 0, 1, 0, 0.1f, 0);
}

TEST_F(MaterialManagerTest, EveryControlChangeUpdatesTheSharedMaterialButNotAnOwnCopy) {
    rt.Frame();
    Tap(*tr);
    ExpectShared(1, 1, 1, 0, 0.1f, 0);
    // A tap flips the state: top left goes from on to off and invert from off to on.
    Tap(*tl);
    Tap(*invert);
    ExpectShared(0, 1, 1, 0, 0.1f, 1);
    // These setters notify, so the handlers update the material at once and no frame is needed
    // before the check.
    br->SetIsOn(true);
    bl->SetIsOn(false);
    slider->SetValue(0.4f);
    ExpectShared(0, 1, 0, 1, 0.4f, 1);

    // The tile with its own copy kept what it had when it made it.
    const Material& own = *owning->material();
    EXPECT_NE(&own, shared.get());
    EXPECT_EQ(own.GetFloat(Material::kTopLeft), 0);
    EXPECT_EQ(own.GetFloat(Material::kTopRight), 1);
    EXPECT_FLOAT_EQ(own.GetFloat(Material::kRadius), 0.25f);
    EXPECT_EQ(own.GetFloat(Material::kInvert), 0);
}

TEST_F(MaterialManagerTest, MissingControlsLeaveTheirPropertiesAlone) {
    // Cleared before the first frame, so neither value is ever applied: top right stays 1 although
    // its toggle is off, and the radius stays 0.25 although the slider stands at 0.1.
    manager->TopRightToggle.reset();
    manager->RoundnessSlider.reset();
    rt.Frame();
    ExpectShared(1, 1, 1, 0, 0.25f, 0);
}

}  // namespace
