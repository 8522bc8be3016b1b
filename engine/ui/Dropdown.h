#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Selectable.h"

namespace Engine {

class Image;
class Runtime;
class Text;

// A choice among options. A tap (or Enter) opens the list on a layer of its own over every
// canvas ("Dropdown Layer"): a screen-wide blocker (a tap on it closes the list) and, under the
// dropdown (above it when there is no room below), a solid list that scrolls when it is taller
// than the room, with one item per option named "Item <index>: <text>", each with a Text child
// showing the option; tapping an item chooses it and closes the list. The back key closes an
// open list and does nothing else (the event system takes the key before any component). The caption shows the chosen
// option. onValueChanged is raised only when the value changes, never by SetValueWithoutNotify.
class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
    };

    std::vector<OptionData> options;
    Ref<Text> captionText;
    Ref<Image> captionImage;
    float itemHeight = 40;
    float itemFontSize = 24;
    Color listColor = Color::White();
    Color chosenColor{0.85f, 0.85f, 0.85f, 1};
    Color itemTextColor = Color::Black();
    Color rimColor{0.5f, 0.5f, 0.5f, 1};
    Event<int> onValueChanged;

    int value() const { return value_; }
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    void RefreshShownValue();

    void Show();
    void Hide();
    bool isExpanded() const { return static_cast<bool>(list_); }
    // What holds the items (inside the scrolling list).
    Object* listObject() const { return list_.get(); }
    // Closes every open list of the runtime; whether there was one.
    static bool HideOpenLists(const Runtime& runtime);

    void OnPointerClick(const PointerEventData& data) override;
    void OnSubmit() override;
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Set(int v, bool notify);
    int value_ = 0;
    Ref<Object> layer_;
    Ref<Object> list_;
    Ref<Object> blocker_;
};

}  // namespace Engine
