#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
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

namespace {
// The open lists, so the back key can close them before anything else sees it.
std::vector<Ref<Dropdown>>& OpenLists() {
    static std::vector<Ref<Dropdown>> open;
    return open;
}
// Above every screen and pop-up of the app.
constexpr int kListSortingOrder = 32000;
constexpr float kScreenMargin = 8;
}  // namespace

bool Dropdown::HideOpenLists(const Runtime& runtime) {
    bool any = false;
    auto& open = OpenLists();
    for (auto it = open.begin(); it != open.end();) {
        Dropdown* d = it->get();
        if (!d) {
            it = open.erase(it);
            continue;
        }
        if (&d->runtime() == &runtime && d->isExpanded()) {
            it = open.erase(it);
            d->Hide();
            any = true;
            continue;
        }
        ++it;
    }
    return any;
}

void Dropdown::Show() {
    if (isExpanded() || !IsInteractable() || options.empty()) return;
    const Rect at = RectLayout::WorldRect(object());
    Ref<Dropdown> self(this);

    // A layer of its own over everything: a screen-wide blocker (a tap on it closes the list)
    // and the list, on a canvas drawn last.
    Object& layer = object().scene().CreateObject("Dropdown Layer");
    auto& canvas = layer.AddComponent<Canvas>();
    canvas.sortingOrder = kListSortingOrder;
    const Vector2 screen = RectLayout::Size(layer);
    layer_ = &layer;
    Object& blocker = layer.AddChild("Blocker");
    blocker.rect.Fill();
    blocker.AddComponent<Image>().color = Color::Clear();
    auto& blockerButton = blocker.AddComponent<Button>();
    blockerButton.onClick.Subscribe([self] {
        if (Dropdown* d = self.get()) d->Hide();
    });
    // Taps only: the keyboard moves among the items, and the back key closes the list.
    blockerButton.navigation.mode = Selectable::Navigation::Mode::None;
    blocker_ = &blocker;
    // Choosing closes the list, and the back key: the screen reader is not told of the blocker.
    blocker.AddComponent<Accessible>().hidden = true;
    auto& overlay = layer.AddComponent<Overlay>();
    overlay.cancelButton = blockerButton;

    // Below the dropdown when the whole list fits there, else above it when it fits there, else
    // on the roomier side, as tall as the room allows, scrolling.
    const float full = itemHeight * static_cast<float>(options.size());
    const float roomBelow = at.y - kScreenMargin;
    const float roomAbove = screen.y - (at.y + at.height) - kScreenMargin;
    const bool below = full <= roomBelow || (full > roomAbove && roomBelow >= roomAbove);
    const float height = std::max(itemHeight, std::min(full, below ? roomBelow : roomAbove));

    // With anchors at the layer's lower-left corner the anchored position of the list's pivot is
    // its place on the screen.
    // A rim around it, so the list stands out from a card of its own colour.
    Object& rim = layer.AddChild("Rim");
    rim.rect.anchorMin = rim.rect.anchorMax = {0, 0};
    rim.rect.pivot = {0, below ? 1.0f : 0.0f};
    rim.rect.anchoredPosition = {at.x - 2, below ? at.y + 2 : at.y + at.height - 2};
    rim.rect.sizeDelta = {at.width + 4, height + 4};
    rim.AddComponent<Image>().color = rimColor;

    Object& list = layer.AddChild("Dropdown List");
    list.rect.anchorMin = list.rect.anchorMax = {0, 0};
    list.rect.pivot = {0, below ? 1.0f : 0.0f};
    list.rect.anchoredPosition = {at.x, below ? at.y : at.y + at.height};
    list.rect.sizeDelta = {at.width, height};
    list.AddComponent<Image>().color = listColor;
    list.AddComponent<RectMask>();
    auto& scroll = list.AddComponent<ScrollRect>();
    Object& items = list.AddChild("Items");
    items.rect.anchorMin = {0, 1};
    items.rect.anchorMax = {1, 1};
    items.rect.pivot = {0.5f, 1};
    items.rect.sizeDelta = {0, full};
    scroll.content = items;
    list_ = &items;

    for (size_t i = 0; i < options.size(); ++i) {
        Object& item = items.AddChild("Item " + std::to_string(i) + ": " + options[i].text);
        item.rect.anchorMin = {0, 1};
        item.rect.anchorMax = {1, 1};
        item.rect.pivot = {0.5f, 1};
        item.rect.sizeDelta = {0, itemHeight};
        item.rect.anchoredPosition = {0, -itemHeight * static_cast<float>(i)};
        auto& bg = item.AddComponent<Image>();
        bg.color = static_cast<int>(i) == value_ ? chosenColor : listColor;
        const int index = static_cast<int>(i);
        auto& itemButton = item.AddComponent<Button>();
        itemButton.onClick.Subscribe([self, index] {
            if (Dropdown* d = self.get()) {
                d->Hide();
                d->SetValue(index);
            }
        });
        if (index == value_) overlay.initialFocus = itemButton;
        Object& label = item.AddChild("Item Label");
        label.rect.Fill();
        label.rect.sizeDelta = {-24, 0};
        auto& t = label.AddComponent<Text>();
        t.text = options[i].text;
        t.fontSize = itemFontSize;
        t.color = itemTextColor;
        t.alignment = TextAnchor::MiddleLeft;
        t.raycastTarget = false;
    }
    // The chosen option in view.
    if (full > height && value_ > 0)
        items.rect.anchoredPosition.y = std::min(full - height,
                                                 std::max(0.0f, itemHeight * static_cast<float>(value_) - height / 2));
    OpenLists().push_back(self);
}

void Dropdown::Hide() {
    if (Object* l = layer_.get()) runtime().Destroy(*l);
    layer_.reset();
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
