#include "app/scenes/SectionWidgets.h"

#include "app/presentation/IconListBuilder.h"
#include "app/presentation/IconPopulator.h"
#include "app/presentation/IconSelector.h"
#include "app/scenes/Theme.h"
#include "app/scenes/UiKit.h"
#include "app/widgets/ModalPanel.h"
#include "app/widgets/ScrollbarAutoHide.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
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
    UiKit::Stretch(text.object(), 16, 0, 16, 0);
    auto& hint = UiKit::MakeText(frame.object(), "Placeholder", placeholder, Theme::bodySize,
                                 Engine::TextAnchor::MiddleLeft, Theme::inkSoft);
    UiKit::Stretch(hint.object(), 16, 0, 16, 0);
    hint.italic = true;
    field.textComponent = text;
    field.placeholder = hint;
    return field;
}

Object& MakePopup(Object& parent, const std::string& name, const std::string& title, Engine::Vector2 cardSize) {
    Object& root = UiKit::MakePanel(parent, name, Theme::scrim);
    root.AddComponent<Utility::ModalPanel>();
    auto& dialog = root.AddComponent<Engine::Accessible>();
    dialog.role = Engine::AccessibleRole::Dialog;
    dialog.modal = true;
    auto& card = UiKit::MakeTile(root, "Card", Theme::surface, 0.08f);
    UiKit::PlaceAt(card.object(), {0.5f, 0.5f}, {0, 0}, cardSize);
    auto& heading = UiKit::MakeHeading(card.object(), "Title", title);
    UiKit::TopStrip(heading.object(), 70, 10);
    root.SetActive(false);
    return card.object();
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
    UiKit::Stretch(icon.object(), 8, 8, 8, 8);
}
}  // namespace

Icons::IconManager& MakeIconPanel(Object& parent, const std::string& name, const std::string& title,
                                  std::span<const Icons::IconPicture> icons) {
    Object& card = MakePopup(parent, name, title, {480, 760});
    Object& root = PopupRoot(card);
    auto& manager = root.AddComponent<Icons::IconManager>();

    Object& list = card.AddChild("IconList");
    manager.IconList = Icons::IconListBuilder::Build(list, icons);
    list.SetActive(false);

    // The icons scroll inside the card: there are more of them than a card can show.
    ScrollView view = MakeVerticalScrollView(card, "GridView", "Grid", card, "GridScrollbar");
    UiKit::Stretch(*view.viewport, 20, 20, 20, 90);
    UiKit::Place(view.scrollbar->object(), {1, 0}, {1, 1}, {-16, 24}, {-8, -94});
    Object& grid = *view.content;
    auto& layout = grid.AddComponent<Engine::GridLayoutGroup>();
    layout.cellSize = {80, 80};
    layout.spacing = {8, 8};
    layout.constraint = Engine::GridLayoutGroup::Constraint::FixedColumnCount;
    layout.constraintCount = 5;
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
    view.AddComponent<Engine::RectMask>();
    auto& scroll = view.AddComponent<Engine::ScrollRect>();
    scroll.horizontal = false;
    scroll.vertical = true;

    Object& content = view.AddChild(contentName);
    UiKit::TopStrip(content, 0);
    content.AddComponent<Engine::ContentSizeFitter>().verticalFit = Engine::ContentSizeFitter::FitMode::PreferredSize;
    scroll.content = content;

    auto& track = UiKit::MakeTile(barParent, barName, Theme::surfaceAlt, 0.5f);
    auto& bar = track.object().AddComponent<Engine::Scrollbar>();
    bar.direction = Engine::Scrollbar::Direction::BottomToTop;
    auto& handle = UiKit::MakeTile(track.object(), "Handle", Theme::inkSoft, 0.5f);
    handle.object().rect.Fill();
    bar.handleRect = handle.object();
    scroll.verticalScrollbar = bar;
    view.AddComponent<Utility::ScrollbarAutoHide>().scrollbar = bar;

    parts.scroll = &scroll;
    parts.viewport = &view;
    parts.content = &content;
    parts.scrollbar = &bar;
    return parts;
}

void OnClick(Engine::Button& button, std::function<void()> action) {
    button.onClick.Subscribe(std::move(action), &button);
}

}  // namespace Larkspur::Scenes::SectionWidgets
