#include "app/scenes/ChartViewSection.h"
#include "app/scenes/ChartListSection.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "app/animation/ElementPulser.h"
#include "app/audio/AppClips.h"
#include "app/chart/ChartSceneManager.h"
#include "app/colour/ColorPickButton.h"
#include "app/feedback/HoldButton.h"
#include "app/goal/Celebration.h"
#include "app/goal/DisplayGoalReward.h"
#include "app/goal/GoalSetting.h"
#include "app/icons/IconCatalogue.h"
#include "app/icons/IconListBuilder.h"
#include "app/scenes/SceneHandler.h"
#include "app/scenes/SectionWidgets.h"
#include "app/scenes/Theme.h"
#include "app/scenes/UiKit.h"
#include "app/stars/FallingStar.h"
#include "app/stars/Star.h"
#include "app/tasks/PopulateStarChartGrid.h"
#include "app/tasks/TaskHandler.h"
#include "app/tasks/TaskList.h"
#include "app/tasks/TaskRow.h"
#include "app/widgets/CloseOnBack.h"
#include "app/widgets/PanelOpenCloseAnim.h"
#include "app/widgets/ParticleRainbow.h"
#include "engine/core/Runtime.h"
#include "engine/device/LocalDateTime.h"
#include "engine/locale/WeekStart.h"
#include "engine/media/ParticleSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace Larkspur::Scenes {

using Engine::Object;
namespace W = SectionWidgets;

namespace {

constexpr float kTaskNameSize = Theme::bodySize;
constexpr float kRowSpacing = 4;
constexpr float kDayHeaderHeight = 32;
constexpr float kGridInset = 4;
// The rows' viewport sits this far inside the grid area on either side.
constexpr float kRowsSide = 1;
// A row with its tile before its cells: the cells' side, the narrowest and widest tile. The
// cells give up some of their side, down to a finger's, for a tile that holds a name of two
// lines at full size beside its icon and remove mark.
constexpr float kWideCell = 48;
constexpr float kMinWideTile = 130;
constexpr float kNameTile = 196;
constexpr float kMaxWideTile = 280;
constexpr float kWideRowHeight = 56;
// A row with its tile over its cells: the tile holds the name and the remove mark on one line.
constexpr float kStackedTileHeight = 44;
constexpr float kStackedCellMax = 52;
// The parent's lock at the end of the past weeks' and print buttons' line.
constexpr float kLockWidth = 64;
// A day's initial over its column, in context: "T" is Tuesday and Thursday.
const char* DayLetter(int day) {
    switch (day) {
        case 0: return Engine::TrC("Monday", "M");
        case 1: return Engine::TrC("Tuesday", "T");
        case 2: return Engine::TrC("Wednesday", "W");
        case 3: return Engine::TrC("Thursday", "T");
        case 4: return Engine::TrC("Friday", "F");
        case 5: return Engine::TrC("Saturday", "S");
        default: return Engine::TrC("Sunday", "S");
    }
}

std::shared_ptr<Engine::Sprite> StarSprite(const char* name) { return Engine::Sprite::FromEmoji(name, "\u2B50"); }
const std::shared_ptr<Engine::Sprite>& GreyStar() {
    static const auto sprite = StarSprite("GreyStar");
    return sprite;
}
const std::shared_ptr<Engine::Sprite>& FilledStar() {
    static const auto sprite = StarSprite("FilledStar");
    return sprite;
}

// The left edge of a day's column (1 Monday ... 7 Sunday) in a row, in the order of a week that
// starts on `firstDay` (0 Sunday ... 6 Saturday; Engine::WeekStart).
float DayLeft(const GridGeometry& g, int day, int firstDay) {
    const int column = (day % 7 - firstDay + 7) % 7;
    return g.cellsLeft + static_cast<float>(column) * g.pitch;
}

// Places a row's tile and its seven cells for the grid's width.
void ArrangeRow(Object& row, const GridGeometry& g, int firstDay) {
    row.rect.sizeDelta = {g.rowWidth, g.rowHeight};
    if (Object* tile = row.FindChild("TaskTile"))
        UiKit::PlaceAt(*tile, {0, 1}, {0, -(g.rowHeight - g.tileHeight) * (g.stacked ? 0.0f : 0.5f)},
                       {g.tileWidth, g.tileHeight});
    for (int day = 1; day <= 7; ++day)
        if (Object* cell = row.FindChild("Star" + std::to_string(day)))
            UiKit::PlaceAt(*cell, {0, 1}, {DayLeft(g, day, firstDay), -g.cellsTop}, {g.cell, g.cell});
}

void ArrangesAsRow(Object& row, int firstDay) {
    UiKit::Arrange(row, [firstDay](Object& o, const Engine::LayoutRoom& room) {
        ArrangeRow(o, GridGeometry::For(room.parent.x), firstDay);
    });
}

// Where the rows start inside the grid area of this width (they are centred in it).
float RowsLeft(float gridWidth, const GridGeometry& g) {
    return kRowsSide + (gridWidth - 2 * kRowsSide - g.rowWidth) / 2;
}
GridGeometry GridOf(float gridWidth) { return GridGeometry::For(gridWidth - 2 * kRowsSide); }

// One trail of the falling star: particles left behind in the world as the star moves, each
// shrinking and fading over its life.
struct TrailLook {
    float rate;  // particles a second
    float size, sizeRandom;
    float lifetime, lifetimeRandom;
    float speed, speedRandom;
    Engine::Color colour;
    float endSize = 0.2f;  // of the start size
    float gravity = 0;
};

Engine::ParticleSystem& Trail(Object& parent, const std::string& name, const TrailLook& look) {
    Object& o = parent.AddChild(name);
    o.rect.sizeDelta = {0, 0};
    auto& ps = o.AddComponent<Engine::ParticleSystem>();
    ps.main.startLifetime = look.lifetime;
    ps.main.startLifetimeRandom = look.lifetimeRandom;
    ps.main.startSize = look.size;
    ps.main.startSizeRandom = look.sizeRandom;
    ps.main.startSpeed = look.speed;
    ps.main.startSpeedRandom = look.speedRandom;
    ps.main.startColor = look.colour;
    ps.main.gravity = look.gravity;
    ps.main.fadeOverLifetime = true;
    ps.main.endSizeMultiplier = look.endSize;
    ps.main.simulationSpace = Engine::ParticleSystem::SimulationSpace::World;
    ps.emission.rateOverTime = look.rate;
    return ps;
}

// A pop-up's confirm and close buttons along its bottom edge.
Engine::Button& PopupButtons(Object& card, const std::string& confirmLabel, Object& popup) {
    auto& confirm = UiKit::MakeButton(card, "ConfirmButton", confirmLabel);
    UiKit::PlaceAt(confirm.object(), {0.5f, 0}, {75, 22}, {135, 48});
    auto& close = UiKit::MakeButton(card, "CloseButton", Engine::Tr("Close"), Theme::surfaceAlt, Theme::ink);
    UiKit::PlaceAt(close.object(), {0.5f, 0}, {-75, 22}, {135, 48});
    W::SetPopupKeys(card, &confirm, &close);
    W::OnClick(close, [p = Engine::Ref<Object>(popup)] {
        if (!p) return;
        if (auto* anim = p->GetComponent<PanelOpenCloseAnim>()) anim->PanelFadeOut();
        else p->SetActive(false);
    });
    return confirm;
}

// A button of the top bar, placed where the screen's arrangement puts it (in the bar).
Engine::Button& TopButton(Object& bar, const std::string& name, const std::string& label,
                          Engine::Rect ChartViewFrame::*part, int edit = -1) {
    auto& b = UiKit::MakeButton(bar, name, label, Theme::surface, Theme::ink, Theme::bodySize);
    UiKit::Arrange(b.object(), [part, edit](Object& o, const Engine::LayoutRoom& room) {
        const ChartViewFrame f = ChartViewFrame::For(room.screen);
        UiKit::PlaceRect(o, edit >= 0 ? f.edits[static_cast<std::size_t>(edit)] : f.*part, f.topBar);
    });
    return b;
}

// A part of the chart view placed on its canvas where the screen's arrangement puts it.
void PlacedAs(Object& o, Engine::Rect ChartViewFrame::*part) {
    UiKit::Arrange(o, [part](Object& self, const Engine::LayoutRoom& room) {
        const ChartViewFrame f = ChartViewFrame::For(room.screen);
        UiKit::PlaceRect(self, f.*part, f.screen);
    });
}

void Opens(Engine::Button& button, Object& panel) {
    W::OnClick(button, [p = Engine::Ref<Object>(panel)] {
        if (p) p->SetActive(true);
    });
}

// The column of today, 1 (Monday) to 7 (Sunday), on the device's calendar.
int TodayColumn() {
    const int weekday = Engine::LocalDateTime::Now().DayOfWeek();  // 0 Sunday
    return weekday == 0 ? 7 : weekday;
}
constexpr Engine::Color kTodayColumn = Rgb(0xFFEDB8);  // behind today's day and cells
constexpr Engine::Color kStarOutline = Rgb(0x8A7B75);  // an empty star's outline
// Inside the outline: the grid's white, a shade off so that the star is drawn in it and not in
// its own colours.
constexpr Engine::Color kStarHole = Rgb(0xFDFCFB);
constexpr float kOutlineWidth = 5;
// A given star: the bright gold inside a rim of dark gold that stands out from any cell (4:1 on
// today's column, 4.9:1 on white), so a child sees which days are done by their edge as well
// as by their colour.
constexpr Engine::Color kStarRim = Rgb(0x9A6700);
constexpr float kRimWidth = 6;
// How much of the chart's own colour tints the header band (the rest is white, so the title
// stays dark on light).
constexpr float kHeaderTint = 0.35f;

// The colour swatches offered for a chart.
constexpr std::array<std::uint32_t, 10> kSwatches{0xFF7A59, 0xFFC93C, 0x6BCB77, 0x2EC4B6, 0x4D96FF,
                                                  0x9B5DE5, 0xF15BB5, 0xE85D75, 0x8AC926, 0x8A7B75};
// What a screen reader calls them.
constexpr std::array<const char*, 10> kSwatchNames{
    Engine::N_("Coral"),  Engine::N_("Yellow"), Engine::N_("Green"),     Engine::N_("Turquoise"), Engine::N_("Blue"),
    Engine::N_("Purple"), Engine::N_("Pink"),   Engine::N_("Raspberry"), Engine::N_("Lime"),      Engine::N_("Taupe")};

// The rim and the gold of a given star over the cell (hidden while the cell has no star).
Object& GivenStarMark(Object& cell) {
    auto& rim = UiKit::MakeImage(cell, "Given", kStarRim);
    rim.sprite = FilledStar();
    rim.preserveAspect = true;
    rim.raycastTarget = false;
    rim.object().rect.Fill();
    auto& gold = UiKit::MakeImage(rim.object(), "Gold", Theme::star);
    gold.sprite = FilledStar();
    gold.preserveAspect = true;
    gold.raycastTarget = false;
    UiKit::Stretch(gold.object(), kRimWidth, kRimWidth, kRimWidth, kRimWidth);
    rim.object().AddComponent<Engine::CanvasGroup>();
    rim.object().SetActive(false);
    return rim.object();
}

}  // namespace

void FallingStarTemplate(Object& root) {
    root.rect.sizeDelta = {0, 0};
    Object& star = root.AddChild("Star");
    star.rect.sizeDelta = {36, 36};
    auto& image = star.AddComponent<Engine::Image>();
    image.sprite = FilledStar();
    image.raycastTarget = false;
    auto& falling = star.AddComponent<Stars::FallingStar>();
    // The orbit starts about 420 units out (the start step adds 2235 x 2.38) and shrinks at
    // 200 to 400 units a second, so the star lands one to two seconds after the tap.
    falling.circleSize = -4900;
    falling.circleSpeed = 5;
    falling.circleGrowSpeed = 300;
    falling.fallingStarClip = Audio::AppClips::Get(Audio::AppClips::FallingStar);
    // The star sweeps up to a thousand units a second at first, so the trails are dense, and
    // they live about as long as the flight lasts: the whole path stays drawn behind the star.
    // White would vanish on the paper: the colours are the star's own and a rainbow.
    falling.rainbowPS = Trail(star, "Rainbow", {60, 22, 6, 0.9f, 0.2f, 4, 4, Engine::Color::White(), 0.35f});
    auto& rainbow = falling.rainbowPS->object().AddComponent<Utility::ParticleRainbow>();
    rainbow.cyclesPerSecond = 1.5f;
    rainbow.saturation = 0.7f;
    const Engine::Color glow{Engine::Lerp(Theme::star.r, 1, 0.5f), Engine::Lerp(Theme::star.g, 1, 0.5f),
                             Engine::Lerp(Theme::star.b, 1, 0.5f), 1};
    falling.spinningWhiteStarPS = Trail(star, "SpinningWhiteStar", {24, 26, 6, 0.4f, 0.1f, 4, 4, glow, 0.1f});
    falling.spinningWhiteStarPS->main.angularVelocity = 360;
    const Engine::Color amber{Theme::star.r, Theme::star.g * 0.75f, Theme::star.b * 0.3f, 1};
    falling.sparklesPS = Trail(star, "Sparkles", {40, 8, 5, 0.7f, 0.4f, 40, 70, amber, 0.2f, 60});
}

void TaskRowTemplate(Object& root) {
    root.AddComponent<Tasks::TaskRow>();
    // The days in the order of the family's week; each cell keeps its day's name and star.
    const int firstDay = Engine::WeekStart::FirstDay();
    ArrangesAsRow(root, firstDay);

    Object& taskTile = root.AddChild("TaskTile");
    auto& tile = UiKit::MakeTile(taskTile, "Tile", Theme::surfaceAlt, 0.18f);
    tile.object().rect.Fill();
    auto& icon = UiKit::MakeImage(tile.object(), "Icon", Engine::Color::White());
    UiKit::PlaceAt(icon.object(), {0, 0.5f}, {6, 0}, {30, 30});
    icon.object().rect.pivot = {0, 0.5f};
    icon.raycastTarget = false;
    // Task names run to two lines beside the icon ("Put devices away when told"), clear of the
    // remove mark at the tile's end.
    auto& name = UiKit::MakeText(tile.object(), "Name", "", kTaskNameSize, Engine::TextAnchor::MiddleLeft, Theme::ink);
    UiKit::Stretch(name.object(), 42, 2, Theme::minTarget, 2);
    UiKit::ShrinkToFit(name, Theme::minTextSize);
    auto& task = taskTile.AddComponent<Tasks::TaskHandler>();
    task.bgImage = tile;
    task.icon = icon;
    task.taskNameText = name;
    // Taking the task off the chart loses its stars: a long press, never a stray tap. The press
    // area is a thumb's size around the small round mark; the mark fills while it is held.
    auto& remove = UiKit::MakeImage(tile.object(), "RemoveButton", Engine::Color::Clear());
    UiKit::PlaceAt(remove.object(), {1, 0.5f}, {0, 0}, {Theme::minTarget, Theme::minTarget});
    remove.object().rect.pivot = {1, 0.5f};
    auto& disc = UiKit::MakeTile(remove.object(), "Disc", Theme::surface, 0.5f);
    UiKit::PlaceAt(disc.object(), {0.5f, 0.5f}, {0, 0}, {26, 26});
    disc.raycastTarget = false;
    auto& removeFill = UiKit::MakeTile(disc.object(), "HoldFill", Theme::danger, 0.5f);
    removeFill.object().rect.Fill();
    removeFill.raycastTarget = false;
    removeFill.object().SetActive(false);
    auto& cross = UiKit::MakeText(disc.object(), "Label", "\xE2\x9C\x95", Theme::smallSize,
                                  Engine::TextAnchor::MiddleCenter, Theme::ink);  // multiplication x
    // Centred on the mark; the glyph's line is taller than the mark itself.
    UiKit::PlaceAt(cross.object(), {0.5f, 0.5f}, {0, 0}, {26, 26});
    cross.raycastTarget = false;
    // A tap says how it is done, over the task's name for a moment.
    auto& tapHint = UiKit::MakeTile(tile.object(), "HoldHint", Theme::ink, 0.3f);
    tapHint.object().rect.Fill();
    tapHint.raycastTarget = false;
    auto& tapHintText = UiKit::MakeText(tapHint.object(), "Text", Engine::Tr("Hold \xE2\x9C\x95 to remove"),
                                        kTaskNameSize, Engine::TextAnchor::MiddleCenter, Theme::onPrimary);
    UiKit::Stretch(tapHintText.object(), 4, 2, 4, 2);
    tapHintText.bold = true;
    tapHintText.raycastTarget = false;
    tapHint.object().SetActive(false);
    // The task's delete button, which only the long press clicks: it takes no pointer itself.
    auto& removeButton = remove.object().AddChild("RemoveAction").AddComponent<Engine::Button>();
    removeButton.SetEnabled(false);
    UiKit::LabelledBy(remove.object(), name, Engine::Tr("Remove {0}"));
    // The keyboard reaches the mark too, and holds it with Enter or Space.
    remove.object().AddComponent<Engine::Selectable>().colorTint = false;
    auto& hold = remove.object().AddComponent<HoldButton>();
    hold.requiredHoldTime = 1;
    hold.holdFill = removeFill;
    hold.tapHint = tapHint.object();
    hold.OnLongPress.Subscribe(
        [b = Engine::Ref<Engine::Button>(removeButton)] {
            if (b) b->onClick.Raise();
        },
        &hold);
    task.delTaskBtn = removeButton;
    task.showDeleteButton = true;

    const int today = TodayColumn();
    for (int column = 0; column < 7; ++column) {
        const int day = Engine::WeekStart::DayInColumn(column, firstDay);
        Object& cell = root.AddChild("Star" + std::to_string(day));
        auto& image = cell.AddComponent<Engine::Image>();
        image.sprite = GreyStar();
        image.preserveAspect = true;
        auto& button = cell.AddComponent<Engine::Button>();
        button.colorTint = false;
        // An empty day is a clear outline: a star in a soft ink with a smaller one in the
        // colour under it (today's column has its own) cut out of it.
        auto& outline = UiKit::MakeImage(cell, "Outline", kStarOutline);
        outline.sprite = GreyStar();
        outline.preserveAspect = true;
        outline.raycastTarget = false;
        outline.object().rect.Fill();
        auto& hole = UiKit::MakeImage(outline.object(), "Hole", day == today ? kTodayColumn : kStarHole);
        hole.sprite = GreyStar();
        hole.preserveAspect = true;
        hole.raycastTarget = false;
        UiKit::Stretch(hole.object(), kOutlineWidth, kOutlineWidth, kOutlineWidth, kOutlineWidth);
        auto& star = cell.AddComponent<Stars::Star>();
        star.starId = std::to_string(day);
        star.greyStarSprite = GreyStar();
        star.filledStarSprite = FilledStar();
        // Given stars are gold on every row, whatever the task's colour, and bounce as they land.
        star.starColour = Theme::star;
        star.starColourTaskColour = false;
        star.emptyStarGO = outline.object();
        star.givenStarGO = GivenStarMark(cell);
        star.landBounceScale = 1.3f;
        star.fallingStarGO = FallingStarTemplate;
        star.addStarClip = Audio::AppClips::Get(Audio::AppClips::StarGiven);
        star.removeStarClip = Audio::AppClips::Get(Audio::AppClips::StarTaken);
        W::OnClick(button, [s = Engine::Ref<Stars::Star>(star)] {
            if (s) s->StarClicked();
        });
    }
}

void ReadOnlyTaskRowTemplate(Object& root) {
    // The live row's look (TaskRowTemplate) without anything that acts on a tap.
    const int firstDay = Engine::WeekStart::FirstDay();
    ArrangesAsRow(root, firstDay);
    Object& taskTile = root.AddChild("TaskTile");
    auto& tile = UiKit::MakeTile(taskTile, "Tile", Theme::surfaceAlt, 0.18f);
    tile.object().rect.Fill();
    tile.raycastTarget = false;
    auto& icon = UiKit::MakeImage(tile.object(), "Icon", Engine::Color::White());
    UiKit::PlaceAt(icon.object(), {0, 0.5f}, {6, 0}, {30, 30});
    icon.object().rect.pivot = {0, 0.5f};
    icon.raycastTarget = false;
    icon.preserveAspect = true;
    auto& name = UiKit::MakeText(tile.object(), "Name", "", kTaskNameSize, Engine::TextAnchor::MiddleLeft, Theme::ink);
    UiKit::Stretch(name.object(), 42, 2, 6, 2);
    UiKit::ShrinkToFit(name, Theme::minTextSize);
    name.raycastTarget = false;
    for (int column = 0; column < 7; ++column) {
        const int day = Engine::WeekStart::DayInColumn(column, firstDay);
        Object& cell = root.AddChild("Star" + std::to_string(day));
        auto& image = cell.AddComponent<Engine::Image>();
        image.sprite = FilledStar();
        image.preserveAspect = true;
        image.raycastTarget = false;
        // The same outline as a live empty cell, shown where no star was given.
        auto& outline = UiKit::MakeImage(cell, "Outline", kStarOutline);
        outline.sprite = GreyStar();
        outline.preserveAspect = true;
        outline.raycastTarget = false;
        outline.object().rect.Fill();
        auto& hole = UiKit::MakeImage(outline.object(), "Hole", kStarHole);
        hole.sprite = GreyStar();
        hole.preserveAspect = true;
        hole.raycastTarget = false;
        UiKit::Stretch(hole.object(), kOutlineWidth, kOutlineWidth, kOutlineWidth, kOutlineWidth);
        // And the live chart's rim where it was given.
        GivenStarMark(cell);
    }
}

namespace {

// The day letters over the grid's columns in the order of the family's week (WeekStart), after a
// corner over the task tiles; today's letter, when today is 1 (Monday) to 7 (Sunday), on a gold
// disc.
void DayHeaders(Object& gridArea, int today) {
    Object& days = gridArea.AddChild("DayHeaders");
    // Each star cell names its day.
    UiKit::Decorative(days);
    days.AddChild("Corner");
    const int firstDay = Engine::WeekStart::FirstDay();
    for (int column = 0; column < 7; ++column) {
        const int day = Engine::WeekStart::DayInColumn(column, firstDay) - 1;  // 0 Monday
        auto& label = UiKit::MakeText(days, std::string("Day") + std::to_string(day + 1), DayLetter(day),
                                      Theme::bodySize);
        label.bold = true;
        if (day + 1 != today) continue;
        auto& disc = UiKit::MakeTile(label.object(), "Today", Theme::star, 0.5f);
        UiKit::PlaceAt(disc.object(), {0.5f, 0.5f}, {0, 0}, {kDayHeaderHeight, kDayHeaderHeight});
        disc.raycastTarget = false;
        auto& letter = UiKit::MakeText(disc.object(), "Letter", DayLetter(day), Theme::bodySize);
        letter.bold = true;
        // The letter's lines are taller than the disc: centred on it, they may stand out.
        UiKit::PlaceAt(letter.object(), {0.5f, 0.5f}, {0, 0}, {kDayHeaderHeight + 8, kDayHeaderHeight + 8});
        letter.raycastTarget = false;
    }
    // Over the cells' columns, wherever the grid's width puts them.
    UiKit::Arrange(days, [firstDay](Object& o, const Engine::LayoutRoom& room) {
        const GridGeometry g = GridOf(room.parent.x);
        UiKit::PlaceAt(o, {0, 1}, {RowsLeft(room.parent.x, g), -kGridInset}, {g.rowWidth, kDayHeaderHeight});
        o.rect.pivot = {0, 1};
        if (Object* corner = o.FindChild("Corner"))
            UiKit::PlaceAt(*corner, {0, 1}, {0, 0}, {g.cellsLeft, kDayHeaderHeight});
        for (int day = 1; day <= 7; ++day)
            if (Object* label = o.FindChild("Day" + std::to_string(day)))
                UiKit::PlaceAt(*label, {0, 1}, {DayLeft(g, day, firstDay), 0}, {g.cell, kDayHeaderHeight});
    });
}

// The rows under the day headers, which scroll; the scrollbar runs in the screen's margin beside
// the grid, which the rows fill.
W::ScrollView GridRows(Object& gridArea) {
    W::ScrollView rows = W::MakeVerticalScrollView(gridArea, "GridView", "Grid", gridArea, "GridScrollbar");
    UiKit::Stretch(*rows.viewport, kRowsSide, kGridInset, kRowsSide, kGridInset + kDayHeaderHeight + kRowSpacing);
    // In the screen's margin beside the grid, which the rows fill.
    UiKit::Place(rows.scrollbar->object(), {1, 0}, {1, 1}, {0.5f, kGridInset},
                 {3.5f, -(kGridInset + kDayHeaderHeight + kRowSpacing)});
    auto& column = rows.content->AddComponent<Engine::VerticalLayoutGroup>();
    column.spacing = kRowSpacing;
    column.childAlignment = Engine::TextAnchor::UpperCenter;
    column.padding.bottom = kRowSpacing;
    return rows;
}

struct TopBarButtons {
    Engine::Button* rename;
    Engine::Button* colour;
    Engine::Button* icon;
    Engine::Button* goal;
};

// The top bar: back to the chart list, and the edit controls.
TopBarButtons BuildTopBar(Object& canvasRoot) {
    auto& bar = UiKit::MakeImage(canvasRoot, "TopBar", Theme::surfaceAlt);
    PlacedAs(bar.object(), &ChartViewFrame::topBar);
    auto& back = TopButton(bar.object(), "BackButton", Engine::Tr("< Charts"), &ChartViewFrame::back);
    W::OnClick(back, [] {
        if (auto* scenes = Scenes::SceneHandler::Instance.get()) scenes->LoadScene(kMainSceneIndex, 0);
        else if (auto* rt = Engine::Runtime::Current()) rt->LoadScene(kMainSceneIndex);
    });
    return {&TopButton(bar.object(), "RenameButton", Engine::Tr("Name"), nullptr, 0),
            &TopButton(bar.object(), "ColourButton", Engine::Tr("Colour"), nullptr, 1),
            &TopButton(bar.object(), "IconButton", Engine::Tr("Icon"), nullptr, 2),
            &TopButton(bar.object(), "GoalButton", Engine::Tr("Goal"), nullptr, 3)};
}

// The goal's progress under the title, while a goal is set: a line and a bar filling up.
struct GoalProgress {
    Engine::Text* text;
    Engine::Image* track;
    Engine::Image* fill;
};

// The header: child 1 is the title, whose child 0 is the chart's icon.
GoalProgress BuildHeader(Object& canvasRoot, ChartSceneManager& chart) {
    Object& header = canvasRoot.AddChild("Header");
    PlacedAs(header, &ChartViewFrame::header);
    auto& banner = UiKit::MakeTile(header, "Banner", Theme::surface, 0.3f);
    banner.object().rect.Fill();
    chart.headerBandImage = banner;
    chart.headerTint = kHeaderTint;
    auto& title = UiKit::MakeHeading(header, "Title", "", Theme::headingSize);
    // The title runs from the chart's icon to the header's end.
    UiKit::Stretch(title.object(), 46, 31, 2, 2);
    title.breakWords = false;
    UiKit::ShrinkToFit(title, Theme::bodySize);
    auto& chartIcon = UiKit::MakeImage(title.object(), "ChartIcon", Engine::Color::White());
    UiKit::PlaceAt(chartIcon.object(), {0, 0.5f}, {-42, -10}, {38, 38});
    chartIcon.object().rect.pivot = {0, 0.5f};
    chartIcon.preserveAspect = true;
    auto& progress = UiKit::MakeText(header, "GoalProgress", "", Theme::smallSize, Engine::TextAnchor::MiddleLeft);
    UiKit::Stretch(progress.object(), 40, 11, 2, 32);
    progress.bold = true;
    UiKit::ShrinkToFit(progress, Theme::minTextSize);
    // The bar a child reads by its picture: dark gold filling up towards the reward's star at
    // its end.
    auto& track = UiKit::MakeTile(progress.object(), "Track", Theme::surfaceAlt, 0.5f);
    UiKit::Place(track.object(), {0, 0}, {1, 0}, {0, -8}, {-20, -2});
    track.raycastTarget = false;
    auto& fill = UiKit::MakeTile(track.object(), "Fill", kStarRim, 0.5f);
    fill.object().rect.Fill();
    fill.type = Engine::Image::Type::Filled;
    fill.fillAmount = 0;
    fill.raycastTarget = false;
    auto& goalStar = UiKit::MakeImage(track.object(), "GoalStar", Engine::Color::White());
    goalStar.sprite = FilledStar();
    goalStar.preserveAspect = true;
    goalStar.raycastTarget = false;
    UiKit::PlaceAt(goalStar.object(), {1, 0.5f}, {19, 0}, {18, 18});
    progress.object().SetActive(false);
    return {&progress, &track, &fill};
}

// Today's column, behind its day letter and its cells, from the headers to the bottom.
void TodayBand(Object& gridArea, int today) {
    auto& band = UiKit::MakeTile(gridArea, "TodayColumn", kTodayColumn, 0.4f);
    // The rows are centred in the grid area, as the headers are.
    UiKit::Arrange(
        band.object(), [today, firstDay = Engine::WeekStart::FirstDay()](Object& o, const Engine::LayoutRoom& room) {
            const GridGeometry g = GridOf(room.parent.x);
            const float left = RowsLeft(room.parent.x, g) + DayLeft(g, today, firstDay) - (g.pitch - g.cell) / 2;
            UiKit::Place(o, {0, 0}, {0, 1}, {left, kGridInset}, {left + g.pitch, -kGridInset / 2});
        });
    band.raycastTarget = false;
}

// The rows' task pictures come from the whole catalogue, the default tasks' icons included.
Icons::IconManager& TaskIcons(Object& canvasRoot) {
    Object& taskIcons = canvasRoot.AddChild("TaskIcons");
    auto& manager = taskIcons.AddComponent<Icons::IconManager>();
    Object& list = taskIcons.AddChild("IconList");
    manager.IconList = Icons::IconListBuilder::Build(list, Icons::IconCatalogue::All());
    taskIcons.SetActive(false);
    return manager;
}

// A chart with no task yet says where tasks come from, and points at the Tasks button under the
// grid's left corner. It covers the rows' place, today's column there included.
Object& EmptyChartNote(Object& gridArea) {
    auto& back = UiKit::MakeTile(gridArea, "EmptyChart", Theme::surface, 0.05f);
    back.raycastTarget = false;
    Object& note = back.object();
    UiKit::Stretch(note, kRowsSide, kGridInset / 2, kRowsSide, kGridInset + kDayHeaderHeight + kRowSpacing);
    auto& title = UiKit::MakeHeading(note, "Title", Engine::Tr("No tasks yet"), Theme::headingSize);
    UiKit::Place(title.object(), {0, 1}, {1, 1}, {12, -72}, {-12, -36});
    auto& text = UiKit::MakeText(note, "Text", Engine::Tr("Tap Tasks below to add the first task to this chart."),
                                 Theme::bodySize, Engine::TextAnchor::UpperCenter);
    UiKit::Place(text.object(), {0, 1}, {1, 1}, {16, -150}, {-16, -80});
    auto& arrow = UiKit::MakeText(note, "Arrow", "\xF0\x9F\x91\x87", 33);  // a hand pointing down
    arrow.font = Theme::emojiFont;
    UiKit::PlaceAt(arrow.object(), {0, 0}, {12, -3}, {42, 42});
    for (Engine::Text* t : {&title, &text, &arrow}) t->raycastTarget = false;
    note.SetActive(false);
    return note;
}

// The grid: the day headers stay above the rows, which scroll (a chart may hold every task of
// the catalogue). The rows' parent keeps a fixed empty child 0.
void BuildGrid(Object& canvasRoot, ChartSceneManager& chart, Tasks::TaskList* taskList, ChartViewParts& parts) {
    auto& gridArea = UiKit::MakeTile(canvasRoot, "GridArea", Theme::surface, 0.05f);
    PlacedAs(gridArea.object(), &ChartViewFrame::grid);
    chart.chartGridBGImage = gridArea;
    // The chart's colour at full strength would drown the star cells; the grid keeps its own.
    chart.gridBGMatchColour = false;
    const int today = TodayColumn();
    TodayBand(gridArea.object(), today);
    DayHeaders(gridArea.object(), today);
    W::ScrollView rows = GridRows(gridArea.object());
    Object& content = *rows.content;
    content.tag = "StarChartGrid";
    content.AddChild("RowsTop").rect.sizeDelta = {0, 0};
    auto& grid = content.AddComponent<Tasks::PopulateStarChartGrid>();
    grid.taskList = taskList;
    grid.gridContentGO = content;
    grid.taskRowGO = TaskRowTemplate;
    grid.chartCanvasGO = canvasRoot;
    grid.iconManager = TaskIcons(canvasRoot);
    chart.popChartGrid = grid;
    grid.emptyChartGO = EmptyChartNote(gridArea.object());
    parts.grid = &grid;
    parts.gridContent = &content;
    parts.gridScroll = rows.scroll;
}

// The burst when the goal is reached, above the grid.
Engine::ParticleSystem& GoalBurst(Object& canvasRoot) {
    Object& burstObject = canvasRoot.AddChild("GoalBurst");
    UiKit::PlaceAt(burstObject, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& burst = burstObject.AddComponent<Engine::ParticleSystem>();
    burst.main.playOnAwake = false;
    burst.main.loop = false;
    burst.main.duration = 1;
    burst.main.startLifetime = 1.5f;
    burst.main.startSpeed = 300;
    burst.main.startSpeedRandom = 200;
    burst.main.startSize = 18;
    burst.main.gravity = 250;
    burst.main.fadeOverLifetime = true;
    burst.main.startColor = Theme::star;
    burst.emission.rateOverTime = 0;
    burst.emission.bursts.push_back({0, 80, 1, 0.01f});
    return burst;
}

struct GoalDisplayParts {
    Goal::DisplayGoalReward* display;
    Engine::Button* setGoal;
};

// The goal display beside the Tasks button, never under it: "Set a Goal" until a goal is set, then the goal, then its
// reward.
GoalDisplayParts BuildGoalDisplay(Object& canvasRoot, const GoalProgress& progress) {
    Object& goalArea = canvasRoot.AddChild("GoalDisplay");
    PlacedAs(goalArea, &ChartViewFrame::goal);
    auto& setGoal = UiKit::MakeButton(goalArea, "SetGoalButton", Engine::Tr("Set a Goal"), Theme::secondary);
    setGoal.object().rect.Fill();
    auto& goalText = UiKit::MakeHeading(goalArea, "GoalText", "", Theme::headingSize);
    goalText.object().rect.Fill();
    UiKit::ShrinkToFit(goalText, Theme::minTextSize);
    goalText.object().SetActive(false);
    auto& rewardText = UiKit::MakeHeading(goalArea, "RewardText", "", Theme::headingSize);
    rewardText.object().rect.Fill();
    UiKit::ShrinkToFit(rewardText, Theme::minTextSize);
    rewardText.color = Theme::primaryDark;
    auto& pulser = rewardText.object().AddComponent<Animation::ElementPulser>();
    pulser.isTriggered = true;
    rewardText.object().SetActive(false);

    Engine::ParticleSystem& burst = GoalBurst(canvasRoot);
    auto& goalDisplay = goalArea.AddComponent<Goal::DisplayGoalReward>();
    goalDisplay.setGoalBtn = setGoal.object();
    goalDisplay.goalText = goalText;
    goalDisplay.rewardText = rewardText;
    goalDisplay.goalReachedClip = Audio::AppClips::Get(Audio::AppClips::GoalReached);
    goalDisplay.fallingStarClip = Audio::AppClips::Get(Audio::AppClips::FallingStar);
    goalDisplay.goalReachedParticleSystem = burst;
    goalDisplay.progressText = *progress.text;
    goalDisplay.progressFill = *progress.fill;
    goalDisplay.progressBarGO = progress.track->object();
    return {&goalDisplay, &setGoal};
}

// The rename pop-up.
Object& BuildRenamePopup(Object& canvasRoot, ChartSceneManager& chart, Engine::Button& opener) {
    Object& card = W::MakePopup(canvasRoot, "RenamePanel", Engine::Tr("Rename Chart"), {345, 225});
    auto& nameInput = W::MakeInputField(card, "NameInput", Engine::Tr("New name"), kChartNameLimit);
    W::ShowLength(nameInput);
    UiKit::PlaceAt(nameInput.object(), {0.5f, 1}, {0, -82}, {300, 48});
    chart.nameChangeInput = nameInput;
    Object& popup = W::PopupRoot(card);
    auto& confirm = PopupButtons(card, Engine::Tr("Rename"), popup);
    W::OnClick(confirm, [c = Engine::Ref<ChartSceneManager>(chart), p = Engine::Ref<Object>(popup)] {
        if (c) c->ChangeChartName();
        if (p) p->SetActive(false);
    });
    Opens(opener, popup);
    return popup;
}

// A colour swatch with the ring that marks it picked (hidden): the swatch, a gap and the colour
// again inside the ring.
Engine::Button& Swatch(Object& swatches, std::size_t i, Object*& ringOut) {
    auto& swatch = UiKit::MakeButton(swatches, "Swatch" + std::to_string(i + 1), "", Rgb(kSwatches[i]));
    UiKit::Name(swatch.object(), Engine::Tr(kSwatchNames[i]));
    auto& ring = UiKit::MakeTile(swatch.object(), "Ring", Theme::ink, 0.5f);
    UiKit::Stretch(ring.object(), -4, -4, -4, -4);
    ring.raycastTarget = false;
    auto& gap = UiKit::MakeTile(ring.object(), "Gap", Theme::surface, 0.5f);
    UiKit::Stretch(gap.object(), 2, 2, 2, 2);
    gap.raycastTarget = false;
    auto& inner = UiKit::MakeTile(gap.object(), "Colour", Rgb(kSwatches[i]), 0.5f);
    UiKit::Stretch(inner.object(), 2, 2, 2, 2);
    inner.raycastTarget = false;
    ring.object().SetActive(false);
    ringOut = &ring.object();
    return swatch;
}

// The colour pop-up: swatches, a preview of the pick, confirm.
Object& BuildColourPopup(Object& canvasRoot, ChartSceneManager& chart, Engine::Button& opener) {
    Object& card = W::MakePopup(canvasRoot, "ColourPanel", Engine::Tr("Chart Colour"), {345, 330});
    Object& swatches = card.AddChild("Swatches");
    UiKit::Stretch(swatches, 16, 82, 16, 68);
    auto& swatchGrid = swatches.AddComponent<Engine::GridLayoutGroup>();
    swatchGrid.cellSize = {51, 51};
    swatchGrid.spacing = {6, 6};
    swatchGrid.constraint = Engine::GridLayoutGroup::Constraint::FixedColumnCount;
    swatchGrid.constraintCount = 5;
    UiKit::ColumnsToFit(swatches, 5);
    auto& preview = UiKit::MakeTile(card, "ColourPreview", Engine::Color::White(), 0.5f);
    UiKit::PlaceAt(preview.object(), {0.5f, 0}, {0, 82}, {0, 0});
    preview.object().SetActive(false);
    // The swatch picked (or the chart's colour when the panel opens) is ringed.
    auto rings = std::make_shared<std::vector<Engine::Ref<Object>>>();
    auto ringOnly = [rings](std::size_t chosen) {
        for (std::size_t j = 0; j < rings->size(); ++j)
            if (auto* ring = (*rings)[j].get()) ring->SetActive(j == chosen);
    };
    for (std::size_t i = 0; i < kSwatches.size(); ++i) {
        Object* ring = nullptr;
        auto& swatch = Swatch(swatches, i, ring);
        rings->emplace_back(*ring);
        auto& picker = swatch.object().AddComponent<Colour::ColorPickButton>();
        picker.button = swatch.object().GetComponent<Engine::Image>();
        W::OnClick(swatch, [p = Engine::Ref<Colour::ColorPickButton>(picker), ringOnly, i] {
            if (p && p->button) p->GetSwatchColour(*p->button);
            ringOnly(i);
        });
        picker.ColourPickerEvent.Subscribe(
            [c = Engine::Ref<ChartSceneManager>(chart)](Engine::Color picked) {
                if (c) c->GetBGColour(picked);
            },
            &chart);
    }
    Object& popup = W::PopupRoot(card);
    auto& confirm = PopupButtons(card, Engine::Tr("Use Colour"), popup);
    W::OnClick(confirm, [c = Engine::Ref<ChartSceneManager>(chart), p = Engine::Ref<Object>(popup)] {
        if (!c) return;
        // A refused confirmation leaves the swatches open to pick from.
        const bool accepted = c->hasChangedColour || (!c->colourId.empty() && c->colourId != "#FFFFFF");
        c->ChangeChartColour();
        if (accepted && p) p->SetActive(false);
    });
    W::OnClick(opener, [p = Engine::Ref<Object>(popup), c = Engine::Ref<ChartSceneManager>(chart), ringOnly] {
        if (!p) return;
        p->SetActive(true);
        std::size_t chosen = kSwatches.size();
        if (c)
            for (std::size_t j = 0; j < kSwatches.size(); ++j)
                if (c->colourConverter.GetHexFromColour(Rgb(kSwatches[j])) == c->colourId) chosen = j;
        ringOnly(chosen);
    });
    return popup;
}

// The icon pop-up: picking an icon marks it; Confirm in the small icon bar writes it.
Object& BuildIconPopup(Object& canvasRoot, ChartSceneManager& chart, Engine::Button& opener) {
    const auto choices = Icons::IconListBuilder::From(Icons::IconCatalogue::firstChoiceId);
    Icons::IconManager& icons = W::MakeIconPanel(canvasRoot, "ChartIconPanel", Engine::Tr("Chart Icon"), choices);
    chart.chartIconManager = icons;
    chart.chartIconSelectPanelGO = icons.object();
    Object& card = W::MakePopup(canvasRoot, "IconConfirmPanel", Engine::Tr("Use this icon?"), {315, 225});
    // The icon asked about, large, between the question and the buttons.
    auto& asked = UiKit::MakeTile(card, "IconPreview", Theme::surfaceAlt);
    UiKit::PlaceAt(asked.object(), {0.5f, 1}, {0, -62}, {72, 72});
    asked.raycastTarget = false;
    auto& askedPicture = UiKit::MakeImage(asked.object(), "Icon", Engine::Color::White());
    UiKit::Stretch(askedPicture.object(), 8, 8, 8, 8);
    askedPicture.preserveAspect = true;
    askedPicture.raycastTarget = false;
    icons.SelectedIconIdEvent.Subscribe(
        [m = Engine::Ref<Icons::IconManager>(icons), img = Engine::Ref<Engine::Image>(askedPicture)](int id) {
            if (m && img) m->AssignIconSprite(id, *img);
        },
        &askedPicture);
    Object& popup = W::PopupRoot(card);
    auto& confirm = PopupButtons(card, Engine::Tr("Use Icon"), popup);
    W::OnClick(confirm, [c = Engine::Ref<ChartSceneManager>(chart), p = Engine::Ref<Object>(popup)] {
        if (c) c->ChangeChartIcon();
        if (p) p->SetActive(false);
    });
    // Close means no: the pick is dropped, so no later save can write it.
    W::OnClick(*card.FindChild("CloseButton")->GetComponent<Engine::Button>(),
               [c = Engine::Ref<ChartSceneManager>(chart)] {
                   if (c) c->CancelChartIcon();
               });
    icons.toShow.emplace_back(popup);
    Opens(opener, icons.object());
    return icons.object();
}

// The goal pop-up, opened from the top bar's Goal button and from "Set a Goal".
Goal::GoalSetting& BuildGoalPopup(Object& canvasRoot, Engine::Button& opener, Engine::Button& setGoal) {
    Object& card = W::MakePopup(canvasRoot, "GoalPanel", "", {345, 375});
    Object& panel = W::PopupRoot(card);
    panel.AddComponent<Engine::CanvasGroup>();
    panel.AddComponent<PanelOpenCloseAnim>().fadeTime = 0.4f;
    auto& header = *card.FindChild("Title")->GetComponent<Engine::Text>();
    header.fontSize = Theme::bodySize;
    header.object().rect.sizeDelta.y = 68;
    // Each line across the card, inside its edges on any width: a small phone's card is narrower.
    auto line = [](Object& o, float top, float height) {
        constexpr float inset = 20;
        UiKit::Place(o, {0, 1}, {1, 1}, {inset, -top - height}, {-inset, -top});
    };
    // What the chart holds now, above the goal: the field is the goal, not a count.
    auto& onChart = UiKit::MakeText(card, "StarsOnChart", "", Theme::smallSize, Engine::TextAnchor::MiddleCenter,
                                    Theme::inkSoft);
    line(onChart.object(), 84, 24);
    UiKit::ShrinkToFit(onChart, Theme::minTextSize);
    auto& amountLabel = UiKit::MakeText(card, "GoalAmountLabel", Engine::Tr("Goal: stars this week"), Theme::bodySize);
    line(amountLabel.object(), 116, 26);
    UiKit::ShrinkToFit(amountLabel, Theme::minTextSize);
    auto& amountInput = W::MakeInputField(card, "GoalAmountInput", Engine::Tr("e.g. 10"), kGoalLimit);
    line(amountInput.object(), 150, 45);
    auto& rewardLabel = UiKit::MakeText(card, "RewardLabel", Engine::Tr("Reward"), Theme::bodySize);
    line(rewardLabel.object(), 206, 26);
    UiKit::ShrinkToFit(rewardLabel, Theme::minTextSize);
    auto& rewardInput = W::MakeInputField(card, "RewardInput", Engine::Tr("e.g. Trip to the park"), kRewardLimit);
    W::ShowLength(rewardInput);
    line(rewardInput.object(), 240, 45);
    auto& goalSetting = panel.AddComponent<Goal::GoalSetting>();
    goalSetting.headerText = header;
    goalSetting.starsOnChartText = onChart;
    goalSetting.goalAmountInput = amountInput;
    goalSetting.rewardInput = rewardInput;
    auto& confirm = PopupButtons(card, Engine::Tr("Save Goal"), panel);
    W::OnClick(confirm, [g = Engine::Ref<Goal::GoalSetting>(goalSetting)] {
        if (g) g->ConfirmGoal();
    });
    Opens(opener, panel);
    Opens(setGoal, panel);
    return goalSetting;
}

// The goal-reached window: the chart's picture growing in, the words, the reward in large type,
// and stars and confetti falling over the whole screen behind the card.
Object& BuildGoalReachedModal(Object& canvasRoot, ChartSceneManager& chart, Goal::DisplayGoalReward& goalDisplay) {
    Object& card = W::MakePopup(canvasRoot, "GoalReachedModal", Engine::Tr("Well done!"), {345, 440});
    Object& reached = W::PopupRoot(card);
    // Behind the card, over the screen's scrim.
    Object& confetti = reached.AddChild("Confetti");
    confetti.rect.Fill();
    confetti.SetSiblingIndex(card.siblingIndex());
    UiKit::Decorative(confetti);
    auto& celebration = confetti.AddComponent<Goal::Celebration>();
    constexpr std::array<std::uint32_t, 5> kConfetti{0xFF7A59, 0x4D96FF, 0x6BCB77, 0xF15BB5, 0x9B5DE5};
    constexpr int kPieces = 36;
    for (int i = 0; i < kPieces; ++i) {
        // Every third piece a star, the others paper in the swatches' colours.
        const bool star = i % 3 == 0;
        auto& piece = star ? UiKit::MakeImage(confetti, "Star" + std::to_string(i), Theme::star)
                           : UiKit::MakeTile(confetti, "Paper" + std::to_string(i),
                                             Rgb(kConfetti[static_cast<std::size_t>(i) % kConfetti.size()]), 0.2f);
        if (star) {
            piece.sprite = FilledStar();
            piece.preserveAspect = true;
        }
        piece.raycastTarget = false;
        const float side = star ? 30.0f + static_cast<float>(i % 4) * 6 : 12.0f;
        UiKit::PlaceAt(piece.object(), {0.5f, 0.5f}, {0, 0}, {side, star ? side : 20.0f});
        piece.object().SetActive(false);
        celebration.pieces.emplace_back(piece.object());
    }
    // The chart's picture on a gold disc, growing into its place.
    auto& disc = UiKit::MakeTile(card, "IconDisc", Theme::star, 0.5f);
    UiKit::PlaceAt(disc.object(), {0.5f, 1}, {0, -54}, {112, 112});
    disc.raycastTarget = false;
    auto& icon = UiKit::MakeImage(disc.object(), "ChartIcon", Engine::Color::White());
    UiKit::Stretch(icon.object(), 14, 14, 14, 14);
    icon.preserveAspect = true;
    icon.raycastTarget = false;
    auto& growth = disc.object().AddComponent<Animations::ScaleObjectUpAnim>();
    growth.scaleDuration = Goal::Celebration::kIconGrowTime;
    growth.beginOnEnable = false;
    celebration.iconGrowth = growth;
    // The words under the picture, then the reward, large, above the button.
    auto& text = UiKit::MakeText(card, "Text", "", Theme::bodySize, Engine::TextAnchor::UpperCenter);
    UiKit::Place(text.object(), {0, 1}, {1, 1}, {18, -250}, {-18, -176});
    UiKit::ShrinkToFit(text, Theme::minTextSize);
    auto& reward = UiKit::MakeHeading(card, "Reward", "", Theme::titleSize);
    UiKit::Place(reward.object(), {0, 0}, {1, 0}, {18, 84}, {-18, 186});
    reward.color = Theme::primaryDark;
    UiKit::ShrinkToFit(reward, Theme::headingSize);
    auto& close = UiKit::MakeButton(card, "CloseButton", Engine::Tr("Yay!"));
    UiKit::PlaceAt(close.object(), {0.5f, 0}, {0, 22}, {150, 48});
    W::SetPopupKeys(card, &close, &close);
    W::OnClick(close, [p = Engine::Ref<Object>(reached)] {
        if (p) p->SetActive(false);
    });
    goalDisplay.goalReachedModal = reached;
    goalDisplay.goalReachedModalText = text;
    goalDisplay.goalReachedRewardText = reward;
    chart.goalReachedIconImage = icon;
    return reached;
}

}  // namespace

ChartViewFrame ChartViewFrame::For(Engine::Vector2 s) {
    using Engine::Rect;
    ChartViewFrame f;
    const float m = s.x < 360 ? Theme::gap : Theme::margin;
    const float g = Theme::gap;
    const float line = Theme::buttonHeight;
    const float headerHeight = 64;
    f.screen = {0, 0, s.x, s.y};
    // The back button beside the navigation tab, level with it; on a small phone no wider than
    // its label needs, leaving the chart's title room for a child's name.
    const float tabRight = Theme::besideNavTab;
    const float top = s.y - Theme::navTabTop - (Theme::firstLineHeight - line) / 2;
    f.back = {tabRight, top - line, s.x < 360 ? 84.0f : 104.0f, line};
    if (s.x > s.y) {
        // On its side: a column of controls on the left, the grid beside it at full height.
        // The grid takes the most of the width: its rows want their names on two lines at full size.
        const float column = std::clamp(s.x * 0.33f, 280.0f, 380.0f);
        const float width = column - m;
        f.topBar = {0, 0, column + g / 2, s.y};
        f.header = {tabRight, f.back.y - g - headerHeight, column - tabRight, headerHeight};
        const float half = (width - g) / 2;
        const float editsTop = std::min(f.header.y, s.y - Theme::navTabTop - Theme::navTabHeight) - g;
        for (int i = 0; i < 4; ++i) {
            const int row = i / 2, column = i % 2;
            f.edits[static_cast<std::size_t>(i)] = {
                m + static_cast<float>(column) * (half + g),
                editsTop - static_cast<float>(row + 1) * line - static_cast<float>(row) * g, half, line};
        }
        f.tasks = {m, m, 96, line};
        f.goal = {m + 96 + g, m, width - 96 - g, line};
        f.actions = {0, m + line + g, column - kLockWidth - g, line};
        f.lock = {column - kLockWidth, f.actions.y, kLockWidth, line};
        f.grid = {column + g, m, s.x - column - g - m, s.y - 2 * m};
        return f;
    }
    // Upright: the bar across the top, its edit buttons on a second line.
    f.header = {f.back.x + f.back.width + g, top - headerHeight + (headerHeight - line) / 2, 0, headerHeight};
    f.header.width = s.x - m - f.header.x;
    const float editsY = std::min(f.back.y, f.header.y) - g - line;
    const float quarter = (s.x - tabRight - m - 3 * g) / 4;
    for (int i = 0; i < 4; ++i)
        f.edits[static_cast<std::size_t>(i)] = {tabRight + static_cast<float>(i) * (quarter + g), editsY, quarter,
                                                line};
    f.topBar = {0, std::min(editsY, s.y - Theme::navTabTop - Theme::navTabHeight) - g, s.x, 0};
    f.topBar.height = s.y - f.topBar.y;
    f.tasks = {m, m, 96, line};
    f.goal = {m + 96 + g, m, s.x - 2 * m - 96 - g, line};
    f.actions = {0, m + line + g, s.x - kLockWidth - g, line};
    f.lock = {s.x - m - kLockWidth, f.actions.y, kLockWidth, line};
    const float gridTop = f.topBar.y - g;
    const float gridBottom = f.actions.y + line + g;
    f.grid = {m, gridBottom, s.x - 2 * m, std::max(0.0f, gridTop - gridBottom)};
    return f;
}

GridGeometry GridGeometry::For(float width) {
    GridGeometry g;
    constexpr float spacing = 4;
    if (width >= kMinWideTile + 7 * (Theme::minTarget + spacing)) {
        g.cell = std::clamp((width - kNameTile) / 7 - spacing, Theme::minTarget, kWideCell);
        g.pitch = g.cell + spacing;
        g.tileWidth = std::min(kMaxWideTile, width - 7 * g.pitch);
        g.tileHeight = kWideRowHeight - spacing;
        g.cellsLeft = g.tileWidth + spacing;
        g.cellsTop = (kWideRowHeight - g.cell) / 2;
        g.rowHeight = kWideRowHeight;
        g.rowWidth = g.tileWidth + 7 * g.pitch;
        return g;
    }
    g.stacked = true;
    g.pitch = std::max(Theme::minTarget, width / 7);
    g.cell = std::min(g.pitch, kStackedCellMax);
    g.tileWidth = 7 * g.pitch;
    g.tileHeight = kStackedTileHeight;
    g.cellsLeft = (g.pitch - g.cell) / 2;
    g.cellsTop = kStackedTileHeight + 2;
    g.rowHeight = g.cellsTop + g.cell;
    g.rowWidth = 7 * g.pitch;
    return g;
}

Object& BuildReadOnlyGrid(Object& parent) {
    auto& gridArea = UiKit::MakeTile(parent, "GridArea", Theme::surface, 0.05f);
    DayHeaders(gridArea.object(), 0);
    return *GridRows(gridArea.object()).content;
}

ChartViewParts BuildChartView(Object& canvasRoot, Tasks::TaskList* taskList) {
    ChartViewParts parts;
    parts.canvas = &canvasRoot;
    canvasRoot.tag = "StarChartCanvas";
    // The back key returns from the chart to the list, as its back button does.
    canvasRoot.AddComponent<Utility::CloseOnBack>();
    // The chart view listens for chart taps while its canvas is hidden, so it lives on a root
    // of its own that stays active.
    auto& chart = canvasRoot.scene().CreateObject("ChartViewController").AddComponent<ChartSceneManager>();
    chart.starChartCanvasGO = canvasRoot;
    parts.chartSceneManager = &chart;

    // The children of the canvas in their fixed order.
    const TopBarButtons top = BuildTopBar(canvasRoot);
    const GoalProgress progress = BuildHeader(canvasRoot, chart);
    BuildGrid(canvasRoot, chart, taskList, parts);
    const GoalDisplayParts goal = BuildGoalDisplay(canvasRoot, progress);
    parts.goalDisplay = goal.display;
    parts.renamePanel = &BuildRenamePopup(canvasRoot, chart, *top.rename);
    parts.colourPanel = &BuildColourPopup(canvasRoot, chart, *top.colour);
    parts.iconPanel = &BuildIconPopup(canvasRoot, chart, *top.icon);
    parts.goalSetting = &BuildGoalPopup(canvasRoot, *top.goal, *goal.setGoal);
    parts.goalPanel = &parts.goalSetting->object();
    parts.goalReachedModal = &BuildGoalReachedModal(canvasRoot, chart, *goal.display);

    canvasRoot.SetActive(false);
    return parts;
}

}  // namespace Larkspur::Scenes
