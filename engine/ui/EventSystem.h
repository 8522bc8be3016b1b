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
    // A key press: seen by components through Input during the next frame (the back key) and
    // used by the UI for navigation (Tab, arrows), editing (Backspace) and submitting (Enter).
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

    // Selection.
    Object* selectedObject() const { return selected_.get(); }
    void SetSelectedObject(Object* object);
    bool alreadySelecting() const { return selecting_; }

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
    void UpdateHover(Object* hit, const PointerEventData& data);
    void Navigate(Selectable* target);
    Selectable* NextInTabOrder() const;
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
