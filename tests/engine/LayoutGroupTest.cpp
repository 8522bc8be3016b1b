/*
 * Checks the layout groups by building small object trees, running UIFrame::Build and comparing
 * the resulting rectangles with sums worked out by hand. Rectangles are measured from the
 * lower-left corner with y pointing up, while groups fill from the top, so expected heights are
 * often the panel height less an offset. A changed setting shows in the rectangles after the next
 * Build, which is why tests build again after each edit.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFrame.h"
#include "engine/ui/VerticalLayoutGroup.h"

using namespace Engine;

namespace {

// A 200 x 400 panel at the lower-left corner of the canvas.
Object& Panel(UiTestScene& ui) { return UiTestScene::Box(*ui.canvas, "Panel", {0, 0, 200, 400}); }

Object& Child(Object& parent, const std::string& name, Vector2 size) {
    return UiTestScene::Box(parent, name, {0, 0, size.x, size.y});
}

// Compares in canvas space, not relative to the parent, and names the object in a failure, since
// one test checks several.
void ExpectRect(const Object& o, Rect expected) {
    const Rect r = RectLayout::WorldRect(o);
    EXPECT_NEAR(r.x, expected.x, 1e-3) << o.name;
    EXPECT_NEAR(r.y, expected.y, 1e-3) << o.name;
    EXPECT_NEAR(r.width, expected.width, 1e-3) << o.name;
    EXPECT_NEAR(r.height, expected.height, 1e-3) << o.name;
}

TEST(LayoutGroupTest, VerticalStacksActiveChildrenInSiblingOrderWithPaddingSpacingAndAlignment) {
    UiTestScene ui;
    Object& panel = Panel(ui);
    auto& g = panel.AddComponent<VerticalLayoutGroup>();
    // Left, right, top, bottom. Across, 180 of the 200 remain, so A, 100 wide, starts at 10 + 40 =
    // 50; its lower edge is at 400 - 20 - 50 = 330.
    g.padding = {10, 10, 20, 0};
    g.spacing = 5;
    g.childAlignment = TextAnchor::UpperCenter;
    Object& a = Child(panel, "A", {100, 50});
    Object& hidden = Child(panel, "Hidden", {100, 50});
    hidden.SetActive(false);
    Object& b = Child(panel, "B", {60, 30});
    Object& free = Child(panel, "Free", {10, 10});
    free.AddComponent<LayoutElement>().ignoreLayout = true;
    UIFrame::Build(ui.rt);
    ExpectRect(a, {50, 330, 100, 50});  // centred across, 20 below the top
    ExpectRect(b, {70, 295, 60, 30});   // 5 below A: the hidden child takes no room
    ExpectRect(free, {0, 0, 10, 10});   // left where it was

    // B now comes first and so sits above A. Counted up from the bottom, A fills 0 to 50, the
    // spacing ends at 55, and B starts there.
    b.SetAsFirstSibling();
    g.childAlignment = TextAnchor::LowerLeft;
    UIFrame::Build(ui.rt);
    ExpectRect(b, {10, 55, 60, 30});  // the run of 85 sits on the bottom
    ExpectRect(a, {10, 0, 100, 50});
}

TEST(LayoutGroupTest, ControlledSizesUsePreferredSizesAndShareSpareRoomByFlexibility) {
    UiTestScene ui;
    Object& panel = Panel(ui);
    auto& g = panel.AddComponent<HorizontalLayoutGroup>();
    g.childControlWidth = g.childControlHeight = true;
    // Neither child states a height, so the full 400 in the checks comes from this expansion.
    g.childForceExpandHeight = true;
    Object& fixed = Child(panel, "Fixed", {10, 10});
    fixed.AddComponent<LayoutElement>().preferredWidth = 50;
    Object& grow = Child(panel, "Grow", {10, 10});
    auto& le = grow.AddComponent<LayoutElement>();
    le.preferredWidth = 30;
    le.flexibleWidth = 1;
    UIFrame::Build(ui.rt);
    ExpectRect(fixed, {0, 0, 50, 400});
    ExpectRect(grow, {50, 0, 150, 400});  // takes the 120 left over

    // Too little room: both shrink towards their minimum sizes.
    le.flexibleWidth = -1;
    // The preferred widths of 50 and 30 add up to 80, twice the room, so each child gets half: 25
    // and 15. The 50 to 30 ratio is kept.
    panel.rect.sizeDelta.x = 40;
    UIFrame::Build(ui.rt);
    EXPECT_NEAR(RectLayout::Size(fixed).x + RectLayout::Size(grow).x, 40, 1e-3);
    EXPECT_NEAR(RectLayout::Size(fixed).x / RectLayout::Size(grow).x, 50.0 / 30.0, 1e-3);
}

TEST(LayoutGroupTest, GridFillsRowsOfItsColumnCountSkippingInactiveChildren) {
    UiTestScene ui;
    Object& panel = Panel(ui);
    auto& g = panel.AddComponent<GridLayoutGroup>();
    g.cellSize = {50, 40};
    g.spacing = {10, 5};
    g.padding = {5, 0, 5, 0};
    g.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g.constraintCount = 3;
    std::vector<Object*> cells;
    cells.reserve(6);
    // The cells start at 1 x 1, so a 50 x 40 result can only come from the grid.
    for (int i = 0; i < 6; ++i) cells.push_back(&Child(panel, "Cell" + std::to_string(i), {1, 1}));
    cells[1]->SetActive(false);
    UIFrame::Build(ui.rt);
    struct Where {
        int cell;
        float x, yTop;
    };
    // Columns are 50 + 10 = 60 apart and rows 40 + 5 = 45 apart, both starting at 5. Cell 1 is
    // inactive and leaves no gap: cell 2 moves into the second column and cell 4 opens the second
    // row. yTop is the distance down from the panel's top, so cell 4's lower edge is at 400 - 50 -
    // 40 = 310.
    for (const Where w : {Where{0, 5, 5}, {2, 65, 5}, {3, 125, 5}, {4, 5, 50}, {5, 65, 50}})
        ExpectRect(*cells[static_cast<size_t>(w.cell)], {w.x, 400 - w.yTop - 40, 50, 40});

    g.constraint = GridLayoutGroup::Constraint::Flexible;  // 200 wide: (200 - 5 + 10) / 60 = 3 columns
    EXPECT_EQ(g.ColumnCount(5, 200), 3);
    // (100 - 5 + 10) / 60 is 1.75, rounded down to one column.
    EXPECT_EQ(g.ColumnCount(5, 100), 1);
    g.constraint = GridLayoutGroup::Constraint::FixedRowCount;
    g.constraintCount = 2;
    // Five children in two rows need 5 / 2 rounded up, 3 columns. The width plays no part here, so
    // zero will do.
    EXPECT_EQ(g.ColumnCount(5, 0), 3);
}

TEST(LayoutGroupTest, ContentSizeFitterGrowsScrollContentToItsChildren) {
    UiTestScene ui;
    Object& content = UiTestScene::Box(*ui.canvas, "Content", {0, 0, 200, 10});
    // Anchored along the whole top edge of the canvas with the pivot at its top: the zero in
    // sizeDelta.x makes it as wide as the canvas, 540, and added height extends it downwards.
    content.rect.anchorMin = {0, 1};
    content.rect.anchorMax = {1, 1};
    content.rect.pivot = {0.5f, 1};
    content.rect.anchoredPosition = {0, 0};
    content.rect.sizeDelta = {0, 10};
    auto& g = content.AddComponent<VerticalLayoutGroup>();
    g.spacing = 10;
    g.padding.top = 4;
    content.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 4; ++i) Child(content, "Row" + std::to_string(i), {540, 100});
    UIFrame::Build(ui.rt);
    // Four rows of 100, three gaps of 10 and 4 of top padding make 434, hanging from the canvas
    // top at 960.
    ExpectRect(content, {0, 960 - 434, 540, 434});
    content.child(3)->SetActive(false);
    UIFrame::Build(ui.rt);
    // A hidden row takes its gap with it: 300 + 20 + 4.
    EXPECT_FLOAT_EQ(RectLayout::Size(content).y, 324);
}

}  // namespace

TEST(LayoutGroupTest, AColumnWrapsItsTextAtTheColumnsWidthAndFitsItsHeight) {
    // As an information card holds its message: a text that starts 100 wide in a column of 400
    // that sets its children's widths and heights, under a fitter that grows the column.
    UiTestScene ui;
    Object& column = UiTestScene::Box(*ui.canvas, "Column", {0, 500, 400, 0});
    auto& g = column.AddComponent<VerticalLayoutGroup>();
    g.childControlWidth = true;
    g.childControlHeight = true;
    column.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Object& label = Child(column, "Text", {100, 100});
    auto& t = label.AddComponent<Text>();
    t.fontSize = 20;  // estimated: 10 a letter, 24 a line
    t.text = "Here are your children's star charts to see";
    (void)UIFrame::Build(ui.rt);
    (void)UIFrame::Build(ui.rt);
    const Rect r = RectLayout::WorldRect(label);
    // Wraps at the size the layout gave the label. "Here are your children's star charts to" is 39
    // characters, 390 wide, and fits in 400; "see" goes to the second line.
    const TextLines& lines = t.Lines({r.width, r.height});
    // 430 wide in one line: two lines at 400, never a word broken at 100.
    EXPECT_EQ(lines.lines.size(), 2u);
    // The lower bound shows that the label left its starting width of 100, the upper one that its
    // 430 of text did not push it past the column.
    EXPECT_GT(r.width, 300);
    EXPECT_LE(r.width, 400);
    // Two lines of 24; the column itself started with no height.
    EXPECT_NEAR(RectLayout::WorldRect(column).height, 48, 0.5f);
}
