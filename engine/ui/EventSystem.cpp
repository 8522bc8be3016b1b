/*
 * Queues pointer, wheel, text and key input and works it off in EarlyUpdate, turning it into
 * handler calls on the objects concerned. Pointer events are resolved against a kept UI frame,
 * which is rebuilt when the tree's version or the screen size changes and again in AfterFrame. The
 * topmost overlay bounds what can be hit, selected or submitted to, and a stack of shown overlays
 * remembers which focus to bring back. The selection steers keyboard navigation in reading order
 * and the focus ring, which AfterFrame places before it takes the new draw state.
 */
#include "engine/ui/EventSystem.h"

#include "engine/ui/Dropdown.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace Engine {

// With no current runtime the pointer stays null: events still queue, and CurrentFrame gives an
// empty frame. EarlyUpdate and AfterFrame set it.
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
// Both halves are only queued, so the click comes when the queue is next worked off. With no
// distance between them no drag can start, as long as dragThreshold is above 0.
void EventSystem::Tap(Vector2 p) {
    PointerDown(p);
    PointerUp(p);
}
void EventSystem::Scroll(Vector2 p, float delta) { Push(Kind::Scroll, p, delta); }
void EventSystem::TypeText(std::string utf8) { Push(Kind::Text, {}, 0, std::move(utf8)); }
// The key goes two ways: into the runtime's input, where HandleBack asks for it with GetKeyDown,
// and into this queue, which brings it to the selected object. A release goes to the input alone.
void EventSystem::KeyDown(Key key) {
    if (runtime_) runtime_->input().QueueKeyDown(key);
    Push(Kind::Key, {}, 0, {}, key);
}
void EventSystem::KeyUp(Key key) {
    if (runtime_) runtime_->input().QueueKeyUp(key);
}
void EventSystem::PressKey(Key key) {
    KeyDown(key);
    KeyUp(key);
}

void EventSystem::EarlyUpdate(Runtime& runtime) {
    runtime_ = &runtime;
    // A selection whose object is gone or hidden is dropped.
    if (Object* sel = selected_.get(); sel && !sel->activeInHierarchy()) SetSelectedObject(nullptr);
    // Layout is up to date before the components' steps read rectangles: kept from the end of
    // the last frame, or built again when the tree changed since.
    (void)CurrentFrame();
    // Takes in overlays that came or went since the last frame; ProcessQueue does so only when it
    // has an event to handle.
    KeepFocusInScope();
    HandleBack(runtime);
    ProcessQueue();
}

void EventSystem::HandleBack(Runtime& runtime) {
    // Asked of the input rather than the queue, so Back is acted on at most once in an
    // EarlyUpdate.
    if (!runtime.input().GetKeyDown(Key::Back)) return;
    // The back key closes an open dropdown list and goes no further.
    if (Dropdown::HideOpenLists(runtime)) {
        runtime.input().ConsumeKeyDown(Key::Back);
        return;
    }
    // The topmost overlay's cancel button takes it; without one it goes on to the app.
    Object* top = TopmostOverlay();
    auto* overlay = top ? top->GetComponent<Overlay>() : nullptr;
    if (!overlay) return;
    if (Selectable* cancel = overlay->cancelButton.get()) {
        // The key is left unconsumed here, so it goes on to the app. hideOnBack is not tried
        // either: it counts only for an overlay without a cancel button.
        if (!cancel->IsInteractable() || !InInputScope(cancel->object())) return;
        runtime.input().ConsumeKeyDown(Key::Back);
        Submit(&cancel->object());
    } else if (overlay->hideOnBack) {
        runtime.input().ConsumeKeyDown(Key::Back);
        // The next KeepFocusInScope finds the overlay inactive and brings back the focus from
        // before it.
        top->SetActive(false);
    }
}

// The reference is to the kept frame itself, so a rebuild replaces the elements behind it.
// Pointers to its elements must not be held across calls that may build it anew.
const UIFrame& EventSystem::CurrentFrame() const {
    if (!runtime_) {
        static const UIFrame none;
        return none;
    }
    if (!frameKept_ || frameVersion_ != runtime_->structureVersion() || !(frameScreen_ == screenSize)) {
        frame_ = UIFrame::Build(*runtime_);
        // Read after the build, so that a version step made during the build does not make the
        // fresh frame stale at once.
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
    for (const UIElement& e : frame.elements())
        if (e.selectable) e.selectable->UpdateTint(e.interactable);
    // What the frame's steps opened or closed.
    KeepFocusInScope();
    // Comes after the focus has settled, since that step can still move or drop the selection the
    // ring goes around.
    UpdateRing(runtime);
    drawnBefore_ = drawState_;
    // The frame is asked for again because placing the ring may have dropped the kept one, and the
    // ring's new place belongs in the draw state.
    drawState_ = CurrentFrame().DrawState();
}

void EventSystem::ProcessQueue() {
    // Taken out first: an event pushed by a handler during the loop lands in queue_ and waits for
    // the next EarlyUpdate, instead of growing the container being walked.
    auto queue = std::move(queue_);
    // A moved-from container may hold anything valid, so it is emptied explicitly.
    queue_.clear();
    for (const Queued& q : queue) {
        // What the last event's handler opened or closed decides where this one may go.
        KeepFocusInScope();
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

// Lets go of the references into the scene without sending exit, deselect or release events. The
// ring is kept, since it lives in the runtime's kept scene.
void EventSystem::OnSceneUnloading(Runtime&) {
    selected_.reset();
    hovered_.reset();
    entered_.clear();
    overlays_.clear();
    focusSeen_.reset();
    focusInto_.reset();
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
    if (const UIElement* e = frame.Find(&object)) return e->center();
    return RectLayout::WorldCenter(object);
}

// Tests the centre alone: an object covered there does not count as reached, even with its edges
// free. A hit on a descendant counts, because pointer events climb from the hit object to its
// ancestors.
bool EventSystem::Reaches(const Object& object) const {
    const UIFrame frame = BuildFrame();
    const UIElement* e = frame.Find(&object);
    if (!e) return false;
    const UIElement* hit = frame.Raycast(e->center());
    return hit && (hit->object == &object || hit->object->IsChildOf(object));
}

PointerEventData EventSystem::MakeData(Vector2 p, Object* hit) const {
    PointerEventData d;
    d.position = p;
    // Measured from pointer_, which HandleMove updates at its end. From (100, 200) to (110, 205)
    // the move carries (10, 5); data made for a press or release after that move carries (0, 0).
    d.delta = p - pointer_;
    d.pressPosition = pressPosition_;
    d.dragging = dragging_;
    d.hit = hit;
    return d;
}

// ---- pointer ----

void EventSystem::UpdateHover(Object* hit, const PointerEventData& data) {
    // The hit object and its ancestors up to the root. Without a hit the chain is empty, so
    // whatever was entered before gets its exit.
    std::vector<Object*> chain;
    for (Object* o = hit; o; o = o->parent()) chain.push_back(o);
    // Exits for what is no longer under the pointer, then enters for what newly is; leaf first.
    std::vector<Ref<Object>> old = std::move(entered_);
    entered_.clear();
    // Going from button A to its sibling B in panel P, the old chain is A, P and the new one B, P:
    // A gets an exit, B an enter, and P, being in both, hears nothing.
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
        // Recorded whether or not the object has a handler or was entered before, so the next move
        // compares against the whole chain.
        entered_.emplace_back(o);
    }
    hovered_ = hit;
}

// A hit outside the topmost overlay becomes no hit at all; the search does not go on to something
// else under the point.
Object* EventSystem::ScopedHit(const UIFrame& frame, Vector2 p) const {
    Object* hit = frame.RaycastObject(p);
    return hit && InInputScope(*hit) ? hit : nullptr;
}

// The common first step of a press, a release and a wheel turn too: it brings hover and drag up to
// the point and returns the hit, taken before the handlers it calls can change the tree.
Object* EventSystem::HandleMove(Vector2 p) {
    const UIFrame& frame = CurrentFrame();
    Object* hit = ScopedHit(frame, p);
    PointerEventData data = MakeData(p, hit);
    UpdateHover(hit, data);
    // A press that found no drag handler never becomes a drag, so it can travel any distance and
    // still click if it ends on the same click handler.
    if (down_ && dragHandler_) {
        if (!dragging_) {
            const Vector2 d = p - pressPosition_;
            // Straight distance from the press point, not the length of the path. With a threshold
            // of 10, a press at (100, 100) moved to (106, 108) gives sqrt(36 + 64) = 10 and starts
            // the drag.
            if (std::sqrt(d.x * d.x + d.y * d.y) >= dragThreshold) {
                dragging_ = true;
                data.dragging = true;
                // A drag takes over the press: no click follows it.
                eligibleForClick_ = false;
                // A press handler on another object, such as a button inside a draggable list, is
                // released now so it does not stay pressed during the drag; the reset keeps
                // HandleUp from releasing it twice. If both are one object, its release comes at
                // the end.
                if (pressHandler_.get() != dragHandler_.get()) {
                    Execute<IPointerUpHandler>(pressHandler_.get(), "OnPointerUp",
                                               [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
                    pressHandler_.reset();
                }
                Execute<IBeginDragHandler>(dragHandler_.get(), "OnBeginDrag",
                                           [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
            }
        }
        // Tested anew after the block above, so the move that starts a drag also sends its first
        // OnDrag, right after OnBeginDrag.
        if (dragging_) Execute<IDragHandler>(dragHandler_.get(), "OnDrag", [&](IDragHandler& h) { h.OnDrag(data); });
    }
    // Set last, because MakeData above needs the previous position for the delta.
    pointer_ = p;
    return hit;
}

void EventSystem::HandleDown(Vector2 p) {
    if (down_) HandleUp(pointer_);  // a press without a release: close it first
    // A press puts the focus ring away; Navigate, or an arrow key taken by a control, brings it
    // back.
    focusVisible_ = false;
    Object* hit = HandleMove(p);
    // Set after the move, so the way to the press point cannot start a drag, and together with the
    // press position before MakeData, which copies that and the drag flag.
    down_ = true;
    dragging_ = false;
    pressPosition_ = p;
    PointerEventData data = MakeData(p, hit);
    // Pressing something that cannot be selected clears the selection; a selectable takes it
    // in its own press step.
    if (FindHandler<ISelectHandler>(hit) != selected_.get()) SetSelectedObject(nullptr);
    // The three handlers are looked up separately and may be different objects: a press can land
    // on a button while its drag belongs to an ancestor. They are fixed before OnPointerDown runs,
    // which may change the tree.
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
    // The release has to lead up to the same click handler as the press. Pressing a button's label
    // and releasing on its background still clicks, since both climb to the button.
    if (eligibleForClick_ && click && FindHandler<IPointerClickHandler>(hit) == click)
        Execute<IPointerClickHandler>(click, "OnPointerClick",
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    if (dragging_)
        Execute<IEndDragHandler>(dragHandler_.get(), "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    // Cleared after the calls above, which need the handlers and the drag flag. Hover and
    // selection stay as they are.
    ResetPointer();
}

void EventSystem::HandleScroll(Vector2 p, float delta) {
    Object* hit = HandleMove(p);
    PointerEventData data = MakeData(p, hit);
    data.scrollDelta = delta;
    // Goes to the nearest object, from the hit upwards, that handles scrolling, so a wheel turn
    // over a list's item can scroll the list.
    Execute<IScrollHandler>(FindHandler<IScrollHandler>(hit), "OnScroll", [&](IScrollHandler& h) { h.OnScroll(data); });
}

// ---- selection and keys ----

void EventSystem::SetSelectedObject(Object* object) {
    // selecting_ is set while the handlers below run, so a select or deselect handler that tries
    // to change the selection is refused with a warning instead of nesting.
    if (selecting_) {
        Log::Warning("Attempting to select " + (object ? Printable(object->name) : std::string("nothing")) +
                     " while already selecting an object.");
        return;
    }
    if (object == selected_.get()) return;
    if (object && !InInputScope(*object)) return;  // behind the topmost overlay
    selecting_ = true;
    Object* old = selected_.get();
    // Changed before either handler is called, so OnDeselect already sees the new selection.
    selected_ = object;
    Execute<IDeselectHandler>(old, "OnDeselect", [](IDeselectHandler& h) { h.OnDeselect(); });
    Execute<ISelectHandler>(object, "OnSelect", [](ISelectHandler& h) { h.OnSelect(); });
    selecting_ = false;
}

void EventSystem::HandleText(const std::string& text) {
    // Offered to the selected object itself, with no search through its ancestors as for pointer
    // events.
    Execute<ITextInputHandler>(selected_.get(), "OnTextInput", [&](ITextInputHandler& h) { h.OnTextInput(text); });
}

// ---- overlays and focus ----

Object* EventSystem::TopmostOverlay() const {
    // Subtrees are contiguous in draw order, so the overlay drawn last is the topmost one, and an
    // overlay inside another one comes after it.
    const UIFrame& frame = CurrentFrame();
    const auto& elements = frame.elements();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        auto* overlay = it->object->GetComponent<Overlay>();
        if (overlay && overlay->enabled()) return it->object;
    }
    return nullptr;
}

bool EventSystem::InInputScope(const Object& object) const {
    const Object* top = TopmostOverlay();
    return !top || &object == top || object.IsChildOf(*top);
}

namespace {
bool OnScreen(Vector2 p, Vector2 screen) { return p.x >= 0 && p.y >= 0 && p.x <= screen.x && p.y <= screen.y; }

// The scroll view the object lies in (its nearest), or nullptr.
ScrollRect* ScrollViewOf(const Object& object) {
    // Starts at the parent, so a scroll view is not its own answer. Calling this again with the
    // view found climbs through nested views.
    for (Object* o = object.parent(); o; o = o->parent())
        if (auto* scroll = o->GetComponent<ScrollRect>(); scroll && scroll->isActiveAndEnabled()) return scroll;
    return nullptr;
}
}  // namespace

bool EventSystem::CanFocus(const Selectable& control) const {
    // What the control itself can tell is asked first; the tests that need the frame and a raycast
    // follow.
    if (!control.IsInteractable() || control.navigation.mode == Selectable::Navigation::Mode::None ||
        !control.TakesKeyboardFocus())
        return false;
    const UIFrame& frame = CurrentFrame();
    const UIElement* e = frame.Find(&control.object());
    if (!e || !e->interactable || !e->blocksRaycasts || !InInputScope(control.object())) return false;
    auto reaches = [&](const UIElement& at, const Object& target) {
        // A control has to be hit at its centre, and that centre has to be on the screen: one that
        // is covered there, or still sliding in, cannot take the focus yet.
        const Vector2 c = at.center();
        if (!OnScreen(c, screenSize)) return false;
        const UIElement* hit = frame.Raycast(c);
        return hit && (hit->object == &target || hit->object->IsChildOf(target));
    };
    if (e->clipped && !e->clip.Contains(e->center())) {
        // Scrolled out of its view: the view must be there to scroll it back.
        ScrollRect* scroll = ScrollViewOf(control.object());
        const UIElement* view = scroll ? frame.Find(&scroll->object()) : nullptr;
        return view && reaches(*view, scroll->object());
    }
    return reaches(*e, control.object());
}

namespace {
// A control, or a scroll view holding controls, in reading order.
struct ReadingItem {
    // An item has either a control or a view set, not both; inside is filled only for a view.
    Rect rect;
    Selectable* control = nullptr;
    Object* view = nullptr;
    std::vector<ReadingItem> inside;
};

// Rows from the top down (an item whose middle lies within the first item's height is on its
// row), each from left to right.
void SortForReading(std::vector<ReadingItem>& items) {
    // y grows upwards, so the higher top edge comes first. Being stable, the sort leaves items
    // with equal tops in draw order.
    std::stable_sort(items.begin(), items.end(), [](const ReadingItem& a, const ReadingItem& b) {
        return a.rect.y + a.rect.height > b.rect.y + b.rect.height;
    });
    std::vector<ReadingItem> out;
    out.reserve(items.size());
    std::vector<bool> taken(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i) {
        if (taken[i]) continue;
        const float top = items[i].rect.y + items[i].rect.height, bottom = items[i].rect.y;
        std::vector<size_t> row;
        for (size_t j = i; j < items.size(); ++j) {
            if (taken[j]) continue;
            // If the row's first item spans y 100 to 140, one at y 90 with height 40 has its
            // middle at 110 and joins the row; one at y 70 has it at 90 and waits for a later row.
            // j == i takes the first item in whatever its height, so no item is lost.
            const float middle = items[j].rect.y + items[j].rect.height / 2;
            if (j == i || (middle <= top && middle >= bottom)) {
                row.push_back(j);
                taken[j] = true;
            }
        }
        std::stable_sort(row.begin(), row.end(), [&](size_t a, size_t b) { return items[a].rect.x < items[b].rect.x; });
        for (size_t k : row) out.push_back(std::move(items[k]));
    }
    items = std::move(out);
    // A view is sorted within itself, so its controls stay together at the view's place and do not
    // mix with those beside it.
    for (ReadingItem& item : items) SortForReading(item.inside);
}

void Flatten(const std::vector<ReadingItem>& items, std::vector<Selectable*>& out) {
    for (const ReadingItem& item : items) {
        if (item.control) out.push_back(item.control);
        Flatten(item.inside, out);
    }
}
}  // namespace

std::vector<Selectable*> EventSystem::FocusOrder() const {
    const UIFrame& frame = CurrentFrame();
    std::vector<ReadingItem> top;
    for (const UIElement& e : frame.elements()) {
        if (!e.selectable) continue;
        Selectable* control = nullptr;
        // An object gives one stop at most, its first selectable that can take the focus, even if
        // it has several.
        for (auto* s : e.object->GetComponents<Selectable>())
            if (CanFocus(*s)) {
                control = s;
                break;
            }
        if (!control) continue;
        // The scroll views around it, outermost first.
        std::vector<Object*> views;
        for (ScrollRect* s = ScrollViewOf(*e.object); s; s = ScrollViewOf(s->object()))
            views.insert(views.begin(), &s->object());
        // Followed down from top anew for each element: adding an item to an outer level may move
        // the inside lists there, so a pointer into them must not outlive this pass.
        std::vector<ReadingItem>* level = &top;
        for (Object* view : views) {
            auto it = std::find_if(level->begin(), level->end(), [&](const ReadingItem& i) { return i.view == view; });
            if (it == level->end()) {
                const UIElement* ve = frame.Find(view);
                ReadingItem item;
                item.view = view;
                // A view that the frame does not list takes the place of the first control found
                // in it.
                item.rect = ve ? ve->worldRect : e.worldRect;
                level->push_back(std::move(item));
                it = level->end() - 1;
            }
            level = &it->inside;
        }
        ReadingItem item;
        item.control = control;
        item.rect = e.worldRect;
        level->push_back(std::move(item));
    }
    SortForReading(top);
    std::vector<Selectable*> order;
    Flatten(top, order);
    return order;
}

Selectable* EventSystem::NextInFocusOrder(int step) const {
    const std::vector<Selectable*> order = FocusOrder();
    if (order.empty()) return nullptr;
    Object* sel = selected_.get();
    // Signed, so that stepping back can go below 0 and wrap: with 3 controls, from index 0 by -1,
    // -1 % 3 is -1, plus 3 is 2, the last one.
    const auto n = static_cast<long>(order.size());
    for (long i = 0; i < n; ++i)
        if (&order[static_cast<size_t>(i)]->object() == sel)
            return order[static_cast<size_t>(((i + step) % n + n) % n)];
    // The selection is not in the order, or there is none: going forward starts at the first
    // control, going back at the last.
    return step >= 0 ? order.front() : order.back();
}

void EventSystem::Navigate(Selectable* target) {
    // Without a target, as when nothing can take the focus, the selection and the ring stay as
    // they are.
    if (!target) return;
    focusVisible_ = true;
    // Brought into view in every scroll view it lies in, the innermost first.
    for (ScrollRect* s = ScrollViewOf(target->object()); s; s = ScrollViewOf(s->object()))
        s->ScrollIntoView(target->object());
    SetSelectedObject(&target->object());
}

bool EventSystem::Submit(Object* target) {
    if (!target || !InInputScope(*target)) return false;
    // The result tells HandleKey whether Enter is done or goes on to the overlay's default button.
    return Execute<ISubmitHandler>(target, "OnSubmit", [](ISubmitHandler& h) { h.OnSubmit(); });
}

void EventSystem::KeepFocusInScope() {
    if (!runtime_) return;
    Object* top = TopmostOverlay();
    // Overlays that went: the focus they found when they came up is what comes back.
    Ref<Object> comesBack;
    // The entries stand in the order the overlays came up. With A, then B recorded and A gone,
    // both entries go and the focus from before A comes back; B, if still topmost, is recorded
    // again below.
    for (size_t i = 0; i < overlays_.size(); ++i) {
        Object* o = overlays_[i].overlay.get();
        const bool stillShown = o && !o->isDestroyed() && o->activeInHierarchy() && o->GetComponent<Overlay>();
        if (stillShown) continue;
        comesBack = overlays_[i].focusBefore;
        overlays_.erase(overlays_.begin() + static_cast<long>(i), overlays_.end());
        break;
    }
    if (top && std::none_of(overlays_.begin(), overlays_.end(),
                            [&](const ShownOverlay& s) { return s.overlay.get() == top; })) {
        // The focus it found: as the event before the one that opened it left it.
        overlays_.push_back({Ref<Object>(top), focusSeen_});
        // Moves the focus into the new overlay only if the ring was showing; after a pointer press
        // the overlay comes up without taking it.
        focusInto_ = focusVisible_ ? top : nullptr;
    }
    // Done before the focus is restored, which happens only when nothing is selected.
    if (Object* sel = selected_.get(); sel && !InInputScope(*sel)) SetSelectedObject(nullptr);
    if (Object* back = comesBack.get(); back && focusVisible_ && !selected_.get()) {
        for (auto* s : back->GetComponents<Selectable>())
            if (CanFocus(*s)) {
                SetSelectedObject(back);
                break;
            }
    }
    // An overlay that came up for the keyboard takes the focus as soon as a control of it can
    // (one that slides in takes it once it is on the screen).
    if (focusInto_.get() != top || selected_.get()) focusInto_.reset();
    // focusInto_ outlasts this call while nothing in the overlay can take the focus, so later
    // calls try again. It ends once something is selected or another overlay is topmost.
    if (top && focusInto_.get() == top && focusVisible_) {
        auto* overlay = top->GetComponent<Overlay>();
        Selectable* first = overlay ? overlay->initialFocus.get() : nullptr;
        if (!first || !CanFocus(*first)) {
            const auto order = FocusOrder();
            first = order.empty() ? nullptr : order.front();
        }
        if (first) {
            Navigate(first);
            focusInto_.reset();
        }
    }
    // Noted last, so the next call still knows the focus from before the coming event, even if
    // that event's handler changes it.
    focusSeen_ = selected_;
}

// ---- keys ----

void EventSystem::HandleKey(Key key) {
    Object* sel = selected_.get();
    bool used = false;
    // The call stands left of the ||, so a handler is still offered the key after another one has
    // used it.
    Execute<ITextInputHandler>(sel, "OnKeyInput", [&](ITextInputHandler& h) { used = h.OnKeyInput(key) || used; });
    if (used) return;
    Selectable* current = nullptr;
    if (sel)
        for (auto* s : sel->GetComponents<Selectable>())
            if (CanFocus(*s)) current = s;
    switch (key) {
        case Key::Tab: Navigate(NextInFocusOrder(1)); break;
        case Key::ShiftTab: Navigate(NextInFocusOrder(-1)); break;
        case Key::Up:
        case Key::Down:
        case Key::Left:
        case Key::Right: {
            if (!current) {
                // Nothing selected can take the focus, so whichever arrow it was, the first
                // control in reading order gets it.
                Navigate(NextInFocusOrder(1));
                break;
            }
            Execute<IMoveHandler>(sel, "OnMove", [&](IMoveHandler& h) { used = h.OnMove(key) || used; });
            if (used) {
                // The focus stays put, but the ring shows from now on, since the keyboard is in
                // use.
                focusVisible_ = true;
                break;
            }
            if (key == Key::Up) Navigate(current->FindSelectableOnUp());
            else if (key == Key::Down) Navigate(current->FindSelectableOnDown());
            else if (key == Key::Left) Navigate(current->FindSelectableOnLeft());
            else Navigate(current->FindSelectableOnRight());
            break;
        }
        case Key::Enter:
            if (Submit(sel)) break;
            // Nothing to submit: the topmost overlay's default button, if it has one.
            if (Object* top = TopmostOverlay())
                if (auto* overlay = top->GetComponent<Overlay>())
                    if (Selectable* d = overlay->defaultButton.get();
                        d && d->IsInteractable() && InInputScope(d->object()))
                        Submit(&d->object());
            break;
        case Key::Space:
            // A space typed in a field arrives as text; elsewhere it activates the focused control.
            if (auto* field = sel ? sel->GetComponent<ITextInputHandler>() : nullptr; field && !current) break;
            Submit(sel);
            break;
        // Neither does anything here: HandleBack has dealt with Back before the queue, and
        // Backspace matters only to the text handlers asked above.
        case Key::Back:
        case Key::Backspace: break;
    }
}

// ---- the focus ring ----

void EventSystem::UpdateRing(Runtime& runtime) {
    Object* target = focusVisible_ ? selected_.get() : nullptr;
    const UIElement* e = target ? CurrentFrame().Find(target) : nullptr;
    Object* ring = ring_.get();
    if (!e) {
        // Switched only on a change, so a frame without a ring leaves the tree alone.
        if (ring && ring->activeSelf()) ring->SetActive(false);
        return;
    }
    if (!ring) {
        // A screen of its own over everything (above an open dropdown list), taking no hits.
        ring = &runtime.keptScene().CreateObject("FocusRing");
        // The dropdown list's canvas sorts at 32000; this has to stay above it.
        ring->AddComponent<Canvas>().sortingOrder = 32100;
        // The order of creation counts: the code below takes band 0 as the outer and band 1 as the
        // inner, and matches the bars to their rectangles by index.
        for (const char* band : {"Outer", "Inner"}) {
            Object& b = ring->AddChild(band);
            // With anchors and pivot at the lower-left corner, a bar's anchored position is its
            // place on the screen.
            b.rect.anchorMin = b.rect.anchorMax = {0, 0};
            b.rect.pivot = {0, 0};
            for (const char* side : {"Top", "Bottom", "Left", "Right"}) {
                Object& bar = b.AddChild(side);
                bar.rect.anchorMin = bar.rect.anchorMax = {0, 0};
                bar.rect.pivot = {0, 0};
                bar.AddComponent<Image>().raycastTarget = false;
            }
        }
        ring_ = ring;
    }
    if (!ring->activeSelf()) ring->SetActive(true);
    const Rect r = e->worldRect;
    bool moved = false;
    auto place = [&moved](Object& band, Rect around, float width, Color colour) {
        // Top, bottom, left, right, as the bars were added. Around {100, 200, 80, 40} with width 2
        // they are {98, 240, 84, 2}, {98, 198, 84, 2}, {98, 200, 2, 40} and {180, 200, 2, 40}: the
        // first two cover the corners, so no bars overlap.
        const Rect bars[4] = {{around.x - width, around.y + around.height, around.width + 2 * width, width},
                              {around.x - width, around.y - width, around.width + 2 * width, width},
                              {around.x - width, around.y, width, around.height},
                              {around.x + around.width, around.y, width, around.height}};
        int i = 0;
        for (Object* bar : band.children()) {
            if (i >= 4) break;
            const Vector2 at{bars[i].x, bars[i].y}, size{bars[i].width, bars[i].height};
            // Written only when different, so a ring at rest does not cause the frame to be built
            // again.
            if (!(bar->rect.anchoredPosition == at) || !(bar->rect.sizeDelta == size)) {
                bar->rect.anchoredPosition = at;
                bar->rect.sizeDelta = size;
                moved = true;
            }
            if (auto* image = bar->GetComponent<Image>()) image->color = colour;
            ++i;
        }
    };
    const auto& bands = ring->children();
    if (bands.size() >= 2) {
        place(*bands[1], r, kRingInnerWidth, focusRingInner);
        // The outer band goes around the inner one, so its rectangle is the element's grown by the
        // inner width on each side: with 2, {100, 200, 80, 40} becomes {98, 198, 84, 44}.
        const Rect outer{r.x - kRingInnerWidth, r.y - kRingInnerWidth, r.width + 2 * kRingInnerWidth,
                         r.height + 2 * kRingInnerWidth};
        place(*bands[0], outer, kRingOuterWidth, focusRingOuter);
    }
    // The ring moved: the kept frame shows it where it is now.
    if (moved) frameKept_ = false;
}

}  // namespace Engine
