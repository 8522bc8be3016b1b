#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace Engine {

class Runtime;
class Text;
class UIFrame;
class EventSystem;

// What a screen reader is told an element is.
enum class AccessibleRole : std::uint8_t {
    Auto,  // from the controls on the object: a button, toggle, slider, input field, dropdown, scroll view, text
    Button,
    CheckBox,
    Switch,
    Radio,
    Slider,
    TextField,
    ComboBox,
    ScrollView,
    List,
    Dialog,
    Image,
    Heading,
    Text,
};

// How a change of an element's name is announced: not at all, when the reader is idle, at once.
enum class AccessibleLive : std::uint8_t { Off, Polite, Assertive };

// What a reader can do with an element (bits).
enum AccessibleAction : std::uint8_t {
    kActionPress = 1,      // a tap at its centre
    kActionIncrement = 2,  // a slider one step up
    kActionDecrement = 4,
    kActionFocus = 8,  // an input field takes the typing
    kActionHold = 16,  // a press held for the node's holdTime (a button that asks for a long press)
};

// Gives an object semantics its controls do not have of themselves: an explicit name (already
// translated) or the text that labels it (a switch's row label, an input field's caption),
// another role, a heading, a picture that means something, a message to announce; or leaves a
// decorative object and everything under it out.
class Accessible : public Component {
public:
    AccessibleRole role = AccessibleRole::Auto;
    std::string name;
    Ref<Text> label;  // read when there is no explicit name
    // With a label: the name made of it, "{0}" standing for the label's text (already
    // translated: "Add {0}" names a task's add button by the task).
    std::string labelFormat;
    bool hidden = false;
    AccessibleLive live = AccessibleLive::Off;
    bool modal = false;  // a dialog that keeps the reader inside it
};

// A node of the accessibility tree, as a component describes it.
struct AccessibleNode {
    std::uint64_t id = 0;      // the object's creation index: stable while the object lives
    std::uint64_t parent = 0;  // the node it is read inside (a dialog, a scroll view), 0 for none
    AccessibleRole role = AccessibleRole::Text;
    std::string name;
    std::string value;  // a slider's value text, an input field's shown text, a dropdown's choice
    float valueNow = 0, valueMin = 0, valueMax = 0;
    bool checkable = false, checked = false;
    bool disabled = false;
    bool focused = false;
    bool expandable = false, expanded = false;
    bool modal = false;
    bool masked = false;  // an input field showing asterisks
    AccessibleLive live = AccessibleLive::Off;
    std::uint8_t actions = 0;
    float holdTime = 0;              // how long kActionHold holds, in seconds
    Rect bounds;                     // on the screen, y up, as the frame draws it (clipped to the screen and its masks)
    const Object* object = nullptr;  // valid until the end of the frame it was built in

    bool operator==(const AccessibleNode& o) const {
        return id == o.id && parent == o.parent && role == o.role && name == o.name && value == o.value &&
               valueNow == o.valueNow && valueMin == o.valueMin && valueMax == o.valueMax && checkable == o.checkable &&
               checked == o.checked && disabled == o.disabled && focused == o.focused && expandable == o.expandable &&
               expanded == o.expanded && modal == o.modal && masked == o.masked && live == o.live &&
               actions == o.actions && holdTime == o.holdTime && bounds == o.bounds;
    }
};

// A component that tells its object's semantics itself (a star cell names its task, its day and
// whether the star is given; a hold button is a button). Its role, when not Auto, makes the
// object a node; DescribeAccessible is called once the tree is built, after the controls and
// texts have filled in what they know.
class IAccessibleDescriber {
public:
    virtual ~IAccessibleDescriber() = default;
    virtual AccessibleRole AccessibleRoleOf() const { return AccessibleRole::Auto; }
    virtual void DescribeAccessible(AccessibleNode& node) const = 0;
};

// A control that a screen reader's activation reaches otherwise than by a tap at its centre
// (a hold button, which a tap does not press).
class IAccessibleActivator {
public:
    virtual ~IAccessibleActivator() = default;
    virtual void OnAccessibleActivate() = 0;
};

// Whether a text says something in words or numbers: a text of only symbols and pictographs
// ("✕", "⭐", "☰") is decoration, not read.
bool SaysSomething(std::string_view text);

// The semantics of the UI in reading order, built from a UI frame (the one the screen was drawn
// from). In it: every shown control (its texts become its name), every text outside a control,
// the dialogs, scroll views and meaningful pictures that an Accessible marks. Left out: what is
// hidden, transparent, off the screen or clipped away, what an Accessible marks hidden, and
// whatever a later-drawn element that takes taps covers whole (what lies behind an open pop-up,
// under its scrim, cannot be reached and is not read).
class AccessibilityTree {
public:
    static AccessibilityTree Build(const UIFrame& frame, Vector2 screenSize, const Object* focused);

    const std::vector<AccessibleNode>& nodes() const { return nodes_; }
    const AccessibleNode* Find(std::uint64_t id) const;
    const AccessibleNode* FindObject(const Object& object) const;

private:
    std::vector<AccessibleNode> nodes_;
};

// The changes from one tree to the next: the nodes new or changed, the ids gone, and whether the
// reading order changed.
struct AccessibilityChanges {
    std::vector<AccessibleNode> changed;
    std::vector<std::uint64_t> removed;
    bool reordered = false;
    std::vector<std::uint64_t> order;  // every id in reading order, when reordered
    bool empty() const { return changed.empty() && removed.empty() && !reordered; }
};

// Keeps the accessibility tree of a runtime up to date: built again after a frame that changed
// what is drawn (or the focus), compared with the last one, the changes gathered until a front
// end takes them. Messages to announce (a star given) are queued beside them.
class AccessibilitySystem : public System {
public:
    explicit AccessibilitySystem(Runtime& runtime);
    static AccessibilitySystem* Of(const Runtime& runtime);

    void AfterFrame(Runtime& runtime) override;
    void OnSceneUnloading(Runtime& runtime) override;

    const AccessibilityTree& tree() const { return tree_; }
    // How many times the tree was built, for inspection.
    std::uint64_t builds() const { return builds_; }
    // The changes since they were last taken; the first take has every node.
    AccessibilityChanges TakeChanges();

    // A message for the reader to say (in the language in use), taken by the front end.
    static void Announce(const Runtime& runtime, std::string text);
    void Announce(std::string text) { announcements_.push_back(std::move(text)); }
    std::vector<std::string> TakeAnnouncements();

    // A screen reader's activation of a node whose control takes it itself (IAccessibleActivator):
    // false when the node is gone, disabled or takes none (the reader taps it then).
    bool Activate(std::uint64_t id);

    // Builds again now (the next AfterFrame would).
    void Rebuild();

private:
    Runtime* runtime_;
    AccessibilityTree tree_;
    std::uint64_t builds_ = 0;
    std::uint64_t lastDrawState_ = 0;
    const Object* lastFocused_ = nullptr;
    bool built_ = false;
    // The nodes the front end has, by id, and their order.
    std::unordered_map<std::uint64_t, AccessibleNode> given_;
    std::vector<std::uint64_t> givenOrder_;
    std::vector<std::string> announcements_;
};

// The ARIA role of a node ("button", "checkbox", ...).
const char* AriaRole(AccessibleRole role);

}  // namespace Engine
