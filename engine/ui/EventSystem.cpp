/*
 * Turns queued pointer, text and key input into calls on the handler interfaces of UI components,
 * and keeps the selection, hover and press state between events. EarlyUpdate drains the queue in
 * order; pointer events go through HandleMove, which hit-tests the kept UI frame and updates hover
 * and drag before the press, release or scroll step runs. Keys and text go to the selected object
 * instead. AfterFrame rebuilds the kept frame once everything has moved, so the next frame's input
 * and the redraw check work from the same picture.
 */
#include "engine/ui/EventSystem.h"

#include "engine/ui/Dropdown.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectLayout.h"
#include "engine/ui/Selectable.h"

namespace Engine {

// With no current runtime this leaves runtime_ null; CurrentFrame then returns an empty frame
// until EarlyUpdate or AfterFrame binds one.
EventSystem::EventSystem() : runtime_(Runtime::Current()) {}
EventSystem::EventSystem(Runtime& runtime) : runtime_(&runtime) {}

EventSystem* EventSystem::Of(const Runtime& runtime) { return runtime.GetSystem<EventSystem>(); }

EventSystem* EventSystem::Current() {
    Runtime* r = Runtime::Current();
    return r ? Of(*r) : nullptr;
}

// ---- queue ----

void EventSystem::Push(Kind kind, Vector2 p, float delta, std::string text, Key key) {
    Queued q;
    q.kind = kind;
    q.position = p;
    q.delta = delta;
    q.text = std::move(text);
    q.key = key;
    queue_.push_back(std::move(q));
}

void EventSystem::PointerDown(Vector2 p) { Push(Kind::Down, p); }
void EventSystem::PointerMove(Vector2 p) { Push(Kind::Move, p); }
void EventSystem::PointerUp(Vector2 p) { Push(Kind::Up, p); }
// No move is queued, because HandleDown starts with HandleMove and so updates hover at the point
// first.
void EventSystem::Tap(Vector2 p) {
    PointerDown(p);
    PointerUp(p);
}
void EventSystem::Scroll(Vector2 p, float delta) { Push(Kind::Scroll, p, delta); }
void EventSystem::TypeText(std::string utf8) { Push(Kind::Text, {}, 0, std::move(utf8)); }
void EventSystem::PressKey(Key key) {
    // The key takes two routes: Input, for components that poll it, and this queue, for the UI.
    // Without a runtime only the second is fed.
    if (runtime_) {
        runtime_->input().QueueKeyDown(key);
        runtime_->input().QueueKeyUp(key);
    }
    Push(Kind::Key, {}, 0, {}, key);
}

void EventSystem::EarlyUpdate(Runtime& runtime) {
    runtime_ = &runtime;
    // A selection whose object is gone or hidden is dropped.
    if (Object* sel = selected_.get(); sel && !sel->activeInHierarchy()) SetSelectedObject(nullptr);
    // The back key closes an open dropdown list and goes no further.
    if (runtime.input().GetKeyDown(Key::Back) && Dropdown::HideOpenLists(runtime))
        runtime.input().ConsumeKeyDown(Key::Back);
    // Layout is up to date before the components' steps read rectangles: kept from the end of
    // the last frame, or built again when the tree changed since.
    (void)CurrentFrame();
    ProcessQueue();
}

const UIFrame& EventSystem::CurrentFrame() const {
    if (!runtime_) {
        static const UIFrame none;
        return none;
    }
    // The version is stored after the build, so a change of version made by the build itself does
    // not cause another one. The returned reference is to frame_, which the next rebuild
    // overwrites, so don't hold it across handler calls.
    if (!frameKept_ || frameVersion_ != runtime_->structureVersion() || !(frameScreen_ == screenSize)) {
        frame_ = UIFrame::Build(*runtime_);
        frameVersion_ = runtime_->structureVersion();
        frameScreen_ = screenSize;
        frameKept_ = true;
        ++framesBuilt_;
    }
    return frame_;
}

void EventSystem::AfterFrame(Runtime& runtime) {
    runtime_ = &runtime;
    // Components, routines and tweens have moved things: built once, after all of them.
    frameKept_ = false;
    const UIFrame& frame = CurrentFrame();
    // Tints are updated before the draw state is taken below.
    for (const UIElement& e : frame.elements())
        if (e.selectable) e.selectable->UpdateTint(e.interactable);
    // ChangedDrawing compares these two values. They start out different (0 and 1), so it reports
    // a change before the first frame has been built.
    drawnBefore_ = drawState_;
    drawState_ = frame.DrawState();
}

void EventSystem::ProcessQueue() {
    // The queue is moved out first, so input pushed by a handler lands in the emptied queue_ and
    // waits for the next run instead of disturbing this loop.
    auto queue = std::move(queue_);
    queue_.clear();
    for (const Queued& q : queue) {
        switch (q.kind) {
            case Kind::Down: HandleDown(q.position); break;
            case Kind::Move: HandleMove(q.position); break;
            case Kind::Up: HandleUp(q.position); break;
            case Kind::Scroll: HandleScroll(q.position, q.delta); break;
            case Kind::Text: HandleText(q.text); break;
            case Kind::Key: HandleKey(q.key); break;
        }
    }
}

void EventSystem::OnSceneUnloading(Runtime&) {
    // State is dropped silently: no deselect, exit, release or end-drag call is made. The pointer
    // position and queued input stay.
    selected_.reset();
    hovered_.reset();
    entered_.clear();
    ResetPointer();
}

void EventSystem::ResetPointer() {
    down_ = false;
    dragging_ = false;
    eligibleForClick_ = false;
    pressHandler_.reset();
    clickHandler_.reset();
    dragHandler_.reset();
}

// ---- hit testing ----

Object* EventSystem::Raycast(Vector2 p) const { return BuildFrame().RaycastObject(p); }

std::vector<Object*> EventSystem::RaycastAll(Vector2 p) const {
    std::vector<Object*> out;
    for (const UIElement* e : BuildFrame().RaycastAll(p)) out.push_back(e->object);
    return out;
}

Vector2 EventSystem::ScreenCenter(const Object& object) const {
    const UIFrame frame = BuildFrame();  // applies layout
    // An object without an element in the frame falls back to its world rectangle, read after the
    // build has applied layout.
    if (const UIElement* e = frame.Find(&object)) return e->center();
    return RectLayout::WorldCenter(object);
}

bool EventSystem::Reaches(const Object& object) const {
    const UIFrame frame = BuildFrame();
    const UIElement* e = frame.Find(&object);
    if (!e) return false;
    const UIElement* hit = frame.Raycast(e->center());
    // A hit on a descendant counts, so a label covering the middle of its button does not make the
    // button unreachable.
    return hit && (hit->object == &object || hit->object->IsChildOf(object));
}

PointerEventData EventSystem::MakeData(Vector2 p, Object* hit) const {
    PointerEventData d;
    d.position = p;
    // The delta is taken from pointer_, which HandleMove stores last. Moving from (100, 200) to
    // (103, 200) gives (3, 0) there, while press, release and scroll data, made after HandleMove,
    // have a delta of zero.
    d.delta = p - pointer_;
    d.pressPosition = pressPosition_;
    d.dragging = dragging_;
    d.hit = hit;
    return d;
}

// ---- pointer ----

void EventSystem::UpdateHover(Object* hit, const PointerEventData& data) {
    // Going from button A to button B in the same panel, the old chain is A, panel, root and the
    // new one B, panel, root: A gets an exit, B an enter, and the shared ancestors hear nothing.
    std::vector<Object*> chain;
    for (Object* o = hit; o; o = o->parent()) chain.push_back(o);
    // Exits for what is no longer under the pointer, then enters for what newly is; leaf first.
    std::vector<Ref<Object>> old = std::move(entered_);
    entered_.clear();
    for (const auto& ref : old) {
        Object* o = ref.get();
        if (!o || std::find(chain.begin(), chain.end(), o) != chain.end()) continue;
        Execute<IPointerExitHandler>(o, "OnPointerExit", [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    }
    for (Object* o : chain) {
        const bool was = std::any_of(old.begin(), old.end(), [&](const Ref<Object>& r) { return r.get() == o; });
        if (!was)
            Execute<IPointerEnterHandler>(o, "OnPointerEnter",
                                          [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
        entered_.emplace_back(o);
    }
    hovered_ = hit;
}

// Presses, releases and scrolls pass through here too, so each of them can update hover and start
// or continue a drag.
Object* EventSystem::HandleMove(Vector2 p) {
    const UIFrame& frame = CurrentFrame();
    Object* hit = frame.RaycastObject(p);
    PointerEventData data = MakeData(p, hit);
    UpdateHover(hit, data);
    if (down_ && dragHandler_) {
        if (!dragging_) {
            const Vector2 d = p - pressPosition_;
            // The distance is a straight line from the press point: with a threshold of 10, an
            // offset of (6, 8) starts a drag and (6, 7), about 9.2, does not.
            if (std::sqrt(d.x * d.x + d.y * d.y) >= dragThreshold) {
                dragging_ = true;
                data.dragging = true;
                // A drag takes over the press: no click follows it.
                eligibleForClick_ = false;
                // A separate press handler gets its release now and is forgotten, so HandleUp does
                // not send a second one. When one object handles both, its release waits for the
                // real one.
                if (pressHandler_.get() != dragHandler_.get()) {
                    Execute<IPointerUpHandler>(pressHandler_.get(), "OnPointerUp",
                                               [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
                    pressHandler_.reset();
                }
                Execute<IBeginDragHandler>(dragHandler_.get(), "OnBeginDrag",
                                           [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
            }
        }
        // The move that starts the drag also delivers the first OnDrag, right after OnBeginDrag.
        // Later moves skip the threshold test, even back near the press point.
        if (dragging_) Execute<IDragHandler>(dragHandler_.get(), "OnDrag", [&](IDragHandler& h) { h.OnDrag(data); });
    }
    pointer_ = p;
    return hit;
}

void EventSystem::HandleDown(Vector2 p) {
    if (down_) HandleUp(pointer_);  // a press without a release: close it first
    // This runs while down_ is still false, so travelling to the press point cannot count as a
    // drag.
    Object* hit = HandleMove(p);
    down_ = true;
    dragging_ = false;
    pressPosition_ = p;
    PointerEventData data = MakeData(p, hit);
    // Pressing something that cannot be selected clears the selection; a selectable takes it
    // in its own press step.
    if (FindHandler<ISelectHandler>(hit) != selected_.get()) SetSelectedObject(nullptr);
    // The three handlers are looked up separately and may be different ancestors: a button can
    // take the press and click while a container around it takes the drag. They are stored before
    // OnPointerDown runs, so what that handler changes does not alter the choice.
    Object* press = FindHandler<IPointerDownHandler>(hit);
    pressHandler_ = press;
    clickHandler_ = FindHandler<IPointerClickHandler>(hit);
    dragHandler_ = FindHandler<IDragHandler>(hit);
    eligibleForClick_ = clickHandler_.get() != nullptr;
    if (press)
        Execute<IPointerDownHandler>(press, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::HandleUp(Vector2 p) {
    if (!down_) return;
    // The hit is the one of the move to the release point (taken before any drag step).
    Object* hit = HandleMove(p);
    PointerEventData data = MakeData(p, hit);
    if (Object* press = pressHandler_.get())
        Execute<IPointerUpHandler>(press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    Object* click = clickHandler_.get();
    // The release only has to resolve to the same click handler, not the same hit object: pressing
    // a button's label and releasing on its background still clicks.
    if (eligibleForClick_ && click && FindHandler<IPointerClickHandler>(hit) == click)
        Execute<IPointerClickHandler>(click, "OnPointerClick",
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    // The order on release is up, then click or end of drag. Both cannot happen, since starting a
    // drag clears eligibleForClick_.
    if (dragging_)
        Execute<IEndDragHandler>(dragHandler_.get(), "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    ResetPointer();
}

void EventSystem::HandleScroll(Vector2 p, float delta) {
    Object* hit = HandleMove(p);
    PointerEventData data = MakeData(p, hit);
    data.scrollDelta = delta;
    Execute<IScrollHandler>(FindHandler<IScrollHandler>(hit), "OnScroll", [&](IScrollHandler& h) { h.OnScroll(data); });
}

// ---- selection and keys ----

void EventSystem::SetSelectedObject(Object* object) {
    // Refuses calls made from inside OnSelect or OnDeselect, which would otherwise nest one
    // selection change in another.
    if (selecting_) {
        Log::Warning("Attempting to select " + (object ? Printable(object->name) : std::string("nothing")) +
                     " while already selecting an object.");
        return;
    }
    if (object == selected_.get()) return;
    selecting_ = true;
    Object* old = selected_.get();
    // Stored before the callbacks, so both handlers already see the new selection. Null clears it,
    // and only the deselect is sent.
    selected_ = object;
    Execute<IDeselectHandler>(old, "OnDeselect", [](IDeselectHandler& h) { h.OnDeselect(); });
    Execute<ISelectHandler>(object, "OnSelect", [](ISelectHandler& h) { h.OnSelect(); });
    selecting_ = false;
}

void EventSystem::HandleText(const std::string& text) {
    Execute<ITextInputHandler>(selected_.get(), "OnTextInput", [&](ITextInputHandler& h) { h.OnTextInput(text); });
}

void EventSystem::Navigate(Selectable* target) {
    // A null target, meaning there is nowhere to go, keeps the current selection.
    if (target) SetSelectedObject(&target->object());
}

Selectable* EventSystem::NextInTabOrder() const {
    std::vector<Selectable*> order;
    const UIFrame& frame = CurrentFrame();
    // Tab order is the order of the frame's elements. An object enters at most once, through its
    // first usable Selectable.
    for (const UIElement& e : frame.elements()) {
        if (!e.interactable) continue;
        for (auto* s : e.object->GetComponents<Selectable>()) {
            if (s->IsInteractable() && s->navigation.mode != Selectable::Navigation::Mode::None) {
                order.push_back(s);
                break;
            }
        }
    }
    if (order.empty()) return nullptr;
    Object* sel = selected_.get();
    // Wraps around: with three entries, index 2 leads to (2 + 1) % 3 = 0. A selection that is
    // absent from the list, or none, starts at the front.
    for (size_t i = 0; i < order.size(); ++i)
        if (&order[i]->object() == sel) return order[(i + 1) % order.size()];
    return order.front();
}

void EventSystem::HandleKey(Key key) {
    Object* sel = selected_.get();
    bool used = false;
    // The call stands left of the || so that every text handler on the object gets the key, even
    // after one has used it.
    Execute<ITextInputHandler>(sel, "OnKeyInput", [&](ITextInputHandler& h) { used = h.OnKeyInput(key) || used; });
    if (used) return;
    Selectable* current = sel ? sel->GetComponent<Selectable>() : nullptr;
    switch (key) {
        case Key::Tab: Navigate(NextInTabOrder()); break;
        case Key::Up:
            if (current) Navigate(current->FindSelectableOnUp());
            break;
        case Key::Down:
            if (current) Navigate(current->FindSelectableOnDown());
            break;
        case Key::Left:
            if (current) Navigate(current->FindSelectableOnLeft());
            break;
        case Key::Right:
            if (current) Navigate(current->FindSelectableOnRight());
            break;
        case Key::Enter: Execute<ISubmitHandler>(sel, "OnSubmit", [](ISubmitHandler& h) { h.OnSubmit(); }); break;
        // Neither key navigates or submits; here they matter only to the text handlers above.
        case Key::Back:
        case Key::Backspace: break;
    }
}

}  // namespace Engine
