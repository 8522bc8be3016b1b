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
class Text;

// A choice among options. A tap (or Enter) opens the list: a full-canvas blocker (a tap on it
// closes the list) and under the dropdown (above it when there is no room below) one item per
// option, named "Item <index>: <text>", each with a Text child showing the option; tapping an
// item chooses it and closes the list. The caption shows the chosen option. onValueChanged is
// raised only when the value changes, never by SetValueWithoutNotify.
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
    Object* listObject() const { return list_.get(); }

    void OnPointerClick(const PointerEventData& data) override;
    void OnSubmit() override;
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Set(int v, bool notify);
    int value_ = 0;
    Ref<Object> list_;
    Ref<Object> blocker_;
};

}  // namespace Engine
