/*
 * Creates the objects that screens are made of and sets the rectangles they occupy. The element
 * makers build on each other: an image becomes a rounded tile, and a tile with a button component
 * and a filling label becomes a button. Apart from a canvas, a panel and a button's label, new
 * elements get no rectangle here, so the caller places them. The placing helpers each overwrite
 * anchors, pivot, size delta and position together, so the last one called on an object wins.
 * Arrange instead stores a function on the object that computes the layout from the room
 * available.
 */
#include "app/scenes/UiKit.h"

#include <algorithm>

#include "engine/media/Material.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectLayout.h"

namespace Larkspur::Scenes::UiKit {

using Engine::Color;
using Engine::Object;
using Engine::Vector2;

Object& MakeCanvas(Engine::Scene& scene, const std::string& name, int sortingOrder) {
    Object& root = scene.CreateObject(name);
    root.AddComponent<Engine::Canvas>().sortingOrder = sortingOrder;
    root.rect.Fill();
    return root;
}

// Example: with anchors {0, 0} and {1, 1}, offsets {10, 20} and {-30, -40} give a size delta of
// {-40, -60} and a position of {-10, -10}: 10 in from the left, 20 from the bottom, 30 from the
// right and 40 from the top.
void Place(Object& o, Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin, Vector2 offsetMax) {
    o.rect.anchorMin = anchorMin;
    o.rect.anchorMax = anchorMax;
    o.rect.pivot = {0.5f, 0.5f};
    // With the pivot in the middle, the offsets give the size delta and the position.
    o.rect.sizeDelta = {offsetMax.x - offsetMin.x, offsetMax.y - offsetMin.y};
    o.rect.anchoredPosition = {(offsetMin.x + offsetMax.x) / 2, (offsetMin.y + offsetMax.y) / 2};
}

// The four margins count inwards. Right and top are negated because offsets from the upper right
// corner point outwards when positive; a negative margin makes the object overhang its parent.
void Stretch(Object& o, float left, float bottom, float right, float top) {
    Place(o, {0, 0}, {1, 1}, {left, bottom}, {-right, -top});
}

// An object has one Responsive and it holds one function, so a second call, ColumnsToFit included,
// replaces the earlier arrangement. The function is kept after this returns: whatever it captures
// by reference must live as long as the component.
void Arrange(Object& o, std::function<void(Object&, const Engine::LayoutRoom&)> place) {
    auto* r = o.GetComponent<Engine::Responsive>();
    if (!r) r = &o.AddComponent<Engine::Responsive>();
    r->place = std::move(place);
    r->Invalidate();
    // Arranged at once for the screen as it stands, so that what reads the layout before the next
    // frame (a list sizing its pool of items to its view) reads the arrangement.
    const Engine::Vector2 screen = Engine::RectLayout::ScreenSize(o.runtime());
    // An object without a parent is given the screen as its parent's room.
    r->ApplyNow(o.parent() ? Engine::RectLayout::Size(*o.parent()) : screen, screen);
}

// The grid's cell size, spacing and padding are read on each run, so set them before this call for
// the first arrangement to count them.
void ColumnsToFit(Object& gridObject, int most) {
    // Its own width follows its parent's: anchors and size delta as they stand.
    Arrange(gridObject, [most](Object& o, const Engine::LayoutRoom& room) {
        auto* grid = o.GetComponent<Engine::GridLayoutGroup>();
        if (!grid) return;
        const float width = Engine::RectLayout::SizeIn(o.rect, room.parent).x - grid->padding.left -
                            grid->padding.right;
        // n columns need n cells but only n - 1 gaps, so one spacing is added to the width before
        // dividing. Cells of 100 with gaps of 10 in a width of 320: 330 / 110 gives 3 columns,
        // where 320 / 110 would give 2.
        const int fit = static_cast<int>((width + grid->spacing.x) / (grid->cellSize.x + grid->spacing.x));
        grid->constraint = Engine::GridLayoutGroup::Constraint::FixedColumnCount;
        // A width too small for one cell still gets one column. `most` must be at least 1, since
        // std::clamp needs its bounds in order.
        grid->constraintCount = std::clamp(fit, 1, most);
    });
}

void PlaceRect(Object& o, const Engine::Rect& r, const Engine::Rect& in) {
    o.rect.anchorMin = {0, 0};
    o.rect.anchorMax = {0, 0};
    o.rect.pivot = {0, 0};
    // Subtracting the parent's origin makes the place relative to its bottom-left corner: r at
    // {30, 50} within a parent at {10, 20} lands at {20, 30}.
    o.rect.anchoredPosition = {r.x - in.x, r.y - in.y};
    o.rect.sizeDelta = {r.width, r.height};
}

// With anchor {1, 1}, a position of {-8, -8} puts the object's upper right corner 8 in from the
// parent's on both sides.
void PlaceAt(Object& o, Vector2 anchor, Vector2 position, Vector2 size) {
    o.rect.anchorMin = anchor;
    o.rect.anchorMax = anchor;
    o.rect.pivot = anchor;
    o.rect.anchoredPosition = position;
    o.rect.sizeDelta = size;
}

void TopStrip(Object& o, float height, float inset) {
    o.rect.anchorMin = {0, 1};
    o.rect.anchorMax = {1, 1};
    o.rect.pivot = {0.5f, 1};
    // The width is the parent's less the inset on both sides: 400 with an inset of 8 leaves 384.
    // The height is not reduced by the inset.
    o.rect.sizeDelta = {-2 * inset, height};
    o.rect.anchoredPosition = {0, -inset};
}

void BottomStrip(Object& o, float height, float inset) {
    o.rect.anchorMin = {0, 0};
    o.rect.anchorMax = {1, 0};
    o.rect.pivot = {0.5f, 0};
    o.rect.sizeDelta = {-2 * inset, height};
    o.rect.anchoredPosition = {0, inset};
}

Engine::Image& MakeImage(Object& parent, const std::string& name, Color color) {
    Object& o = parent.AddChild(name);
    auto& image = o.AddComponent<Engine::Image>();
    image.color = color;
    return image;
}

Object& MakePanel(Object& parent, const std::string& name, Color color) {
    auto& image = MakeImage(parent, name, color);
    image.object().rect.Fill();
    return image.object();
}

void Round(Engine::Image& image, float radius) {
    auto material = Engine::Material::RoundedCorners();
    material->SetFloat(Engine::Material::kRadius, radius);
    image.material = material;
}

Engine::Image& MakeTile(Object& parent, const std::string& name, Color color, float radius) {
    auto& image = MakeImage(parent, name, color);
    Round(image, radius);
    return image;
}

namespace {
// The share of its size a text may shrink to, with Theme::minTextSize as the lower limit: 28 may
// go down to 19.6, 16 stops at 13 rather than 11.2, and a text set at 12 stays at 12.
constexpr float kShrinkFloor = 0.7f;
}

Engine::Text& MakeText(Object& parent, const std::string& name, const std::string& text, float size,
                       Engine::TextAnchor align, Color color) {
    Object& o = parent.AddChild(name);
    auto& t = o.AddComponent<Engine::Text>();
    t.text = text;
    t.fontSize = size;
    t.alignment = align;
    t.color = color;
    t.font = Theme::bodyFont;
    t.raycastTarget = false;
    // A text longer than its box (a translation runs longer than the English) is drawn smaller
    // rather than cut.
    t.minFontSize = std::min(size, std::max(Theme::minTextSize, size * kShrinkFloor));
    return t;
}

Engine::Text& MakeHeading(Object& parent, const std::string& name, const std::string& text, float size) {
    auto& t = MakeText(parent, name, text, size, Engine::TextAnchor::MiddleCenter, Theme::ink);
    t.font = Theme::headingFont;
    t.bold = true;
    t.object().AddComponent<Engine::Accessible>().role = Engine::AccessibleRole::Heading;
    return t;
}

Engine::Button& MakeButton(Object& parent, const std::string& name, const std::string& label, Color color,
                           Color labelColor, float labelSize) {
    auto& image = MakeTile(parent, name, color, Theme::buttonRadius);
    Object& o = image.object();
    auto& button = o.AddComponent<Engine::Button>();
    // An empty label makes no child at all, and LabelOf then returns null.
    if (!label.empty()) {
        auto& text = MakeText(o, "Label", label, labelSize, Engine::TextAnchor::MiddleCenter, labelColor);
        text.object().rect.Fill();
        text.bold = true;
    }
    return button;
}

// Replaces the floor MakeText chose. It is capped by the font size at the time of the call, so set
// fontSize first.
void ShrinkToFit(Engine::Text& text, float minSize) {
    text.minFontSize = std::min(text.fontSize, std::max(Theme::minTextSize, minSize));
    text.ellipsis = true;
}

Engine::Text* LabelOf(Engine::Button& button) {
    Object* label = button.object().FindChild("Label");
    return label ? label->GetComponent<Engine::Text>() : nullptr;
}

namespace {
// Reuses the component already there, so that a name, a label and the hidden flag set by separate
// calls end up on the same one.
Engine::Accessible& AccessibleOn(Object& o) {
    auto* a = o.GetComponent<Engine::Accessible>();
    return a ? *a : o.AddComponent<Engine::Accessible>();
}
}  // namespace

void Name(Object& o, const std::string& name) { AccessibleOn(o).name = name; }

void LabelledBy(Object& control, Engine::Text& label, const std::string& format) {
    auto& a = AccessibleOn(control);
    a.label = label;
    a.labelFormat = format;
}

void Decorative(Object& o) { AccessibleOn(o).hidden = true; }

}  // namespace Larkspur::Scenes::UiKit
