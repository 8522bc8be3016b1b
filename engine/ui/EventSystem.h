#pragma once
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/System.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIFrame.h"

namespace Engine {

class Selectable;

// Routes pointer and keyboard input to the UI and keeps the selected element.
//
// The host queues input between frames (PointerDown, PointerMove, PointerUp, Tap, Scroll,
// TypeText, PressKey); the queue is handled in order at the start of the next frame, in this
// system's EarlyUpdate, before any component's step. Every pointer event hit-tests a fresh UI
// frame, so what one event's handler opens or hides is seen by the next. The pointer behaves
// like a mouse: it stays where it was released, so hover (enter/exit) follows its position.
// The UI frame (draw order and hit testing; building it runs the layout groups and content size
// fitters) is built once at the end of each frame, after everything has moved, and kept: input
// of the next frame hits what was drawn, and it is built again only when the tree changes in
// between (an object shown, hidden, made or destroyed), so what one event's handler opens or
// hides is seen by the next. The end of the frame also refreshes the selectables' tints and
// tells whether the picture changed (see Runtime::NextFrameCanDiffer).
//
// Hit testing: the top-most raycast target under the point wins (drawn last: see UIFrame); an
// element covered by it gets nothing, and a non-interactable element ignores what it gets.
// Canvas groups that do not block raycasts let hits through to what lies beneath.
//
// Overlays: while an Overlay is shown, the topmost one (drawn last) keeps input inside itself. A
// tap, drag or scroll whose hit lies outside it reaches nothing; the selection (the keyboard
// focus, where typed text and keys go) is dropped when it lies outside, and cannot be set there;
// Tab and the arrows move only among its controls. When an overlay goes, the focus the keyboard
// had before it opened comes back. Enter with nothing to submit presses the overlay's default
// button, the back key its cancel button.
//
// The keyboard: Tab and Shift-Tab move the focus through the controls that can take it (see
// CanFocus) in reading order (rows top to bottom, each left to right; a scroll view's controls
// together, where the view is), the arrows to the nearest one in their direction (a slider takes
// its own), Enter and Space activate the focused control. A control reached by the keyboard gets
// a focus ring drawn over everything (two bands, dark and light, so one of them stands out
// against any colour); a pointer press hides it until the keyboard moves the focus again.
class EventSystem : public System {
public:
    EventSystem();  // for the current runtime
    explicit EventSystem(Runtime& runtime);

    static EventSystem* Of(const Runtime& runtime);
    static EventSystem* Current();

    // The logical screen size every root canvas covers; the front end changes it when the
    // window is resized.
    Vector2 screenSize{540, 960};
    // How many of the device's own pixels one layout unit covers (CSS pixels in a browser, the
    // window's points on the desktop): what a finger meets and an eye reads is judged in them.
    float pixelsPerUnit = 1;
    // How far a pressed pointer moves before a drag starts.
    float dragThreshold = 10;

    // Input from the host, handled at the start of the next frame.
    void PointerDown(Vector2 position);
    void PointerMove(Vector2 position);
    void PointerUp(Vector2 position);
    // Move there, press and release: a click on what is under the point.
    void Tap(Vector2 position);
    void Scroll(Vector2 position, float delta);
    // Typed text for the focused input field (UTF-8).
    void TypeText(std::string utf8);
    // A key as the keyboard (or a phone's back key) reports it, the way every front end and the
    // script driver hand keys over: down from the next frame until KeyUp for components that read
    // Input (the back key), and handled by the UI in order with the rest of the queued input:
    // focus (Tab, Shift-Tab, arrows), editing (Backspace), activating (Enter, Space), the back key
    // on the topmost overlay.
    void KeyDown(Key key);
    void KeyUp(Key key);
    // KeyDown and KeyUp at once.
    void PressKey(Key key);
    bool hasQueuedInput() const { return !queue_.empty(); }

    // Hit testing now, against the current state of the UI.
    Object* Raycast(Vector2 screenPoint) const;
    std::vector<Object*> RaycastAll(Vector2 screenPoint) const;
    // The centre of an object's rectangle on the screen, with layout applied.
    Vector2 ScreenCenter(const Object& object) const;
    // Whether a tap at the object's centre would land on it (or one of its descendants): it is
    // shown, not covered, not clipped away and a raycast target is there.
    bool Reaches(const Object& object) const;
    UIFrame BuildFrame() const { return runtime_ ? UIFrame::Build(*runtime_) : UIFrame{}; }
    // The kept UI frame, built again first when the tree or the screen size changed since.
    const UIFrame& CurrentFrame() const;
    // How many times the kept frame was built, for inspection.
    std::uint64_t framesBuilt() const { return framesBuilt_; }

    // Selection. An object outside the topmost overlay is not selected.
    Object* selectedObject() const { return selected_.get(); }
    void SetSelectedObject(Object* object);
    bool alreadySelecting() const { return selecting_; }

    // The topmost shown overlay's object, or nullptr when none is shown.
    Object* TopmostOverlay() const;
    // Whether input may reach the object: no overlay is shown, or it lies inside the topmost one.
    bool InInputScope(const Object& object) const;
    // Whether the keyboard focus may go to the control: it is interactable and navigable, inside
    // the topmost overlay, on the screen and not covered (a tap at its centre would reach it);
    // one scrolled out of its view counts when the view itself is not covered (the focus scrolls
    // it into view).
    bool CanFocus(const Selectable& control) const;
    // The controls Tab moves through, in reading order.
    std::vector<Selectable*> FocusOrder() const;
    // Whether the keyboard moved the focus last (the focus ring shows), not a pointer press.
    bool focusVisible() const { return focusVisible_; }
    // The focus ring's root object, once it was needed (kept across scene loads; hidden while no
    // focus shows), and its two bands' colours.
    Object* focusRing() const { return ring_.get(); }
    Color focusRingOuter{0.1f, 0.1f, 0.1f, 1};
    Color focusRingInner{1, 1, 1, 1};
    // The ring's bands, outside the control's rectangle: the inner one next to it, the outer one
    // around that.
    static constexpr float kRingInnerWidth = 2;
    static constexpr float kRingOuterWidth = 3;

    // Pointer state, for inspection.
    Vector2 pointerPosition() const { return pointer_; }
    bool isPointerDown() const { return down_; }
    bool isDragging() const { return dragging_; }
    Object* hoveredObject() const { return hovered_.get(); }

    void EarlyUpdate(Runtime& runtime) override;
    void AfterFrame(Runtime& runtime) override;
    void OnSceneUnloading(Runtime& runtime) override;
    bool WantsNextFrame(const Runtime&) const override { return !queue_.empty(); }
    bool ChangedDrawing(const Runtime&) const override { return drawState_ != drawnBefore_; }
    // The hash of the picture at the end of the last frame (UIFrame::DrawState).
    std::uint64_t drawState() const { return drawState_; }

    // The first object from `start` up through its ancestors that has an active and enabled
    // component implementing I.
    template <typename I>
    static Object* FindHandler(Object* start);
    // Calls f on every active and enabled component of `target` implementing I; exceptions are
    // logged. True when there was one.
    template <typename I, typename F>
    static bool Execute(Object* target, const char* step, F&& f);

    // Handles the queue now (the frame loop does it in EarlyUpdate).
    void ProcessQueue();

private:
    enum class Kind { Down, Move, Up, Scroll, Text, Key };
    struct Queued {
        Kind kind = Kind::Move;
        Vector2 position;
        float delta = 0;
        std::string text;
        Key key = Key::Enter;
    };

    void Push(Kind kind, Vector2 p, float delta = 0, std::string text = {}, Key key = Key::Enter);
    // Each returns the object hit at the point.
    Object* HandleMove(Vector2 p);
    void HandleDown(Vector2 p);
    void HandleUp(Vector2 p);
    void HandleScroll(Vector2 p, float delta);
    void HandleText(const std::string& text);
    void HandleKey(Key key);
    void HandleBack(Runtime& runtime);
    void UpdateHover(Object* hit, const PointerEventData& data);
    Object* ScopedHit(const UIFrame& frame, Vector2 p) const;
    void Navigate(Selectable* target);
    Selectable* NextInFocusOrder(int step) const;
    bool Submit(Object* target);
    void KeepFocusInScope();
    void UpdateRing(Runtime& runtime);
    PointerEventData MakeData(Vector2 p, Object* hit) const;
    void ResetPointer();

    Runtime* runtime_;
    mutable UIFrame frame_;
    mutable bool frameKept_ = false;
    mutable std::uint64_t frameVersion_ = 0;
    mutable Vector2 frameScreen_;
    mutable std::uint64_t framesBuilt_ = 0;
    std::uint64_t drawState_ = 0, drawnBefore_ = 1;
    std::vector<Queued> queue_;
    Ref<Object> selected_;
    bool selecting_ = false;
    bool focusVisible_ = false;
    // The overlays shown, lowest first, each with the selection it found when it came up.
    struct ShownOverlay {
        Ref<Object> overlay;
        Ref<Object> focusBefore;
    };
    std::vector<ShownOverlay> overlays_;
    Ref<Object> focusSeen_;  // the selection as the last event left it
    Ref<Object> focusInto_;  // an overlay that came up while the keyboard was in use
    Ref<Object> ring_;

    Vector2 pointer_{-1e6f, -1e6f};
    Ref<Object> hovered_;
    std::vector<Ref<Object>> entered_;  // the hovered object and its ancestors, leaf first
    bool down_ = false;
    bool dragging_ = false;
    bool eligibleForClick_ = false;
    Vector2 pressPosition_;
    Ref<Object> pressHandler_, clickHandler_, dragHandler_;
};

template <typename I>
Object* EventSystem::FindHandler(Object* start) {
    for (Object* o = start; o; o = o->parent()) {
        if (o->isDestroyed()) continue;
        for (const auto& c : o->components())
            if (c->alive() && c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return o;
    }
    return nullptr;
}

template <typename I, typename F>
bool EventSystem::Execute(Object* target, const char* step, F&& f) {
    if (!target || target->isDestroyed()) return false;
    std::vector<Ref<Component>> found;
    for (const auto& c : target->components())
        if (c->alive() && c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) found.emplace_back(c.get());
    for (const auto& ref : found) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        Runtime::Guard(step, c, [&] { f(*dynamic_cast<I*>(c)); });
    }
    return !found.empty();
}

}  // namespace Engine
