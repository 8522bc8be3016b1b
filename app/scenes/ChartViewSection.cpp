#include "app/scenes/ChartViewSection.h"

#include <array>
#include <memory>
#include <vector>

#include "app/chart/ChartSceneManager.h"
#include "app/chart/DisplayGoalReward.h"
#include "app/chart/FallingStar.h"
#include "app/chart/GoalSetting.h"
#include "app/chart/PopulateStarChartGrid.h"
#include "app/chart/Star.h"
#include "app/chart/TaskRow.h"
#include "app/feedback/AppClips.h"
#include "app/feedback/HoldButton.h"
#include "app/presentation/ColorPickButton.h"
#include "app/presentation/IconCatalogue.h"
#include "app/presentation/IconListBuilder.h"
#include "app/scenes/SectionWidgets.h"
#include "app/scenes/Theme.h"
#include "app/scenes/UiKit.h"
#include "app/shell/SceneHandler.h"
#include "app/tasks/TaskHandler.h"
#include "app/tasks/TaskList.h"
#include "app/widgets/ElementPulser.h"
#include "app/widgets/PanelOpenCloseAnim.h"
#include "app/widgets/ParticleRainbow.h"
#include "engine/core/Runtime.h"
#include "engine/device/LocalDateTime.h"
#include "engine/media/ParticleSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace Larkspur::Scenes {

using Engine::Object;
namespace W = SectionWidgets;

namespace {

constexpr float kTaskTileWidth = 150;
constexpr float kTaskNameSize = 15;
constexpr float kCellSize = 44;
constexpr float kCellSpacing = 6;
constexpr float kRowHeight = 56;
constexpr float kRowWidth = kTaskTileWidth + 7 * (kCellSize + kCellSpacing);
constexpr float kRowSpacing = 6;
constexpr float kDayHeaderHeight = 40;
constexpr float kGridInset = 10;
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

Engine::HorizontalLayoutGroup& RowLayout(Object& row) {
    auto& layout = row.AddComponent<Engine::HorizontalLayoutGroup>();
    layout.spacing = kCellSpacing;
    layout.childAlignment = Engine::TextAnchor::MiddleLeft;
    return layout;
}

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
    UiKit::PlaceAt(confirm.object(), {0.5f, 0}, {100, 30}, {180, 64});
    auto& close = UiKit::MakeButton(card, "CloseButton", Engine::Tr("Close"), Theme::surfaceAlt, Theme::ink);
    UiKit::PlaceAt(close.object(), {0.5f, 0}, {-100, 30}, {180, 64});
    W::OnClick(close, [p = Engine::Ref<Object>(popup)] {
        if (!p) return;
        if (auto* anim = p->GetComponent<PanelOpenCloseAnim>()) anim->PanelFadeOut();
        else p->SetActive(false);
    });
    return confirm;
}

Engine::Button& TopButton(Object& bar, const std::string& name, const std::string& label, float x, float width) {
    auto& b = UiKit::MakeButton(bar, name, label, Theme::surface, Theme::ink, Theme::smallSize);
    UiKit::PlaceAt(b.object(), {0, 0.5f}, {x, 0}, {width, 56});
    b.object().rect.pivot = {0, 0.5f};
    return b;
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
// How much of the chart's own colour tints the header band (the rest is white, so the title
// stays dark on light).
constexpr float kHeaderTint = 0.35f;

// The colour swatches offered for a chart.
constexpr std::array<std::uint32_t, 10> kSwatches{0xFF7A59, 0xFFC93C, 0x6BCB77, 0x2EC4B6, 0x4D96FF,
                                                  0x9B5DE5, 0xF15BB5, 0xE85D75, 0x8AC926, 0x8A7B75};

}  // namespace

void FallingStarTemplate(Object& root) {
    root.rect.sizeDelta = {0, 0};
    Object& star = root.AddChild("Star");
    star.rect.sizeDelta = {48, 48};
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
    root.rect.sizeDelta = {kRowWidth, kRowHeight};
    root.AddComponent<Tasks::TaskRow>();
    RowLayout(root);

    Object& taskTile = root.AddChild("TaskTile");
    taskTile.rect.sizeDelta = {kTaskTileWidth, kRowHeight - 4};
    auto& tile = UiKit::MakeTile(taskTile, "Tile", Theme::surfaceAlt);
    tile.object().rect.Fill();
    auto& icon = UiKit::MakeImage(tile.object(), "Icon", Engine::Color::White());
    UiKit::PlaceAt(icon.object(), {0, 0.5f}, {6, 0}, {40, 40});
    icon.object().rect.pivot = {0, 0.5f};
    icon.raycastTarget = false;
    // Task names run to three short lines beside the icon ("Put devices away when told").
    auto& name = UiKit::MakeText(tile.object(), "Name", "", kTaskNameSize, Engine::TextAnchor::MiddleLeft, Theme::ink);
    UiKit::Stretch(name.object(), 48, 2, 22, 2);
    UiKit::ShrinkToFit(name, 11);
    auto& task = taskTile.AddComponent<Tasks::TaskHandler>();
    task.bgImage = tile;
    task.icon = icon;
    task.taskNameText = name;
    // Taking the task off the chart loses its stars: a long press, never a stray tap. The press
    // area is a thumb's size around the small round mark; the mark fills while it is held.
    auto& remove = UiKit::MakeImage(tile.object(), "RemoveButton", Engine::Color::Clear());
    UiKit::PlaceAt(remove.object(), {1, 0.5f}, {kCellSpacing, 0}, {44, 44});
    remove.object().rect.pivot = {1, 0.5f};
    auto& disc = UiKit::MakeTile(remove.object(), "Disc", Theme::surface, 0.5f);
    UiKit::PlaceAt(disc.object(), {0.5f, 0.5f}, {3, 0}, {24, 24});
    disc.raycastTarget = false;
    auto& removeFill = UiKit::MakeTile(disc.object(), "HoldFill", Theme::danger, 0.5f);
    removeFill.object().rect.Fill();
    removeFill.raycastTarget = false;
    removeFill.object().SetActive(false);
    auto& cross = UiKit::MakeText(disc.object(), "Label", "\xE2\x9C\x95", Theme::smallSize,
                                  Engine::TextAnchor::MiddleCenter, Theme::ink);  // multiplication x
    // Centred on the mark; the glyph's line is taller than the mark itself.
    UiKit::PlaceAt(cross.object(), {0.5f, 0.5f}, {0, 0}, {32, 32});
    cross.raycastTarget = false;
    UiKit::ShrinkToFit(cross, 10);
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
    for (int day = 1; day <= 7; ++day) {
        Object& cell = root.AddChild("Star" + std::to_string(day));
        cell.rect.sizeDelta = {kCellSize, kCellSize};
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
    root.rect.sizeDelta = {kRowWidth, kRowHeight};
    RowLayout(root);
    Object& taskTile = root.AddChild("TaskTile");
    taskTile.rect.sizeDelta = {kTaskTileWidth, kRowHeight - 4};
    auto& tile = UiKit::MakeTile(taskTile, "Tile", Theme::surfaceAlt);
    tile.object().rect.Fill();
    tile.raycastTarget = false;
    auto& icon = UiKit::MakeImage(tile.object(), "Icon", Engine::Color::White());
    UiKit::PlaceAt(icon.object(), {0, 0.5f}, {6, 0}, {40, 40});
    icon.object().rect.pivot = {0, 0.5f};
    icon.raycastTarget = false;
    icon.preserveAspect = true;
    auto& name = UiKit::MakeText(tile.object(), "Name", "", kTaskNameSize, Engine::TextAnchor::MiddleLeft, Theme::ink);
    UiKit::Stretch(name.object(), 48, 2, 4, 2);
    name.raycastTarget = false;
    for (int day = 1; day <= 7; ++day) {
        Object& cell = root.AddChild("Star" + std::to_string(day));
        cell.rect.sizeDelta = {kCellSize, kCellSize};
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
    }
}

Object& BuildReadOnlyGrid(Object& parent) {
    auto& gridArea = UiKit::MakeTile(parent, "GridArea", Theme::surface, 0.05f);
    Object& days = gridArea.object().AddChild("DayHeaders");
    UiKit::PlaceAt(days, {0.5f, 1}, {0, -kGridInset}, {kRowWidth, kDayHeaderHeight});
    RowLayout(days);
    days.AddChild("Corner").rect.sizeDelta = {kTaskTileWidth, kDayHeaderHeight};
    for (int day = 0; day < 7; ++day) {
        auto& label = UiKit::MakeText(days, std::string("Day") + std::to_string(day + 1), DayLetter(day),
                                      Theme::bodySize);
        label.bold = true;
        label.object().rect.sizeDelta = {kCellSize, kDayHeaderHeight};
    }
    W::ScrollView rows = W::MakeVerticalScrollView(gridArea.object(), "GridView", "Grid", gridArea.object(),
                                                   "GridScrollbar");
    UiKit::Stretch(*rows.viewport, 4, kGridInset, 4, kGridInset + kDayHeaderHeight + kRowSpacing);
    UiKit::Place(rows.scrollbar->object(), {1, 0}, {1, 1}, {3, kGridInset},
                 {13, -(kGridInset + kDayHeaderHeight + kRowSpacing)});
    auto& column = rows.content->AddComponent<Engine::VerticalLayoutGroup>();
    column.spacing = kRowSpacing;
    column.childAlignment = Engine::TextAnchor::UpperCenter;
    column.padding.bottom = kRowSpacing;
    return *rows.content;
}

ChartViewParts BuildChartView(Object& canvasRoot, Tasks::TaskList* taskList) {
    ChartViewParts parts;
    parts.canvas = &canvasRoot;
    canvasRoot.tag = "StarChartCanvas";
    // The chart view listens for chart taps while its canvas is hidden, so it lives on a root
    // of its own that stays active.
    auto& chart = canvasRoot.scene().CreateObject("ChartViewController").AddComponent<ChartSceneManager>();
    chart.starChartCanvasGO = canvasRoot;
    parts.chartSceneManager = &chart;

    // [0] The top bar: back to the chart list, and the edit controls.
    auto& bar = UiKit::MakeImage(canvasRoot, "TopBar", Theme::surfaceAlt);
    UiKit::TopStrip(bar.object(), 80);
    auto& back = TopButton(bar.object(), "BackButton", Engine::Tr("< Charts"), 10, 120);
    W::OnClick(back, [] {
        if (auto* scenes = Scenes::SceneHandler::Instance.get()) scenes->LoadScene(kMainSceneIndex, 0);
        else if (auto* rt = Engine::Runtime::Current()) rt->LoadScene(kMainSceneIndex);
    });
    auto& rename = TopButton(bar.object(), "RenameButton", Engine::Tr("Name"), 140, 90);
    auto& colour = TopButton(bar.object(), "ColourButton", Engine::Tr("Colour"), 236, 96);
    auto& iconButton = TopButton(bar.object(), "IconButton", Engine::Tr("Icon"), 338, 80);
    auto& goalButton = TopButton(bar.object(), "GoalButton", Engine::Tr("Goal"), 424, 106);

    // [1] The header: child 1 is the title, whose child 0 is the chart's icon.
    Object& header = canvasRoot.AddChild("Header");
    UiKit::TopStrip(header, 100, 85);
    auto& banner = UiKit::MakeTile(header, "Banner", Theme::surface, 0.3f);
    UiKit::Stretch(banner.object(), 16, 0, 16, 0);
    chart.headerBandImage = banner;
    chart.headerTint = kHeaderTint;
    auto& title = UiKit::MakeHeading(header, "Title", "", Theme::headingSize);
    UiKit::Stretch(title.object(), 100, 40, 24, 0);
    UiKit::ShrinkToFit(title, 20);
    auto& chartIcon = UiKit::MakeImage(title.object(), "ChartIcon", Engine::Color::White());
    UiKit::PlaceAt(chartIcon.object(), {0, 0.5f}, {-76, 0}, {64, 64});
    chartIcon.object().rect.pivot = {0, 0.5f};
    chartIcon.preserveAspect = true;
    // The goal's progress under the title, while a goal is set: a line and a bar filling up.
    auto& progress = UiKit::MakeText(header, "GoalProgress", "", Theme::smallSize, Engine::TextAnchor::MiddleLeft);
    UiKit::Stretch(progress.object(), 100, 8, 24, 60);
    progress.bold = true;
    UiKit::ShrinkToFit(progress, 14);
    auto& progressTrack = UiKit::MakeTile(progress.object(), "Track", Theme::surfaceAlt, 0.5f);
    UiKit::Place(progressTrack.object(), {0, 0}, {1, 0}, {0, -6}, {0, 0});
    progressTrack.raycastTarget = false;
    auto& progressFill = UiKit::MakeTile(progressTrack.object(), "Fill", Theme::primaryDark, 0.5f);
    progressFill.object().rect.Fill();
    progressFill.type = Engine::Image::Type::Filled;
    progressFill.fillAmount = 0;
    progressFill.raycastTarget = false;
    progress.object().SetActive(false);

    // [2] The grid: the day headers stay above the rows, which scroll (a chart may hold every
    // task of the catalogue). The rows' parent keeps a fixed empty child 0.
    auto& gridArea = UiKit::MakeTile(canvasRoot, "GridArea", Theme::surface, 0.05f);
    UiKit::Stretch(gridArea.object(), 16, 206, 16, 200);  // above the past weeks and print buttons
    chart.chartGridBGImage = gridArea;
    // The chart's colour at full strength would drown the star cells; the grid keeps its own.
    chart.gridBGMatchColour = false;
    // Today's column, behind its day letter and its cells, from the headers to the bottom.
    const int today = TodayColumn();
    auto& todayBand = UiKit::MakeTile(gridArea.object(), "TodayColumn", kTodayColumn, 0.4f);
    {
        // The rows are centred in the grid area, as the headers are.
        const float left = -kRowWidth / 2 + kTaskTileWidth + kCellSpacing +
                           static_cast<float>(today - 1) * (kCellSize + kCellSpacing) - kCellSpacing / 2;
        UiKit::Place(todayBand.object(), {0.5f, 0}, {0.5f, 1}, {left, kGridInset},
                     {left + kCellSize + kCellSpacing, -kGridInset / 2});
        todayBand.raycastTarget = false;
    }
    Object& days = gridArea.object().AddChild("DayHeaders");
    UiKit::PlaceAt(days, {0.5f, 1}, {0, -kGridInset}, {kRowWidth, kDayHeaderHeight});
    RowLayout(days);
    days.AddChild("Corner").rect.sizeDelta = {kTaskTileWidth, kDayHeaderHeight};
    for (int day = 0; day < 7; ++day) {
        auto& label = UiKit::MakeText(days, std::string("Day") + std::to_string(day + 1), DayLetter(day),
                                      Theme::bodySize);
        label.bold = true;
        label.object().rect.sizeDelta = {kCellSize, kDayHeaderHeight};
        if (day + 1 == today) {
            // Today's letter on a gold disc.
            auto& disc = UiKit::MakeTile(label.object(), "Today", Theme::star, 0.5f);
            UiKit::PlaceAt(disc.object(), {0.5f, 0.5f}, {0, 0}, {kDayHeaderHeight, kDayHeaderHeight});
            disc.raycastTarget = false;
            auto& letter = UiKit::MakeText(disc.object(), "Letter", DayLetter(day), Theme::bodySize);
            letter.bold = true;
            // The letter's lines are taller than the disc: centred on it, they may stand out.
            UiKit::PlaceAt(letter.object(), {0.5f, 0.5f}, {0, 0}, {kCellSize, kCellSize});
            letter.raycastTarget = false;
        }
    }
    // The scrollbar runs in the screen's margin beside the grid, which the rows fill.
    W::ScrollView rows = W::MakeVerticalScrollView(gridArea.object(), "GridView", "Grid", gridArea.object(),
                                                   "GridScrollbar");
    UiKit::Stretch(*rows.viewport, 4, kGridInset, 4, kGridInset + kDayHeaderHeight + kRowSpacing);
    UiKit::Place(rows.scrollbar->object(), {1, 0}, {1, 1}, {3, kGridInset},
                 {13, -(kGridInset + kDayHeaderHeight + kRowSpacing)});
    Object& content = *rows.content;
    content.tag = "StarChartGrid";
    auto& column = content.AddComponent<Engine::VerticalLayoutGroup>();
    column.spacing = kRowSpacing;
    column.childAlignment = Engine::TextAnchor::UpperCenter;
    column.padding.bottom = kRowSpacing;
    content.AddChild("RowsTop").rect.sizeDelta = {kRowWidth, 0};
    auto& grid = content.AddComponent<Tasks::PopulateStarChartGrid>();
    grid.taskList = taskList;
    grid.gridContentGO = content;
    grid.taskRowGO = TaskRowTemplate;
    grid.chartCanvasGO = canvasRoot;
    // The rows' task pictures come from the whole catalogue, the default tasks' icons included.
    Object& taskIcons = canvasRoot.AddChild("TaskIcons");
    auto& taskIconManager = taskIcons.AddComponent<Icons::IconManager>();
    Object& taskIconList = taskIcons.AddChild("IconList");
    taskIconManager.IconList = Icons::IconListBuilder::Build(taskIconList, Icons::IconCatalogue::All());
    taskIcons.SetActive(false);
    grid.iconManager = taskIconManager;
    chart.popChartGrid = grid;
    // A chart with no task yet says where tasks come from, and points at the Tasks button
    // under the grid's left corner.
    // It covers the rows' place, today's column there included.
    auto& emptyChartBack = UiKit::MakeTile(gridArea.object(), "EmptyChart", Theme::surface, 0.05f);
    emptyChartBack.raycastTarget = false;
    Object& emptyChart = emptyChartBack.object();
    UiKit::Stretch(emptyChart, 4, kGridInset / 2, 4, kGridInset + kDayHeaderHeight + kRowSpacing);
    auto& emptyTitle = UiKit::MakeHeading(emptyChart, "Title", Engine::Tr("No tasks yet"), Theme::headingSize);
    UiKit::PlaceAt(emptyTitle.object(), {0.5f, 1}, {0, -90}, {420, 50});
    auto& emptyText = UiKit::MakeText(emptyChart, "Text",
                                      Engine::Tr("Tap Tasks below to add the first task to this chart."),
                                      Theme::bodySize, Engine::TextAnchor::UpperCenter);
    UiKit::PlaceAt(emptyText.object(), {0.5f, 1}, {0, -150}, {400, 100});
    auto& emptyArrow = UiKit::MakeText(emptyChart, "Arrow", "\xF0\x9F\x91\x87", 44);  // a hand pointing down
    emptyArrow.font = Theme::emojiFont;
    UiKit::PlaceAt(emptyArrow.object(), {0, 0}, {16, -4}, {56, 56});
    for (Engine::Text* t : {&emptyTitle, &emptyText, &emptyArrow}) t->raycastTarget = false;
    emptyChart.SetActive(false);
    grid.emptyChartGO = emptyChart;
    parts.grid = &grid;
    parts.gridContent = &content;
    parts.gridScroll = rows.scroll;

    // [3] The goal display.
    Object& goalArea = canvasRoot.AddChild("GoalDisplay");
    // Beside the Tasks button (bottom left, 20 to 116 across), never under it.
    UiKit::Place(goalArea, {0, 0}, {1, 0}, {128, 20}, {-16, 140});
    auto& setGoal = UiKit::MakeButton(goalArea, "SetGoalButton", Engine::Tr("Set a Goal"), Theme::secondary);
    UiKit::PlaceAt(setGoal.object(), {0.5f, 0.5f}, {0, 0}, {300, 72});
    auto& goalText = UiKit::MakeHeading(goalArea, "GoalText", "", Theme::headingSize);
    goalText.object().rect.Fill();
    UiKit::ShrinkToFit(goalText, 18);
    goalText.object().SetActive(false);
    auto& rewardText = UiKit::MakeHeading(goalArea, "RewardText", "", Theme::headingSize);
    rewardText.object().rect.Fill();
    UiKit::ShrinkToFit(rewardText, 18);
    rewardText.color = Theme::primaryDark;
    auto& pulser = rewardText.object().AddComponent<Animation::ElementPulser>();
    pulser.isTriggered = true;
    rewardText.object().SetActive(false);

    // The burst when the goal is reached, above the grid.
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

    auto& goalDisplay = goalArea.AddComponent<Goal::DisplayGoalReward>();
    goalDisplay.setGoalBtn = setGoal.object();
    goalDisplay.goalText = goalText;
    goalDisplay.rewardText = rewardText;
    goalDisplay.goalReachedClip = Audio::AppClips::Get(Audio::AppClips::GoalReached);
    goalDisplay.fallingStarClip = Audio::AppClips::Get(Audio::AppClips::FallingStar);
    goalDisplay.goalReachedParticleSystem = burst;
    goalDisplay.progressText = progress;
    goalDisplay.progressFill = progressFill;
    goalDisplay.progressBarGO = progressTrack.object();
    parts.goalDisplay = &goalDisplay;

    // The rename pop-up.
    Object& renameCard = W::MakePopup(canvasRoot, "RenamePanel", Engine::Tr("Rename Chart"), {460, 300});
    auto& nameInput = W::MakeInputField(renameCard, "NameInput", Engine::Tr("New name"), 14);
    UiKit::PlaceAt(nameInput.object(), {0.5f, 1}, {0, -110}, {400, 64});
    chart.nameChangeInput = nameInput;
    auto& renameConfirm = PopupButtons(renameCard, Engine::Tr("Rename"), W::PopupRoot(renameCard));
    W::OnClick(renameConfirm,
               [c = Engine::Ref<ChartSceneManager>(chart), p = Engine::Ref<Object>(W::PopupRoot(renameCard))] {
                   if (c) c->ChangeChartName();
                   if (p) p->SetActive(false);
               });
    Opens(rename, W::PopupRoot(renameCard));
    parts.renamePanel = &W::PopupRoot(renameCard);

    // The colour pop-up: swatches, a preview of the pick, confirm.
    Object& colourCard = W::MakePopup(canvasRoot, "ColourPanel", Engine::Tr("Chart Colour"), {460, 400});
    Object& swatches = colourCard.AddChild("Swatches");
    UiKit::Stretch(swatches, 30, 110, 30, 90);
    auto& swatchGrid = swatches.AddComponent<Engine::GridLayoutGroup>();
    swatchGrid.cellSize = {68, 68};
    swatchGrid.spacing = {12, 12};
    swatchGrid.constraint = Engine::GridLayoutGroup::Constraint::FixedColumnCount;
    swatchGrid.constraintCount = 5;
    auto& colourPreview = UiKit::MakeTile(colourCard, "ColourPreview", Engine::Color::White(), 0.5f);
    UiKit::PlaceAt(colourPreview.object(), {0.5f, 0}, {0, 110}, {0, 0});
    colourPreview.object().SetActive(false);
    // The swatch picked (or the chart's colour when the panel opens) is ringed.
    auto rings = std::make_shared<std::vector<Engine::Ref<Object>>>();
    auto ringOnly = [rings](std::size_t chosen) {
        for (std::size_t j = 0; j < rings->size(); ++j)
            if (auto* ring = (*rings)[j].get()) ring->SetActive(j == chosen);
    };
    for (std::size_t i = 0; i < kSwatches.size(); ++i) {
        auto& swatch = UiKit::MakeButton(swatches, "Swatch" + std::to_string(i + 1), "", Rgb(kSwatches[i]));
        auto& ring = UiKit::MakeTile(swatch.object(), "Ring", Theme::ink, 0.5f);
        UiKit::Stretch(ring.object(), -6, -6, -6, -6);
        ring.raycastTarget = false;
        auto& gap = UiKit::MakeTile(ring.object(), "Gap", Theme::surface, 0.5f);
        UiKit::Stretch(gap.object(), 3, 3, 3, 3);
        gap.raycastTarget = false;
        auto& inner = UiKit::MakeTile(gap.object(), "Colour", Rgb(kSwatches[i]), 0.5f);
        UiKit::Stretch(inner.object(), 3, 3, 3, 3);
        inner.raycastTarget = false;
        ring.object().SetActive(false);
        rings->emplace_back(ring.object());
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
    auto& colourConfirm = PopupButtons(colourCard, Engine::Tr("Use Colour"), W::PopupRoot(colourCard));
    W::OnClick(colourConfirm,
               [c = Engine::Ref<ChartSceneManager>(chart), p = Engine::Ref<Object>(W::PopupRoot(colourCard))] {
                   if (!c) return;
                   // A refused confirmation leaves the swatches open to pick from.
                   const bool accepted = c->hasChangedColour || (!c->colourId.empty() && c->colourId != "#FFFFFF");
                   c->ChangeChartColour();
                   if (accepted && p) p->SetActive(false);
               });
    W::OnClick(colour, [p = Engine::Ref<Object>(W::PopupRoot(colourCard)), c = Engine::Ref<ChartSceneManager>(chart),
                        ringOnly] {
        if (!p) return;
        p->SetActive(true);
        std::size_t chosen = kSwatches.size();
        if (c)
            for (std::size_t j = 0; j < kSwatches.size(); ++j)
                if (c->colourConverter.GetHexFromColour(Rgb(kSwatches[j])) == c->colourId) chosen = j;
        ringOnly(chosen);
    });
    parts.colourPanel = &W::PopupRoot(colourCard);

    // The icon pop-up: picking an icon marks it; Confirm in the small icon bar writes it.
    const auto choices = Icons::IconListBuilder::From(Icons::IconCatalogue::firstChoiceId);
    Icons::IconManager& icons = W::MakeIconPanel(canvasRoot, "ChartIconPanel", Engine::Tr("Chart Icon"), choices);
    chart.chartIconManager = icons;
    chart.chartIconSelectPanelGO = icons.object();
    Object& iconConfirmCard = W::MakePopup(canvasRoot, "IconConfirmPanel", Engine::Tr("Use this icon?"), {420, 300});
    // The icon asked about, large, between the question and the buttons.
    auto& iconAsked = UiKit::MakeTile(iconConfirmCard, "IconPreview", Theme::surfaceAlt);
    UiKit::PlaceAt(iconAsked.object(), {0.5f, 1}, {0, -82}, {96, 96});
    iconAsked.raycastTarget = false;
    auto& iconAskedPicture = UiKit::MakeImage(iconAsked.object(), "Icon", Engine::Color::White());
    UiKit::Stretch(iconAskedPicture.object(), 10, 10, 10, 10);
    iconAskedPicture.preserveAspect = true;
    iconAskedPicture.raycastTarget = false;
    icons.SelectedIconIdEvent.Subscribe(
        [m = Engine::Ref<Icons::IconManager>(icons), img = Engine::Ref<Engine::Image>(iconAskedPicture)](int id) {
            if (m && img) m->AssignIconSprite(id, *img);
        },
        &iconAskedPicture);
    auto& iconConfirm = PopupButtons(iconConfirmCard, Engine::Tr("Use Icon"), W::PopupRoot(iconConfirmCard));
    W::OnClick(iconConfirm,
               [c = Engine::Ref<ChartSceneManager>(chart), p = Engine::Ref<Object>(W::PopupRoot(iconConfirmCard))] {
                   if (c) c->ChangeChartIcon();
                   if (p) p->SetActive(false);
               });
    // Close means no: the pick is dropped, so no later save can write it.
    W::OnClick(*iconConfirmCard.FindChild("CloseButton")->GetComponent<Engine::Button>(),
               [c = Engine::Ref<ChartSceneManager>(chart)] {
                   if (c) c->CancelChartIcon();
               });
    icons.toShow.emplace_back(W::PopupRoot(iconConfirmCard));
    Opens(iconButton, icons.object());
    parts.iconPanel = &icons.object();

    // The goal pop-up.
    Object& goalCard = W::MakePopup(canvasRoot, "GoalPanel", "", {460, 460});
    Object& goalPanel = W::PopupRoot(goalCard);
    goalPanel.AddComponent<Engine::CanvasGroup>();
    goalPanel.AddComponent<PanelOpenCloseAnim>().fadeTime = 0.4f;
    auto& goalHeader = *goalCard.FindChild("Title")->GetComponent<Engine::Text>();
    goalHeader.fontSize = Theme::bodySize;
    goalHeader.object().rect.sizeDelta.y = 90;
    auto& amountLabel = UiKit::MakeText(goalCard, "GoalAmountLabel", Engine::Tr("Stars this week"), Theme::smallSize);
    UiKit::PlaceAt(amountLabel.object(), {0.5f, 1}, {0, -120}, {400, 30});
    auto& amountInput = W::MakeInputField(goalCard, "GoalAmountInput", Engine::Tr("e.g. 10"), kGoalLimit);
    UiKit::PlaceAt(amountInput.object(), {0.5f, 1}, {0, -165}, {400, 60});
    auto& rewardLabel = UiKit::MakeText(goalCard, "RewardLabel", Engine::Tr("Reward"), Theme::smallSize);
    UiKit::PlaceAt(rewardLabel.object(), {0.5f, 1}, {0, -240}, {400, 30});
    auto& rewardInput = W::MakeInputField(goalCard, "RewardInput", Engine::Tr("e.g. Trip to the park"), kRewardLimit);
    UiKit::PlaceAt(rewardInput.object(), {0.5f, 1}, {0, -285}, {400, 60});
    auto& goalSetting = goalPanel.AddComponent<Goal::GoalSetting>();
    goalSetting.headerText = goalHeader;
    goalSetting.goalAmountInput = amountInput;
    goalSetting.rewardInput = rewardInput;
    auto& goalConfirm = PopupButtons(goalCard, Engine::Tr("Save Goal"), goalPanel);
    W::OnClick(goalConfirm, [g = Engine::Ref<Goal::GoalSetting>(goalSetting)] {
        if (g) g->ConfirmGoal();
    });
    Opens(goalButton, goalPanel);
    Opens(setGoal, goalPanel);
    parts.goalSetting = &goalSetting;
    parts.goalPanel = &goalPanel;

    // The goal-reached window.
    Object& reachedCard = W::MakePopup(canvasRoot, "GoalReachedModal", Engine::Tr("Well done!"), {460, 480});
    Object& reached = W::PopupRoot(reachedCard);
    auto& reachedIcon = UiKit::MakeImage(reachedCard, "ChartIcon", Engine::Color::White());
    UiKit::PlaceAt(reachedIcon.object(), {0.5f, 1}, {0, -78}, {90, 90});
    reachedIcon.preserveAspect = true;
    // The text starts below the chart's picture and runs down towards the button.
    auto& reachedText = UiKit::MakeText(reachedCard, "Text", "", Theme::bodySize, Engine::TextAnchor::UpperCenter);
    UiKit::Stretch(reachedText.object(), 24, 104, 24, 180);
    auto& reachedClose = UiKit::MakeButton(reachedCard, "CloseButton", Engine::Tr("Yay!"));
    UiKit::PlaceAt(reachedClose.object(), {0.5f, 0}, {0, 30}, {200, 64});
    W::OnClick(reachedClose, [p = Engine::Ref<Object>(reached)] {
        if (p) p->SetActive(false);
    });
    goalDisplay.goalReachedModal = reached;
    goalDisplay.goalReachedModalText = reachedText;
    chart.goalReachedIconImage = reachedIcon;
    parts.goalReachedModal = &reached;

    canvasRoot.SetActive(false);
    return parts;
}

}  // namespace Larkspur::Scenes
