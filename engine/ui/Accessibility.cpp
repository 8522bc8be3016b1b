/*
 * Turns the elements of a UI frame into a flat list of nodes for a screen reader and reports how
 * that list changes. Build measures what each element shows, walks the elements in draw order with
 * a stack of enclosing contexts, and settles names once every node exists. AccessibilitySystem
 * runs it again after a frame whose drawn state, input flags or focus differ from the last one,
 * and TakeChanges compares the result with what the front end was last given. An object's creation
 * index is its node id throughout, which is how lookups, activation and the comparison refer to
 * the same node.
 */
#include "engine/ui/Accessibility.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/DrawStateHash.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIFrame.h"
#include "engine/ui/Utf8.h"

namespace Engine {

namespace {

// Rectangles that do not meet give a zero size, never a negative one: x from 0 to 10 against x
// from 20 to 25 gives x 20 and width 0. Build relies on this when it multiplies width by height.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Allows half a unit of slack on every side, so rounding in the layout does not undo a cover: an
// inner edge at 9.6 still counts as inside an outer edge at 10.
bool Contains(const Rect& outer, const Rect& inner) {
    constexpr float e = 0.5f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.x + inner.width <= outer.x + outer.width + e &&
           inner.y + inner.height <= outer.y + outer.height + e;
}

// What the tree builder looks for on an object, classified once per class.
enum : std::uint8_t {
    // Separate bits, since one class can be several of these: a Text that is also a describer has
    // 2 + 4 = 6.
    kAccessible = 1,
    kDescriber = 2,
    kText = 4,
    kScroll = 8,
};

// Keyed by the component's dynamic type, so the dynamic_casts run once per class on each thread
// and the map needs no lock. A class of no interest is remembered too, as 0.
std::uint8_t KindOf(const Component& c) {
    thread_local std::unordered_map<const void*, std::uint8_t> kinds;
    auto [it, added] = kinds.try_emplace(&typeid(c), std::uint8_t{0});
    if (added) {
        auto* p = const_cast<Component*>(&c);
        std::uint8_t k = 0;
        if (dynamic_cast<Accessible*>(p)) k |= kAccessible;
        if (dynamic_cast<IAccessibleDescriber*>(p)) k |= kDescriber;
        if (dynamic_cast<Text*>(p)) k |= kText;
        if (dynamic_cast<ScrollRect*>(p)) k |= kScroll;
        it->second = k;
    }
    return it->second;
}

// What one object's live, enabled components offer to Build. The pointers are borrowed from the
// object.
struct Found {
    const Accessible* accessible = nullptr;
    const Text* text = nullptr;
    const ScrollRect* scroll = nullptr;
    std::vector<const IAccessibleDescriber*> describers;
};

// The first Accessible, Text and ScrollRect on the object win; describers are all kept, in
// component order, which later decides whose role is taken and who has the last word.
Found Look(const Object& o) {
    Found f;
    for (const auto& c : o.components()) {
        if (!c->alive() || !c->enabled()) continue;
        const std::uint8_t k = KindOf(*c);
        if (!k) continue;
        if ((k & kAccessible) && !f.accessible) f.accessible = static_cast<const Accessible*>(c.get());
        if ((k & kText) && !f.text) f.text = static_cast<const Text*>(c.get());
        if ((k & kScroll) && !f.scroll) f.scroll = static_cast<const ScrollRect*>(c.get());
        // IAccessibleDescriber is not derived from Component, so this cross-cast needs
        // dynamic_cast, while the bits above are enough for a static_cast.
        if (k & kDescriber) f.describers.push_back(dynamic_cast<const IAccessibleDescriber*>(c.get()));
    }
    return f;
}

// A text as one line to read: its lines joined by spaces, spaces around it trimmed.
std::string OneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // A space is written only after something else, so leading spaces vanish and runs shrink
        // to one: "  Save\n\n now " becomes "Save now". At most one is left at the end, for the
        // loop below to remove. Bytes of multi-byte UTF-8 characters pass through unchanged.
        const bool space = ch == '\n' || ch == '\r' || ch == '\t' || ch == ' ';
        if (space) {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(ch);
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Build leans on this three times: a control keeps its own node even inside another control,
// gathers the texts under it as its name, and takes its whole subtree out when it is not visible.
bool IsControl(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Button:
        case AccessibleRole::CheckBox:
        case AccessibleRole::Switch:
        case AccessibleRole::Radio:
        case AccessibleRole::Slider:
        case AccessibleRole::TextField:
        case AccessibleRole::ComboBox: return true;
        default: return false;
    }
}

// Nodes found inside one of these get it as their parent. A new role that should hold others must
// be added here.
bool IsContainer(AccessibleRole role) {
    return role == AccessibleRole::Dialog || role == AccessibleRole::ScrollView || role == AccessibleRole::List;
}

// The format keeps six significant digits, so the float 0.3, which is 0.300000012 as a double,
// reads "0.3".
std::string NumberText(float v) {
    // The general format: as few digits as the value needs.
    std::string s = fmt::format("{:g}", static_cast<double>(v));
    return s == "-0" ? "0" : s;
}

// Fills in what a selectable control is: role, value, states, actions.
AccessibleRole FromSelectable(const Selectable& s, AccessibleNode& node) {
    // The specific controls are tested first because whatever is left at the end is taken for a
    // button.
    if (const auto* toggle = dynamic_cast<const Toggle*>(&s)) {
        node.checkable = true;
        node.checked = toggle->isOn();
        node.actions = kActionPress;
        return toggle->group() ? AccessibleRole::Radio : AccessibleRole::CheckBox;
    }
    if (const auto* slider = dynamic_cast<const Slider*>(&s)) {
        // The numbers and the text are both filled in; a describer can still put words in place of
        // the text in Build's last step.
        node.valueNow = slider->value();
        node.valueMin = slider->minValue;
        node.valueMax = slider->maxValue;
        node.value = NumberText(slider->value());
        node.actions = kActionIncrement | kActionDecrement;
        return AccessibleRole::Slider;
    }
    if (const auto* field = dynamic_cast<const InputField*>(&s)) {
        node.value = field->displayText();
        // Any one of the three is enough: the field's own flag, or a password or pin content type.
        node.masked = field->masked || field->contentType == InputField::ContentType::Password ||
                      field->contentType == InputField::ContentType::Pin;
        node.actions = kActionPress | kActionFocus;
        // The placeholder is only a fallback name: an explicit name or label on an Accessible
        // replaces it in Build. A missing placeholder leaves the name empty.
        if (const auto* placeholder = dynamic_cast<const Text*>(field->placeholder.get()))
            node.name = OneLine(placeholder->text);
        return AccessibleRole::TextField;
    }
    if (const auto* dropdown = dynamic_cast<const Dropdown*>(&s)) {
        if (const Text* caption = dropdown->captionText.get()) node.value = OneLine(caption->text);
        node.expandable = true;
        node.expanded = dropdown->isExpanded();
        node.actions = kActionPress;
        return AccessibleRole::ComboBox;
    }
    if (dynamic_cast<const Scrollbar*>(&s)) return AccessibleRole::Auto;  // the scroll view is read instead
    node.actions = kActionPress;
    return AccessibleRole::Button;
}

}  // namespace

// Returns at the first letter or digit. Above ASCII the test is reversed: whatever is not in the
// listed symbol ranges counts as a letter, so other scripts need no list. "✕ 3" passes because of
// the 3; "✕" alone and an empty text do not.
bool SaysSomething(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = Utf8::DecodeOne(text, i, cp);
        // Nothing could be decoded here, so one byte is skipped; without that step the loop would
        // never end.
        if (len == 0) {
            ++i;
            continue;
        }
        i += len;
        if (cp < 0x80) {
            if ((cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z')) return true;
            continue;
        }
        // 0xD7 and 0xF7, the multiplication and division signs, are named singly because they sit
        // among accented Latin letters. "⭐" is U+2B50 and falls in the 0x2000 to 0x2BFF range.
        const bool symbol = (cp >= 0x80 && cp <= 0xBF) || cp == 0xD7 || cp == 0xF7 ||  // Latin-1 signs
                            (cp >= 0x2000 && cp <= 0x2BFF) ||  // punctuation, arrows, shapes, dingbats
                            (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
                            (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0xE0000 && cp <= 0xE007F);
        if (!symbol) return true;
    }
    return false;
}

// Returns string literals, so the caller frees nothing. There is no default case, which lets a
// compiler warn about a role added to the enum but not here.
const char* AriaRole(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Button: return "button";
        case AccessibleRole::CheckBox: return "checkbox";
        case AccessibleRole::Switch: return "switch";
        case AccessibleRole::Radio: return "radio";
        case AccessibleRole::Slider: return "slider";
        case AccessibleRole::TextField: return "textbox";
        case AccessibleRole::ComboBox: return "combobox";
        case AccessibleRole::ScrollView: return "group";
        case AccessibleRole::List: return "list";
        case AccessibleRole::Dialog: return "dialog";
        case AccessibleRole::Image: return "img";
        case AccessibleRole::Heading: return "heading";
        case AccessibleRole::Text:
        case AccessibleRole::Auto: break;
    }
    return "text";
}

// Everything below works on indices in draw order, where an element's descendants directly follow
// it: the subtree of i is the range from i up to, not including, end[i].
AccessibilityTree AccessibilityTree::Build(const UIFrame& frame, Vector2 screenSize, const Object* focused) {
    AccessibilityTree tree;
    const auto& elements = frame.elements();
    const std::size_t n = elements.size();
    const Rect screen{0, 0, screenSize.x, screenSize.y};

    // Where each element's subtree ends in draw order.
    std::vector<std::size_t> end(n, n);
    {
        // Holds the elements whose subtrees are still open. One closes when an element of the same
        // or a smaller depth arrives; those never closed keep n. Depths 0, 1, 2, 1 give ends 4, 3,
        // 3, 4.
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < n; ++i) {
            while (!open.empty() && elements[open.back()].depth >= elements[i].depth) {
                end[open.back()] = i;
                open.pop_back();
            }
            open.push_back(i);
        }
    }
    // What each element shows of itself on the screen.
    std::vector<Rect> shown(n);
    for (std::size_t i = 0; i < n; ++i) {
        const UIElement& e = elements[i];
        Rect r = Intersect(e.worldRect, screen);
        if (e.clipped) r = Intersect(r, e.clip);
        shown[i] = r;
    }
    // Covered whole by something drawn later (not inside it) that takes taps: behind a pop-up's
    // scrim, under another screen. Only elements of some size cover: a sizeable rectangle
    // covering a small one is the case that matters.
    std::vector<bool> covered(n, false);
    {
        // One hundredth of the screen's area: on a 1000 by 2000 screen that is 20,000, so a 200 by
        // 150 element can cover and a 100 by 100 one cannot.
        const float minArea = screen.width * screen.height * 0.01f;
        std::vector<std::size_t> covers;
        // Going backwards means covers holds only elements drawn later than i. Those before end[i]
        // are i's own descendants and do not count, so a picture filling a button does not cover
        // it. A single element must cover i whole; two halves do not add up.
        for (std::size_t i = n; i-- > 0;) {
            for (std::size_t c : covers)
                if (c >= end[i] && Contains(shown[c], shown[i])) {
                    covered[i] = true;
                    break;
                }
            const UIElement& e = elements[i];
            if (e.raycastTarget && e.blocksRaycasts && shown[i].width * shown[i].height >= minArea) covers.push_back(i);
        }
    }

    // Applies to the elements before its end. Hidden skips them, Control takes their texts into
    // its name, Container becomes their parent.
    struct Context {
        std::size_t end;
        enum Kind { Hidden, Control, Container } kind;
        std::size_t node;  // index into nodes_ for controls and containers
    };
    std::vector<Context> contexts;
    std::vector<std::vector<std::string>> pieces;  // texts gathered by each node, by node index
    // This list, pieces and describers run parallel to tree.nodes_: a node added to one must be
    // added to all, or the later passes pair names with the wrong nodes.
    std::vector<bool> namedExplicitly;
    std::vector<std::vector<const IAccessibleDescriber*>> describers;

    for (std::size_t i = 0; i < n; ++i) {
        while (!contexts.empty() && contexts.back().end <= i) contexts.pop_back();
        // Looking at the top is enough: nothing is pushed while a hidden context is open, so it
        // stays on top until its range ends.
        if (!contexts.empty() && contexts.back().kind == Context::Hidden) continue;
        const UIElement& e = elements[i];
        const Found f = Look(*e.object);
        // The context makes the whole subtree go too, not just this element.
        if ((f.accessible && f.accessible->hidden) || e.groupAlpha <= 0.01f) {
            contexts.push_back({end[i], Context::Hidden, 0});
            continue;
        }
        const bool visible = !covered[i] && shown[i].width > 0.5f && shown[i].height > 0.5f;

        AccessibleNode node;
        node.id = e.object->creationIndex();
        node.object = e.object;
        node.bounds = shown[i];
        AccessibleRole role = AccessibleRole::Auto;
        // Roles are settled by precedence: the control, then the first describer with a role, then
        // a scroll view, then a readable text. A role set on an Accessible overrides them all.
        if (e.selectable) role = FromSelectable(*e.selectable, node);
        for (const IAccessibleDescriber* d : f.describers)
            if (role == AccessibleRole::Auto) role = d->AccessibleRoleOf();
        if (role == AccessibleRole::Auto && f.scroll) role = AccessibleRole::ScrollView;
        const bool saysSomething = f.text && SaysSomething(f.text->text);
        if (role == AccessibleRole::Auto && saysSomething) role = AccessibleRole::Text;
        bool explicitName = false;
        if (f.accessible) {
            if (f.accessible->role != AccessibleRole::Auto) role = f.accessible->role;
            if (!f.accessible->name.empty()) {
                node.name = f.accessible->name;
                explicitName = true;
            } else if (const Text* label = f.accessible->label.get(); label && SaysSomething(label->text)) {
                node.name = OneLine(label->text);
                // Only the first "{0}" is replaced: "Add {0}" with the label "Homework" gives "Add
                // Homework". A format without it is used as it stands and the label's text is
                // dropped.
                if (const std::string& format = f.accessible->labelFormat; !format.empty()) {
                    std::string named = format;
                    if (const auto at = named.find("{0}"); at != std::string::npos) named.replace(at, 3, node.name);
                    node.name = named;
                }
                explicitName = true;
            }
            node.live = f.accessible->live;
            node.modal = f.accessible->modal;
        }
        // Must come before the owner is looked at, since an enclosing control collects this name
        // as a piece of its own. An explicit name is therefore collected in place of the shown
        // text.
        if ((role == AccessibleRole::Text || role == AccessibleRole::Heading) && !explicitName && f.text)
            node.name = OneLine(f.text->text);
        if (e.selectable) {
            node.disabled = !e.interactable || !e.selectable->IsInteractable();
            node.focused = focused == e.object;
        }

        Context* owner = nullptr;
        for (auto it = contexts.rbegin(); it != contexts.rend(); ++it)
            if (it->kind == Context::Control || it->kind == Context::Container) {
                owner = &*it;
                break;
            }
        // Inside a control, texts become part of its name; a control inside it stands beside it.
        if (owner && owner->kind == Context::Control && !IsControl(role)) {
            // Text fields and combo boxes collect no texts, as what they show is already in their
            // value. Other things that are not controls get no node inside a control, whether or
            // not they gave a text.
            const AccessibleRole ownerRole = tree.nodes_[owner->node].role;
            if (visible && role == AccessibleRole::Text && saysSomething && ownerRole != AccessibleRole::TextField &&
                ownerRole != AccessibleRole::ComboBox)
                pieces[owner->node].push_back(node.name);
            continue;
        }
        // A plain panel gets no node and opens no context, so its children are still visited and
        // belong to whatever encloses the panel.
        if (role == AccessibleRole::Auto) continue;
        if (role == AccessibleRole::Image && node.name.empty()) continue;  // a picture that says nothing
        // A control or container covered or off the screen is left out, and what it holds with it;
        // a text so left out is simply not read.
        if (!visible) {
            if (IsControl(role) || IsContainer(role)) contexts.push_back({end[i], Context::Hidden, 0});
            continue;
        }
        if (owner) {
            // A control inside a control becomes its sibling: a delete button on a tappable card
            // in a dialog gets the dialog as parent, not the card.
            node.parent = tree.nodes_[owner->node].id;
            if (owner->kind == Context::Control) node.parent = tree.nodes_[owner->node].parent;
        }
        node.role = role;
        tree.nodes_.push_back(std::move(node));
        pieces.emplace_back();
        // A control's own text (a text that is its own button) is its name.
        if (IsControl(role) && saysSomething && role != AccessibleRole::TextField && role != AccessibleRole::ComboBox)
            pieces.back().push_back(OneLine(f.text->text));
        namedExplicitly.push_back(explicitName);
        describers.push_back(f.describers);
        // Stores an index, not a pointer, because nodes_ may move its elements as it grows.
        if (IsControl(role)) contexts.push_back({end[i], Context::Control, tree.nodes_.size() - 1});
        else if (IsContainer(role)) contexts.push_back({end[i], Context::Container, tree.nodes_.size() - 1});
    }

    // Names: a control is named by its texts unless named explicitly; a dialog by its first
    // heading (else its first text); then the describers have their say.
    for (std::size_t k = 0; k < tree.nodes_.size(); ++k) {
        AccessibleNode& node = tree.nodes_[k];
        // Pieces are joined in draw order: "Maths" and "5 min" make "Maths 5 min". With no pieces
        // the node keeps the name it already has.
        if (!namedExplicitly[k] && !pieces[k].empty()) {
            std::string name;
            for (const std::string& p : pieces[k]) {
                if (p.empty()) continue;
                if (!name.empty()) name += ' ';
                name += p;
            }
            if (!name.empty()) node.name = name;
        }
    }
    for (std::size_t k = 0; k < tree.nodes_.size(); ++k) {
        AccessibleNode& node = tree.nodes_[k];
        if (node.role != AccessibleRole::Dialog || !node.name.empty()) continue;
        const AccessibleNode* text = nullptr;
        // Descendants come later in draw order, so the search starts after the dialog. The first
        // text is only held in reserve while a heading may still follow: the text "New" before the
        // heading "Settings" gives "Settings".
        for (std::size_t j = k + 1; j < tree.nodes_.size(); ++j) {
            const AccessibleNode& d = tree.nodes_[j];
            if (!d.object || !d.object->IsChildOf(*node.object)) continue;
            if (d.role == AccessibleRole::Heading) {
                text = &d;
                break;
            }
            if (d.role == AccessibleRole::Text && !text) text = &d;
        }
        if (text) node.name = text->name;
    }
    // Runs after both naming passes, so a describer sees the finished name and value and what it
    // writes stands.
    for (std::size_t k = 0; k < tree.nodes_.size(); ++k)
        for (const IAccessibleDescriber* d : describers[k])
            Runtime::Guard("DescribeAccessible", dynamic_cast<const Component*>(d),
                           [&] { d->DescribeAccessible(tree.nodes_[k]); });
    return tree;
}

// The pointer leads into this tree's own list, so it must not be kept past the next rebuild, which
// replaces the list. An unknown id gives null.
const AccessibleNode* AccessibilityTree::Find(std::uint64_t id) const {
    for (const AccessibleNode& n : nodes_)
        if (n.id == id) return &n;
    return nullptr;
}

// Gives null for an object that has no node of its own, such as a text taken into a button's name.
const AccessibleNode* AccessibilityTree::FindObject(const Object& object) const { return Find(object.creationIndex()); }

AccessibilitySystem::AccessibilitySystem(Runtime& runtime) : runtime_(&runtime) {}

AccessibilitySystem* AccessibilitySystem::Of(const Runtime& runtime) {
    return runtime.GetSystem<AccessibilitySystem>();
}

// Without an event system the old tree stays and built_ is not set, so a later TakeChanges tries
// again.
void AccessibilitySystem::Rebuild() {
    const EventSystem* es = EventSystem::Of(*runtime_);
    if (!es) return;
    tree_ = AccessibilityTree::Build(es->CurrentFrame(), es->screenSize, es->selectedObject());
    ++builds_;
    built_ = true;
}

void AccessibilitySystem::AfterFrame(Runtime& runtime) {
    runtime_ = &runtime;
    const EventSystem* es = EventSystem::Of(runtime);
    if (!es) return;
    const Object* focused = es->selectedObject();
    // Only a frame that changed what is drawn (places, texts, pictures, what is shown), what
    // takes taps, or the focus can change what the reader is told. (This system is added after
    // the event system, whose end of the frame has hashed the picture.) A control's state shows
    // in its picture (a toggle's tick, a slider's fill).
    DrawStateHash hash;
    hash.Add(es->drawState());
    // These flags can change with no change in the picture, for example when a button stops taking
    // taps but looks the same, so they are hashed beside the draw state.
    for (const UIElement& e : es->CurrentFrame().elements()) {
        hash.Add(e.interactable);
        hash.Add(e.blocksRaycasts);
        hash.Add(e.raycastTarget);
    }
    const std::uint64_t drawState = hash.value();
    // built_ forces the first build even if the hash and the focus happen to equal their initial
    // values.
    if (built_ && drawState == lastDrawState_ && focused == lastFocused_) return;
    lastDrawState_ = drawState;
    lastFocused_ = focused;
    Rebuild();
}

// Unloading may destroy the focused object, and a new one could reuse its address and pass for the
// same focus in AfterFrame.
void AccessibilitySystem::OnSceneUnloading(Runtime&) { lastFocused_ = nullptr; }

bool AccessibilitySystem::Activate(std::uint64_t id) {
    EventSystem* es = EventSystem::Of(*runtime_);
    const AccessibleNode* node = tree_.Find(id);
    // Only an object still in the frame, where input may reach it.
    const UIElement* e = es && node && !node->disabled && node->object ? es->CurrentFrame().Find(node->object)
                                                                       : nullptr;
    // A missing event system, an unknown id and a disabled node all end here as a null element,
    // and so does an object that has left the frame since the tree was built.
    if (!e || !e->object || !es->InInputScope(*e->object)) return false;
    Object* object = e->object;
    return EventSystem::Execute<IAccessibleActivator>(object, "OnAccessibleActivate",
                                                      [](IAccessibleActivator& a) { a.OnAccessibleActivate(); });
}

// given_ and givenOrder_ mirror what the front end holds and are updated as the changes are
// collected, so a second call with the same tree returns nothing.
AccessibilityChanges AccessibilitySystem::TakeChanges() {
    AccessibilityChanges changes;
    if (!built_) Rebuild();
    std::unordered_set<std::uint64_t> present;
    std::vector<std::uint64_t> order;
    order.reserve(tree_.nodes().size());
    for (const AccessibleNode& node : tree_.nodes()) {
        present.insert(node.id);
        order.push_back(node.id);
        auto it = given_.find(node.id);
        // The comparison leaves out the object pointer but includes the bounds, so a node that
        // only moved, as in scrolling, is reported as changed.
        if (it == given_.end() || !(it->second == node)) {
            AccessibleNode copy = node;
            given_[node.id] = copy;
            changes.changed.push_back(std::move(copy));
        }
    }
    for (auto it = given_.begin(); it != given_.end();) {
        if (!present.count(it->first)) {
            changes.removed.push_back(it->first);
            it = given_.erase(it);
        } else {
            ++it;
        }
    }
    // The map has no defined order; sorting makes the list of removed ids the same from run to
    // run.
    std::sort(changes.removed.begin(), changes.removed.end());
    // Any node added or removed changes the order as well: going from 1, 2, 3 to 1, 3 reports 2 as
    // removed and also gives the new order.
    if (order != givenOrder_) {
        changes.reordered = true;
        changes.order = order;
        givenOrder_ = std::move(order);
    }
    return changes;
}

// The message is dropped when the runtime has no accessibility system, so callers need not check.
void AccessibilitySystem::Announce(const Runtime& runtime, std::string text) {
    if (AccessibilitySystem* a = Of(runtime)) a->Announce(std::move(text));
}

// The swap empties the queue, so each message is handed out once, in the order it was announced.
std::vector<std::string> AccessibilitySystem::TakeAnnouncements() {
    std::vector<std::string> out;
    out.swap(announcements_);
    return out;
}

}  // namespace Engine
