#include "app/scenes/SectionWidgets.h"
#include "app/widgets/LengthCounter.h"

#include <algorithm>

#include "app/icons/IconListBuilder.h"
#include "app/icons/IconPopulator.h"
#include "app/icons/IconSelector.h"
#include "app/scenes/Theme.h"
#include "app/scenes/UiKit.h"
#include "app/widgets/CloseOnBack.h"
#include "app/widgets/ModalPanel.h"
#include "app/widgets/ScrollbarAutoHide.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"

namespace Larkspur::Scenes::SectionWidgets {

using Engine::Object;

Engine::InputField& MakeInputField(Object& parent, const std::string& name, const std::string& placeholder,
                                   int characterLimit) {
    auto& frame = UiKit::MakeTile(parent, name, Theme::surfaceAlt);
    auto& field = frame.object().AddComponent<Engine::InputField>();
    field.characterLimit = characterLimit;
    auto& text = UiKit::MakeText(frame.object(), "Text", "", Theme::bodySize, Engine::TextAnchor::MiddleLeft);
    UiKit::Stretch(text.object(), 12, 0, 12, 0);
    auto& hint = UiKit::MakeText(frame.object(), "Placeholder", placeholder, Theme::bodySize,
                                 Engine::TextAnchor::MiddleLeft, Theme::inkSoft);
    UiKit::Stretch(hint.object(), 12, 0, 12, 0);
    hint.italic = true;
    field.textComponent = text;
    field.placeholder = hint;
    return field;
}

namespace {
constexpr float kCounterWidth = 52;  // room for "28/28"
}  // namespace

void ShowLength(Engine::InputField& field) {
    Object& frame = field.object();
    auto& count = UiKit::MakeText(frame, "Counter", "", Theme::smallSize, Engine::TextAnchor::MiddleRight,
                                  Theme::inkSoft);
    UiKit::Place(count.object(), {1, 0}, {1, 1}, {-kCounterWidth - 8, 0}, {-8, 0});
    count.raycastTarget = false;
    UiKit::ShrinkToFit(count, 11);
    // The typed text and the placeholder stop short of it.
    for (const char* part : {"Text", "Placeholder"})
        if (Object* o = frame.FindChild(part)) UiKit::Stretch(*o, 12, 0, kCounterWidth + 12, 0);
    auto& counter = frame.AddComponent<Utility::LengthCounter>();
    counter.field = field;
    counter.counter = count;
    counter.colour = Theme::inkSoft;
    counter.fullColour = Theme::dangerDark;
}

Object& MakePopup(Object& parent, const std::string& name, const std::string& title, Engine::Vector2 cardSize) {
    Object& root = UiKit::MakePanel(parent, name, Theme::scrim);
    root.AddComponent<Utility::ModalPanel>();
    root.AddComponent<Utility::CloseOnBack>();
    auto& dialog = root.AddComponent<Engine::Accessible>();
    dialog.role = Engine::AccessibleRole::Dialog;
    dialog.modal = true;
    root.AddComponent<Engine::Overlay>();
    auto& card = UiKit::MakeTile(root, "Card", Theme::surface, 0.08f);
    // A card taller than the screen (a phone on its side) scrolls inside the pop-up, whole, at the
    // size it was made for: what is on it keeps a finger's size.
    root.AddComponent<Engine::RectMask>();
    auto& scroll = root.AddComponent<Engine::ScrollRect>();
    scroll.vertical = true;
    scroll.horizontal = false;
    scroll.content = card.object();
    scroll.SetEnabled(false);
    SetPopupSize(card.object(), cardSize);
    auto& heading = UiKit::MakeHeading(card.object(), "Title", title);
    UiKit::TopStrip(heading.object(), 52, 8);
    // A title narrowed by a small phone (or a button beside it) shrinks, its words kept whole.
    heading.breakWords = false;
    UiKit::ShrinkToFit(heading, Theme::bodySize);
    // Named by its title even while the card is scrolled past it.
    dialog.label = heading;
    root.SetActive(false);
    return card.object();
}

void SetPopupSize(Object& card, Engine::Vector2 cardSize) {
    // In the middle, as wide as it was made as far as the screen has room for it.
    UiKit::Arrange(card, [cardSize](Object& o, const Engine::LayoutRoom& room) {
        constexpr float kMargin = 8;
        const Engine::Vector2 size{std::min(cardSize.x, room.parent.x - 2 * kMargin), cardSize.y};
        const bool fits = size.y <= room.parent.y - 2 * kMargin;
        if (fits) UiKit::PlaceAt(o, {0.5f, 0.5f}, {0, 0}, size);
        else UiKit::PlaceAt(o, {0.5f, 1}, {0, -kMargin}, size);
        if (Object* popup = o.parent())
            if (auto* s = popup->GetComponent<Engine::ScrollRect>(); s && s->enabled() != !fits) s->SetEnabled(!fits);
    });
}

void SetPopupKeys(Object& card, Engine::Selectable* defaultButton, Engine::Selectable* cancelButton) {
    auto* overlay = PopupRoot(card).GetComponent<Engine::Overlay>();
    if (!overlay) return;
    overlay->defaultButton = defaultButton;
    overlay->cancelButton = cancelButton;
}

namespace {
// One icon button of a selection grid: a frame with the "Icon" image the selector fills.
void IconButtonTemplate(Object& root) {
    root.AddComponent<Icons::IconSelector>();
    auto& frame = UiKit::MakeTile(root, "Frame", Theme::surfaceAlt);
    frame.object().rect.Fill();
    frame.object().AddComponent<Engine::Button>();
    auto& icon = UiKit::MakeImage(frame.object(), "Icon", Engine::Color::White());
    icon.object().tag = "Icon";
    icon.raycastTarget = false;
    UiKit::Stretch(icon.object(), 6, 6, 6, 6);
}
}  // namespace

Icons::IconManager& MakeIconPanel(Object& parent, const std::string& name, const std::string& title,
                                  std::span<const Icons::IconPicture> icons) {
    Object& card = MakePopup(parent, name, title, {360, 570});
    Object& root = PopupRoot(card);
    // No button closes it but picking: the back key does.
    root.GetComponent<Engine::Overlay>()->hideOnBack = true;
    auto& manager = root.AddComponent<Icons::IconManager>();

    Object& list = card.AddChild("IconList");
    manager.IconList = Icons::IconListBuilder::Build(list, icons);
    list.SetActive(false);

    // The icons scroll inside the card: there are more of them than a card can show.
    ScrollView view = MakeVerticalScrollView(card, "GridView", "Grid", card, "GridScrollbar");
    UiKit::Stretch(*view.viewport, 15, 15, 15, 68);
    UiKit::Place(view.scrollbar->object(), {1, 0}, {1, 1}, {-12, 18}, {-6, -70});
    Object& grid = *view.content;
    auto& layout = grid.AddComponent<Engine::GridLayoutGroup>();
    layout.cellSize = {60, 60};
    layout.spacing = {6, 6};
    layout.constraint = Engine::GridLayoutGroup::Constraint::FixedColumnCount;
    layout.constraintCount = 5;
    UiKit::ColumnsToFit(grid, 5);
    auto& populator = grid.AddComponent<Icons::IconPopulator>();
    populator.iconManager = manager;
    populator.iconSelectionGO = IconButtonTemplate;

    manager.toHide.emplace_back(root);
    return manager;
}

ScrollView MakeVerticalScrollView(Object& parent, const std::string& viewName, const std::string& contentName,
                                  Object& barParent, const std::string& barName) {
    ScrollView parts;
    Object& view = parent.AddChild(viewName);
    // Clear, but a ray target: a drag that starts between the items still scrolls.
    view.AddComponent<Engine::Image>().color = Engine::Color{1, 1, 1, 0};
    // Clips the content to the view, so rows scrolled past its edges are not drawn over the rest
    // of the screen.
    view.AddComponent<Engine::RectMask>();
    auto& scroll = view.AddComponent<Engine::ScrollRect>();
    scroll.horizontal = false;
    scroll.vertical = true;

    Object& content = view.AddChild(contentName);
    UiKit::TopStrip(content, 0);
    // The content starts with no height and grows to fit what its layout asks for. A caller that
    // sets the height itself must turn this off, as the past weeks list does.
    content.AddComponent<Engine::ContentSizeFitter>().verticalFit = Engine::ContentSizeFitter::FitMode::PreferredSize;
    scroll.content = content;

    // The bar's parent is passed separately so the bar can sit beside the view; inside it, the
    // mask would clip it and the view's edge would limit it.
    auto& track = UiKit::MakeTile(barParent, barName, Theme::surfaceAlt, 0.5f);
    auto& bar = track.object().AddComponent<Engine::Scrollbar>();
    bar.direction = Engine::Scrollbar::Direction::BottomToTop;
    auto& handle = UiKit::MakeTile(track.object(), "Handle", Theme::inkSoft, 0.5f);
    handle.object().rect.Fill();
    bar.handleRect = handle.object();
    // The bar is linked to the scroll area here, and to the auto-hide component on the next line.
    scroll.verticalScrollbar = bar;
    view.AddComponent<Utility::ScrollbarAutoHide>().scrollbar = bar;

    parts.scroll = &scroll;
    parts.viewport = &view;
    parts.content = &content;
    parts.scrollbar = &bar;
    return parts;
}

// The action is stored and run later, so it should capture references it can test, not bare
// pointers or locals.
void OnClick(Engine::Button& button, std::function<void()> action) {
    button.onClick.Subscribe(std::move(action), &button);
}

}  // namespace Larkspur::Scenes::SectionWidgets
