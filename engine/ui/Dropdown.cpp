#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"

namespace Engine {

void Dropdown::Set(int v, bool notify) {
    if (options.empty()) v = 0;
    else v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    if (v == value_) {
        RefreshShownValue();
        return;
    }
    value_ = v;
    RefreshShownValue();
    if (notify) onValueChanged.Raise(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    const bool has = value_ >= 0 && value_ < static_cast<int>(options.size());
    if (Text* t = captionText.get()) t->text = has ? options[static_cast<size_t>(value_)].text : std::string();
    if (Image* i = captionImage.get()) {
        i->sprite = has ? options[static_cast<size_t>(value_)].image : nullptr;
        i->SetEnabled(i->sprite != nullptr);
    }
}

void Dropdown::Show() {
    if (isExpanded() || !IsInteractable() || options.empty()) return;
    Object* root = &object();
    while (root->parent()) root = root->parent();
    const Rect at = RectLayout::WorldRect(object());
    const Vector2 canvasSize = RectLayout::Size(*root);
    const float height = itemHeight * static_cast<float>(options.size());
    Ref<Dropdown> self(this);

    Object& blocker = root->AddChild("Blocker");
    blocker.rect.Fill();
    blocker.AddComponent<Image>().color = Color::Clear();
    blocker.AddComponent<Button>().onClick.Subscribe([self] {
        if (Dropdown* d = self.get()) d->Hide();
    });
    blocker_ = &blocker;

    // Positions on the root canvas: with anchors at its lower-left corner the anchored
    // position of the list's pivot is its place on the screen.
    Object& list = root->AddChild("Dropdown List");
    const bool below = at.y - height >= 0 || at.y + at.height + height > canvasSize.y;
    list.rect.anchorMin = list.rect.anchorMax = {0, 0};
    list.rect.pivot = {0, below ? 1.0f : 0.0f};
    list.rect.anchoredPosition = {at.x, below ? at.y : at.y + at.height};
    list.rect.sizeDelta = {at.width, height};
    list.AddComponent<Image>();
    list_ = &list;

    for (size_t i = 0; i < options.size(); ++i) {
        Object& item = list.AddChild("Item " + std::to_string(i) + ": " + options[i].text);
        item.rect.anchorMin = {0, 1};
        item.rect.anchorMax = {1, 1};
        item.rect.pivot = {0.5f, 1};
        item.rect.sizeDelta = {0, itemHeight};
        item.rect.anchoredPosition = {0, -itemHeight * static_cast<float>(i)};
        auto& bg = item.AddComponent<Image>();
        bg.color = static_cast<int>(i) == value_ ? Color{0.85f, 0.85f, 0.85f, 1} : Color::White();
        const int index = static_cast<int>(i);
        item.AddComponent<Button>().onClick.Subscribe([self, index] {
            if (Dropdown* d = self.get()) {
                d->Hide();
                d->SetValue(index);
            }
        });
        Object& label = item.AddChild("Item Label");
        label.rect.Fill();
        auto& t = label.AddComponent<Text>();
        t.text = options[i].text;
        t.fontSize = itemFontSize;
        t.color = Color::Black();
        t.alignment = TextAnchor::MiddleLeft;
        t.raycastTarget = false;
    }
}

void Dropdown::Hide() {
    if (Object* l = list_.get()) runtime().Destroy(*l);
    if (Object* b = blocker_.get()) runtime().Destroy(*b);
    list_.reset();
    blocker_.reset();
}

void Dropdown::OnPointerClick(const PointerEventData&) { Show(); }
void Dropdown::OnSubmit() { Show(); }

void Dropdown::OnCreate() {
    Selectable::OnCreate();
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

void Dropdown::OnDestroy() { Hide(); }

}  // namespace Engine
