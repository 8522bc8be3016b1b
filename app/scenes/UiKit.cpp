#include "app/scenes/UiKit.h"

#include "engine/media/Material.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/Canvas.h"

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

void Place(Object& o, Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin, Vector2 offsetMax) {
    o.rect.anchorMin = anchorMin;
    o.rect.anchorMax = anchorMax;
    o.rect.pivot = {0.5f, 0.5f};
    // With the pivot in the middle, the offsets give the size delta and the position.
    o.rect.sizeDelta = {offsetMax.x - offsetMin.x, offsetMax.y - offsetMin.y};
    o.rect.anchoredPosition = {(offsetMin.x + offsetMax.x) / 2, (offsetMin.y + offsetMax.y) / 2};
}

void Stretch(Object& o, float left, float bottom, float right, float top) {
    Place(o, {0, 0}, {1, 1}, {left, bottom}, {-right, -top});
}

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
    t.minFontSize = size * kShrinkFloor;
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
    if (!label.empty()) {
        auto& text = MakeText(o, "Label", label, labelSize, Engine::TextAnchor::MiddleCenter, labelColor);
        text.object().rect.Fill();
        text.bold = true;
    }
    return button;
}

void ShrinkToFit(Engine::Text& text, float minSize) {
    text.minFontSize = minSize;
    text.ellipsis = true;
}

Engine::Text* LabelOf(Engine::Button& button) {
    Object* label = button.object().FindChild("Label");
    return label ? label->GetComponent<Engine::Text>() : nullptr;
}

namespace {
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
