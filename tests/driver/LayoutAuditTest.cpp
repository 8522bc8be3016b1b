/*
 * Checks the layout audit by building a screen that passes, adding a case's own objects to it, and
 * reading which problems the audit lists. An Audited owns a runtime whose scene is BuildClean plus
 * those objects; its constructor starts the runtime and runs one frame, and each Run audits a
 * UIFrame built at that moment, so a test can change the screen and ask again. Coordinates start
 * at the lower left with y going up, on a screen of 540 by 960 units. The numbers in the cases
 * follow from the text estimate and these rects, so changing a size can change which rule a case
 * trips.
 */
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "driver/LayoutAudit.h"
#include "driver/ScriptRunner.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFrame.h"

#include "support/UiBox.h"

using namespace Engine;
using Driver::LayoutAudit;
using TestSupport::Box;

// Text here is measured by the engine's estimate: a glyph is half the font size wide, a line
// 1.2 font sizes high, so a text of 10 letters at 20 units is 100 by 24.

namespace {

// Near black, about 17.5:1 against white, so a text in this ink passes the contrast rule in cases
// that are about something else.
constexpr Color kInk{0.1f, 0.1f, 0.1f, 1};

// The rect is relative to the parent's lower left corner. The component is returned so that a case
// can go on to set wrapping, ellipsis or minFontSize, and reach the object through it.
Text& TextBox(Object& parent, const std::string& name, Rect r, const std::string& s, float size = 20,
              Color colour = kInk) {
    auto& t = Box(parent, name, r).AddComponent<Text>();
    t.text = s;
    t.fontSize = size;
    t.color = colour;
    // A text that takes no hits lets a press reach the control behind it.
    t.raycastTarget = false;
    return t;
}

Button& ButtonBox(Object& parent, const std::string& name, Rect r) {
    auto& o = Box(parent, name, r);
    // The picture is the background a label on this button is judged against.
    o.AddComponent<Image>().color = {0.9f, 0.9f, 0.9f, 1};
    return o.AddComponent<Button>();
}

// A clean screen: a white card with a title that fits, a long text that wraps inside its box,
// a button with a label, and a scroll view whose text runs below the viewport but fits its
// content. Each case adds one fault to it.
void BuildClean(Object& main) {
    auto& card = Box(main, "Card", {20, 20, 500, 900});
    card.AddComponent<Image>().color = Color::White();
    // 10 letters at 30 units are 150 by 36, inside 300 by 40.
    TextBox(card, "Title", {10, 840, 300, 40}, "Star chart", 30);
    // 31 letters at 20 units are 310 wide, so a box 200 wide needs two lines: 48 of its 100 units
    // of height.
    TextBox(card, "Body", {10, 700, 200, 100}, "Stars for every task done today");
    auto& ok = ButtonBox(card, "OkButton", {10, 600, 120, 60});
    TextBox(ok.object(), "Label", {10, 10, 100, 40}, "OK");
    auto& view = Box(card, "View", {10, 300, 300, 200});
    view.AddComponent<RectMask>();
    auto& scroll = view.AddComponent<ScrollRect>();
    // The content spans y -400 to 200 in a view 200 high: the top edges meet and 400 units hang
    // below the viewport.
    auto& content = Box(view, "Content", {0, -400, 300, 600});
    scroll.content = Ref<Object>(content);
    // y 10 in the content is y -390 in the view: out of sight, but inside the content, so
    // scrolling can reach it.
    TextBox(content, "Far", {0, 10, 300, 30}, "Seen once scrolled");
}

struct Case {
    const char* name;
    std::function<void(Object& main)> fault;
    const char* path;  // the object the audit must name
    const char* what;  // words its report must have
};

struct Audited {
    Runtime rt;
    explicit Audited(const std::function<void(Object&)>& fault) {
        // A static shared by all screens, so it is set for each one rather than left to what ran
        // before.
        Canvas::screenColor = Color::White();
        rt.AddSystem<EventSystem>(rt);
        // The builder holds its own copy of the function and does not depend on the caller's
        // argument, which is often a temporary.
        rt.sceneManager().AddScene("Test", [fault](Scene& s) {
            auto& main = s.CreateObject("Main");
            main.AddComponent<Canvas>();
            BuildClean(main);
            // An empty function, as made from nullptr, must not be called: it would throw. Running
            // the fault last puts what it adds to Main after the card, and so over it.
            if (fault) fault(main);
        });
        rt.Start();
        rt.Frame();
    }
    // No frame is run here. A change that takes effect during a frame needs rt.Frame() first, as
    // in the focus ring test after its colours are set.
    std::vector<LayoutAudit::Violation> Run() { return LayoutAudit::Run(rt, UIFrame::Build(rt)); }
};

// Gives one line per violation. No violation gives an empty text, so a comparison with "" both
// checks for a pass and prints every problem when it fails.
std::string Listed(const std::vector<LayoutAudit::Violation>& v) {
    std::string s;
    for (const auto& x : v) s += x.path + ": " + x.what + "\n";
    return s;
}

}  // namespace

TEST(LayoutAudit, ACleanScreenPasses) {
    Audited screen(nullptr);
    EXPECT_EQ(Listed(screen.Run()), "");
}

TEST(LayoutAudit, EachKindOfFaultIsFoundAndNamedByItsPath) {
    const Case cases[] = {
        {"text taller than its rect",
         [](Object& m) {
             // 36 letters are 360 wide, so a width of 100 takes at least four lines, 96 high
             // against 30.
             TextBox(m, "Long", {20, 100, 100, 30}, "A sentence far too long for this box");
         },
         "Main/Long", "does not fit its rect"},
        {"a single line wider than its rect",
         [](Object& m) {
             // 11 letters are 110 wide against 100, and with wrapping off the line cannot be
             // broken.
             TextBox(m, "Wide", {20, 100, 100, 30}, "Unbreakable", 20).wrapping = false;
         },
         "Main/Wide", "does not fit its rect"},
        {"text cut off by a mask that is not a scroll view",
         [](Object& m) {
             auto& frame = Box(m, "Frame", {20, 100, 300, 40});
             frame.AddComponent<RectMask>();
             // The rect runs from y -20 to 20 in a frame that starts at 0, so its lower half is
             // outside the mask. There is no ScrollRect here that could bring it in.
             TextBox(frame, "Peek", {0, -20, 300, 40}, "Half hidden");
         },
         "Main/Frame/Peek", "clipped by its mask"},
        {"text in a scroll view that overflows its content",
         [](Object& m) {
             auto* content = m.FindChild("Card")->FindChild("View")->FindChild("Content");
             // The content starts at y 0, so 30 of these 40 units lie below it. Unlike "Far" in
             // the clean screen, this text is not wholly in view at any scroll position.
             TextBox(*content, "Spill", {0, -30, 300, 40}, "Below the content");
         },
         "Main/Card/View/Content/Spill", "clipped by its mask"},
        {"two controls that overlap",
         [](Object& m) {
             ButtonBox(m, "Left", {20, 20, 60, 60});
             // Left spans x 20 to 80 and Right starts at 60: 20 units are shared over the full
             // height of 60. The report stands under Left, the first of the two.
             ButtonBox(m, "Right", {60, 20, 60, 60});
         },
         "Main/Left", "overlaps Main/Right by 20x60"},
        {"a control too small to hit",
         [](Object& m) {
             // One short side is enough: 60 high would do, 30 wide does not.
             ButtonBox(m, "Tiny", {20, 20, 30, 60});
         },
         "Main/Tiny", "smaller than 44x44"},
        {"text under 13 pixels",
         [](Object& m) {
             TextBox(m, "Fine", {20, 100, 200, 30}, "Small print", 12);
         },
         "Main/Fine", "drawn at 12.0 px, smaller than 13 px"},
        {"small grey text on white",
         [](Object& m) {
             // Grey 0.6 has a luminance of about 0.32, and 1.05 / 0.37 is about 2.8. Text of 16
             // pixels needs 4.5.
             TextBox(m, "Hint", {20, 100, 200, 30}, "Tap a star", 16, {0.6f, 0.6f, 0.6f, 1});
         },
         "Main/Hint", "contrast 2.8"},
        {"white text on a pale button",
         [](Object& m) {
             auto& b = ButtonBox(m, "Pale", {20, 20, 200, 60});
             // White on this colour is about 2.2:1, and a label of 20 pixels is not yet large
             // enough for the 3:1 limit.
             b.object().GetComponent<Image>()->color = {0.18f, 0.77f, 0.71f, 1};
             TextBox(b.object(), "Label", {0, 0, 200, 60}, "Go", 20, Color::White());
         },
         "Main/Pale/Label", "below 4.5:1"},
        {"a title that runs under a button drawn after it",
         [](Object& m) {
             // 14 letters at 30 units are 210 wide, so the title fits its own rect of 400. The
             // only fault is the button that crosses it from x 200.
             TextBox(m, "Heading", {20, 100, 400, 40}, "My star charts", 30).wrapping = false;
             ButtonBox(m, "Info", {200, 90, 60, 60});
         },
         "Main/Heading", "runs under Main/Info by"},
        {"a label under a control's picture that takes no hits (a slider's knob)",
         [](Object& m) {
             TextBox(m, "Hour", {20, 150, 200, 30}, "Hour", 20);
             auto& strip = ButtonBox(m, "Strip", {20, 100, 300, 48});
             // The strip ends at y 148, below the text's rect at 150. Only the knob, from y 82 to
             // 166, reaches the text, yet the report names the strip, the control it belongs to.
             auto& knob = Box(strip.object(), "Knob", {0, -18, 36, 84}).AddComponent<Image>();
             knob.raycastTarget = false;
         },
         "Main/Hour", "runs under Main/Strip by"},
        {"a name cut short while the row has room for it beside its icon",
         [](Object& m) {
             auto& row = Box(m, "Row", {20, 100, 400, 40});
             row.AddComponent<Image>().color = Color::White();
             Box(row, "Icon", {0, 0, 40, 40}).AddComponent<Image>();
             // 18 letters need 180 units and the box has 100, while the row is free from x 50 to
             // its end at 400.
             TextBox(row, "Name", {50, 0, 100, 40}, "Eat all of my food").ellipsis = true;
         },
         "Main/Row/Name", "cut short though the room beside it holds it whole"},
        {"a title broken between its letters",
         [](Object& m) {
             // One word of 90 units has no space to break at: six letters fill the 60 units and
             // three go to the next line. Two lines are 48 high and fit, so the split word is the
             // fault here, not the height.
             TextBox(m, "Heading", {20, 100, 60, 60}, "Developer", 20);
         },
         "Main/Heading", "breaks a word between its letters: \"Develo\" then \"per\""},
        {"a button half above the top of the screen",
         [](Object& m) {
             // The screen ends at y 960, which leaves 20 of the button's 48 units on it.
             ButtonBox(m, "Print", {400, 940, 82, 48});
         },
         "Main/Print", "runs off the screen: 82x20 of its 82x48 px are on it"},
        {"text faded by its alpha",
         [](Object& m) {
             // At 30 pixels the limit is 3:1. This ink at alpha 0.2 over white comes out as a grey
             // of about 0.82, roughly 1.5:1.
             TextBox(m, "Ghost", {20, 100, 200, 30}, "Nearly gone", 30, {0.1f, 0.1f, 0.1f, 0.2f});
         },
         "Main/Ghost", "below 3.0:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Audited screen(c.fault);
        const std::string found = Listed(screen.Run());
        // The path is searched with its colon, so a longer path that merely starts the same does
        // not match. Further lines in the list are allowed.
        EXPECT_NE(found.find(std::string(c.path) + ": "), std::string::npos) << found;
        EXPECT_NE(found.find(c.what), std::string::npos) << found;
    }
}

// A text cut short where what is beside it takes the room is as tight as the screen is: no fault.
TEST(LayoutAudit, ACutTextIsAFaultOnlyWhereThereWasRoom) {
    Audited screen([](Object& m) {
        auto& row = Box(m, "Row", {20, 100, 400, 40});
        row.AddComponent<Image>().color = Color::White();
        Box(row, "Icon", {0, 0, 40, 40}).AddComponent<Image>();
        TextBox(row, "Name", {50, 0, 100, 40}, "Eat all of my food").ellipsis = true;
        // The button starts at x 160, so the name has 110 units from x 50 where it needs 180. At
        // 48 high the button stands out of the row by 4 on each side, which keeps it above 44.
        ButtonBox(row, "Remove", {160, -4, 240, 48});
    });
    EXPECT_EQ(Listed(screen.Run()), "");
}

// The page once drew the app's 540 units into a 390-pixel phone: 72% of a pixel to a unit. The
// same screen that passes at a pixel to a unit then has a button a finger misses and text too
// small to read, in the device's pixels.
TEST(LayoutAudit, SizesAreJudgedInTheDevicesPixels) {
    Audited screen([](Object& m) {
        TextBox(m, "Name", {20, 100, 200, 30}, "Mia", 16);
        ButtonBox(m, "Tasks", {300, 20, 48, 48});
    });
    EXPECT_EQ(Listed(screen.Run()), "");
    // 390 / 540 is about 0.722: the 48-unit button becomes 34.7 pixels, reported as 35, and the
    // 16-unit text 11.56, reported as 11.6.
    EventSystem::Of(screen.rt)->pixelsPerUnit = 390.0f / 540.0f;
    const std::string found = Listed(screen.Run());
    EXPECT_NE(found.find("Main/Tasks: control is 35x35 px, smaller than 44x44"), std::string::npos) << found;
    EXPECT_NE(found.find("Main/Name: text is drawn at 11.6 px, smaller than 13 px"), std::string::npos) << found;
    // Text of 24 pixels and more reads at 3:1: a 30-unit title is large text at 1, not at 0.72.
    Audited pale([](Object& m) { TextBox(m, "Big", {20, 100, 300, 40}, "Stars", 30, {0.55f, 0.55f, 0.55f, 1}); });
    // Grey 0.55 on white is about 3.35:1, enough for large text only. Scaled by 0.722 the 30 units
    // are 21.7 pixels, under 24, and the limit rises to 4.5.
    EXPECT_EQ(Listed(pale.Run()), "");
    EventSystem::Of(pale.rt)->pixelsPerUnit = 390.0f / 540.0f;
    EXPECT_NE(Listed(pale.Run()).find("Main/Big: text contrast"), std::string::npos) << Listed(pale.Run());
}

TEST(LayoutAudit, WhatIsCoveredOrNotThereIsNotJudged) {
    // Each case holds something that would be reported in a slightly different setting, and the
    // list must still be empty.
    const struct {
        const char* name;
        std::function<void(Object& main)> fault;
    } cases[] = {
        {"overlapping controls under a panel that covers them",
         [](Object& m) {
             ButtonBox(m, "Left", {20, 20, 60, 60});
             ButtonBox(m, "Right", {60, 20, 60, 60});
             // The panel spans 0 to 200 both ways and covers both buttons, which end at x 120 and
             // y 80.
             Box(m, "Panel", {0, 0, 200, 200}).AddComponent<Image>();
         }},
        {"a small control under a pop-up",
         [](Object& m) {
             ButtonBox(m, "Tiny", {20, 20, 30, 30});
             Box(m, "Popup", {0, 0, 300, 300}).AddComponent<Image>();
         }},
        {"a small control that takes no input",
         [](Object& m) {
             ButtonBox(m, "Tiny", {20, 20, 30, 30}).interactable = false;
         }},
        {"a label inside its own button, and a text under a pop-up with a button over it",
         [](Object& m) {
             auto& b = ButtonBox(m, "Wide", {20, 20, 200, 60});
             // The label is 10 units wider than its button on either side, but it is the button's
             // own child.
             TextBox(b.object(), "Label", {-10, 0, 220, 60}, "Give stars", 20);
             TextBox(m, "Below", {20, 300, 300, 40}, "Under the pop-up", 20);
             // The pop-up hides the whole of "Below", so the button that lies over the same place
             // is not reported as something the text runs under.
             Box(m, "Popup", {0, 250, 500, 200}).AddComponent<Image>();
             ButtonBox(m, "Close", {20, 300, 100, 60});
         }},
        {"a hidden text that would not fit",
         [](Object& m) {
             // The same text and rect as in the failing case; only the inactive object makes the
             // difference.
             TextBox(m, "Long", {20, 100, 100, 30}, "A sentence far too long for this box").object().SetActive(false);
         }},
        {"grey text large enough for 3:1",
         [](Object& m) {
             // 24 pixels is the smallest size judged as large text, and this grey has about
             // 3.35:1.
             TextBox(m, "Big", {20, 100, 400, 40}, "Large hint", 24, {0.55f, 0.55f, 0.55f, 1});
         }},
        {"a long name that shrinks to fit",
         [](Object& m) {
             // At 24 units the name is 108 by 28.8, too big for 100 by 24. At 20 it is 90 by 24
             // and fits, still above 13 pixels.
             auto& t = TextBox(m, "Name", {20, 100, 100, 24}, "Alexandra", 24);
             t.minFontSize = 10;
         }},
        {"a long name cut with an ellipsis where its tile has no more room",
         [](Object& m) {
             auto& tile = Box(m, "Tile", {20, 100, 100, 30});
             // Even at 16 units the 39 letters are 312 wide, and 30 units of height hold a single
             // line. The name already fills its tile, so the cut is no fault.
             auto& t = TextBox(tile, "Name", {0, 0, 100, 30}, "Brush teeth and wash face every morning", 20);
             t.minFontSize = 16;
             t.ellipsis = true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Audited screen(c.fault);
        EXPECT_EQ(Listed(screen.Run()), "");
    }
}

// The ratio is (lighter + 0.05) / (darker + 0.05): black and white give 1.05 / 0.05 = 21, equal
// colours give 1. Both orders are tried because the arguments' order must not matter.
TEST(LayoutAudit, ContrastIsTheRatioOfRelativeLuminances) {
    struct Pair {
        Color a, b;
        float ratio;
    } pairs[] = {
        {Color::Black(), Color::White(), 21.0f},
        {Color::White(), Color::White(), 1.0f},
        {{0.4667f, 0.4667f, 0.4667f, 1}, Color::White(), 4.48f},  // #777
        {{0.18f, 0.77f, 0.71f, 1}, Color::White(), 2.2f},         // a light teal
    };
    for (const Pair& p : pairs) {
        EXPECT_NEAR(LayoutAudit::Contrast(p.a, p.b), p.ratio, 0.05f);
        EXPECT_NEAR(LayoutAudit::Contrast(p.b, p.a), p.ratio, 0.05f);
    }
}

TEST(LayoutAudit, TheStepFailsListingEveryProblemByPath) {
    Audited screen([](Object& m) {
        ButtonBox(m, "Tiny", {20, 20, 30, 30});
        TextBox(m, "Long", {20, 100, 100, 30}, "A sentence far too long for this box");
    });
    std::ostringstream out;
    Driver::Options options;
    // The options keep a pointer to the stream, so it has to outlive both RunScript calls.
    options.output = &out;
    auto r = Driver::RunScript(screen.rt, "frames 1\naudit-layout\n", options);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.line, 2);
    // The leading line break and two spaces check that each problem stands on an indented line of
    // its own.
    EXPECT_NE(r.message.find("\n  Main/Tiny: control is 30x30"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("\n  Main/Long: text does not fit"), std::string::npos) << r.message;
    Audited clean(nullptr);
    EXPECT_TRUE(Driver::RunScript(clean.rt, "audit-layout\n", options).ok);
}

// The keyboard's focus ring: drawn around the focused control and seen against what it covers.
TEST(LayoutAudit, TheFocusRingIsAroundTheFocusAndSeenAgainstWhatItCovers) {
    Audited screen(nullptr);
    auto& events = *EventSystem::Of(screen.rt);
    events.PressKey(Key::Tab);
    screen.rt.Frame();
    ASSERT_NE(events.selectedObject(), nullptr);
    ASSERT_TRUE(events.focusVisible());
    EXPECT_EQ(Listed(screen.Run()), "");
    // Bands the colour of the white card they cross are seen nowhere.
    events.focusRingOuter = Color::White();
    // White on white is 1:1 and this grey on white about 1.17:1, so the better of the two bands
    // still fails the 3:1 limit.
    events.focusRingInner = {0.93f, 0.93f, 0.93f, 1};
    screen.rt.Frame();
    const std::string pale = Listed(screen.Run());
    EXPECT_NE(pale.find("the focus ring's Top side has 1.1"), std::string::npos) << pale;
    EXPECT_NE(pale.find("below 3:1"), std::string::npos) << pale;
    // Seen on one band is enough: a dark one outside a pale one.
    events.focusRingOuter = kInk;
    screen.rt.Frame();
    EXPECT_EQ(Listed(screen.Run()), "");
    // A ring left where the focus was is not around the control that has it now.
    events.focusRing()->FindChild("Inner")->FindChild("Top")->rect.anchoredPosition.y += 40;
    const std::string moved = Listed(screen.Run());
    EXPECT_NE(moved.find("the focus ring is not around the focused control"), std::string::npos) << moved;
    // A pointer press hides the ring with the focus it showed: nothing to judge.
    events.Tap({5, 5});
    screen.rt.Frame();
    EXPECT_EQ(Listed(screen.Run()), "");
}
