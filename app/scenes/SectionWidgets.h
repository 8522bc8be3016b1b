#pragma once
#include <functional>
#include <span>
#include <string>

#include "app/icons/IconCatalogue.h"
#include "app/icons/IconManager.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"

namespace Larkspur::Scenes::SectionWidgets {

// A one-line text field with a placeholder, cut at characterLimit code points.
Engine::InputField& MakeInputField(Engine::Object& parent, const std::string& name, const std::string& placeholder,
                                   int characterLimit);
// A count of the characters used against the field's limit ("9/14"), at its right end, red
// at the limit: a name longer than the field says so as it is typed.
void ShowLength(Engine::InputField& field);

// A pop-up over the screen: a scrim that swallows taps and a card in the middle (returned),
// headed by a title, as wide as the screen has room for; a card taller than the screen scrolls
// inside the pop-up. The pop-up's root (the card's parent) starts hidden.
Engine::Object& MakePopup(Engine::Object& parent, const std::string& name, const std::string& title,
                          Engine::Vector2 cardSize);

// Gives a pop-up's card the size it is made for from now on (it still scrolls where the screen is
// shorter).
void SetPopupSize(Engine::Object& card, Engine::Vector2 cardSize);

// The root of a pop-up made by MakePopup.
inline Engine::Object& PopupRoot(Engine::Object& card) { return *card.parent(); }

// The keys of a pop-up made by MakePopup (its card given): Enter presses defaultButton when the
// focus is on nothing that takes Enter, the back key (Escape) presses cancelButton; either may
// be null.
void SetPopupKeys(Engine::Object& card, Engine::Selectable* defaultButton, Engine::Selectable* cancelButton);

// An icon selection pop-up: a grid of icon buttons over the given icons, and the icon manager
// that holds their list and tells which was picked. Picking closes the pop-up.
Icons::IconManager& MakeIconPanel(Engine::Object& parent, const std::string& name, const std::string& title,
                                  std::span<const Icons::IconPicture> icons);

// A vertical scroll view: the viewport `viewName` under parent, which clips its content and
// takes drags and the wheel anywhere inside it; the content `contentName`, anchored at the
// viewport's top and grown by a content size fitter to what its layout group (the caller's)
// wants; and a vertical scrollbar `barName` under barParent with its handle. The caller places
// the viewport and the scrollbar, which shows only while the content is taller than the view.
struct ScrollView {
    Engine::ScrollRect* scroll = nullptr;
    Engine::Object* viewport = nullptr;
    Engine::Object* content = nullptr;
    Engine::Scrollbar* scrollbar = nullptr;
};
ScrollView MakeVerticalScrollView(Engine::Object& parent, const std::string& viewName, const std::string& contentName,
                                  Engine::Object& barParent, const std::string& barName);

// Runs the action on every click of the button, for as long as the button lives.
void OnClick(Engine::Button& button, std::function<void()> action);

}  // namespace Larkspur::Scenes::SectionWidgets
