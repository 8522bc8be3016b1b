#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"

namespace Engine {

class Graphic;

// Base of the interactive elements. Interactable when its own flag is set, it is active and
// enabled, and no enclosing canvas group forbids interaction. Tracks pointer state, tints its
// target graphic by state, takes the selection when pressed, and can be reached by keyboard
// navigation (Tab in draw order, arrows by direction or explicit neighbours).
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    struct Navigation {
        enum class Mode { None, Horizontal, Vertical, Automatic, Explicit };
        Mode mode = Mode::Automatic;
        Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
    };

    struct ColorBlock {
        Color normalColor{1, 1, 1, 1};
        Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
        Color pressedColor{0.78f, 0.78f, 0.78f, 1};
        Color selectedColor{0.96f, 0.96f, 0.96f, 1};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    };

    bool interactable = true;
    Navigation navigation;
    Ref<Graphic> targetGraphic;  // found on the own object when created, if not set
    bool colorTint = true;
    ColorBlock colors;

    bool IsInteractable() const;
    // Whether Tab and the arrows may stop here at all (a scrollbar only where it is the
    // keyboard's way to scroll); CanFocus of the event system asks it.
    virtual bool TakesKeyboardFocus() const { return true; }
    State currentState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool IsSelected() const;
    // Makes this element the selected one of the event system.
    void Select();

    // The neighbour keyboard navigation moves to in a direction; nullptr when there is none.
    Selectable* FindSelectableOnUp() const { return FindInDirection({0, 1}, navigation.selectOnUp); }
    Selectable* FindSelectableOnDown() const { return FindInDirection({0, -1}, navigation.selectOnDown); }
    Selectable* FindSelectableOnLeft() const { return FindInDirection({-1, 0}, navigation.selectOnLeft); }
    Selectable* FindSelectableOnRight() const { return FindInDirection({1, 0}, navigation.selectOnRight); }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnPointerEnter(const PointerEventData& data) override;
    void OnPointerExit(const PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;

    // Sets the target graphic's tint from the current state. The event system refreshes every
    // shown selectable's tint at the end of each frame, with the interaction its canvas groups
    // allow (so a change of `interactable` shows by the time the frame is drawn).
    void UpdateTint();
    void UpdateTint(bool groupsAllowInteraction);

private:
    State StateFor(bool interactableNow) const;
    Selectable* FindInDirection(Vector2 dir, const Ref<Selectable>& explicitTarget) const;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool selected_ = false;
};

}  // namespace Engine
