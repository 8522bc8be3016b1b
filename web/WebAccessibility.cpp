// The app's semantics handed to the page's accessibility layer (web/page/a11y.js): what changed
// in the tree since the page last asked, as JSON, and the action a screen reader needs that a
// tap at a control's centre does not give (a slider's step); and the person's preferences
// (less motion, more contrast, larger text) as the browser tells them.
#include <emscripten.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/locale/Translation.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UserPreferences.h"
#include "web/WebHost.h"

namespace {

std::string lastChanges;

Engine::AccessibilitySystem* System() {
    Web::WebHost* h = Web::WebHost::Instance();
    return h ? Engine::AccessibilitySystem::Of(h->runtime()) : nullptr;
}

nlohmann::json NodeJson(const Engine::AccessibleNode& n) {
    nlohmann::json j;
    j["id"] = n.id;
    j["parent"] = n.parent;
    j["role"] = Engine::AriaRole(n.role);
    j["name"] = n.name;
    if (!n.value.empty() && !n.masked) j["value"] = n.value;
    if (n.masked) j["masked"] = true;
    if (n.role == Engine::AccessibleRole::Slider) {
        j["now"] = n.valueNow;
        j["min"] = n.valueMin;
        j["max"] = n.valueMax;
    }
    if (n.checkable) j["checked"] = n.checked;
    if (n.expandable) j["expanded"] = n.expanded;
    if (n.disabled) j["disabled"] = true;
    if (n.focused) j["focused"] = true;
    if (n.modal) j["modal"] = true;
    if (n.live != Engine::AccessibleLive::Off)
        j["live"] = n.live == Engine::AccessibleLive::Assertive ? "assertive" : "polite";
    j["actions"] = n.actions;
    if (n.holdTime > 0) j["hold"] = n.holdTime;
    j["x"] = n.bounds.x;
    j["y"] = n.bounds.y;
    j["w"] = n.bounds.width;
    j["h"] = n.bounds.height;
    return j;
}

}  // namespace

extern "C" {

// What changed since the last call: {"lang", "changed": [nodes], "removed": [ids], "order":
// [ids, when the reading order changed], "say": [messages]}; an empty text when nothing did.
EMSCRIPTEN_KEEPALIVE const char* larkspur_a11y_changes() {
    lastChanges.clear();
    Engine::AccessibilitySystem* a = System();
    if (!a) return lastChanges.c_str();
    Engine::AccessibilityChanges changes = a->TakeChanges();
    std::vector<std::string> say = a->TakeAnnouncements();
    if (changes.empty() && say.empty()) return lastChanges.c_str();
    nlohmann::json j;
    j["lang"] = Engine::Translation::Current();
    j["changed"] = nlohmann::json::array();
    for (const auto& n : changes.changed) j["changed"].push_back(NodeJson(n));
    j["removed"] = changes.removed;
    if (changes.reordered) j["order"] = changes.order;
    j["say"] = say;
    lastChanges = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return lastChanges.c_str();
}

// A slider one step up (direction 1) or down (-1), by a tap where the next whole value lies (a
// tenth of the range for a slider of fractions): the way a finger sets it.
EMSCRIPTEN_KEEPALIVE int larkspur_a11y_step(double id, int direction) {
    Web::WebHost* h = Web::WebHost::Instance();
    Engine::AccessibilitySystem* a = System();
    Engine::EventSystem* events = h ? Engine::EventSystem::Of(h->runtime()) : nullptr;
    if (!a || !events) return 0;
    const Engine::AccessibleNode* node = a->tree().Find(static_cast<std::uint64_t>(id));
    // Only an object still in the frame the tree was built from.
    if (!node || !node->object || node->disabled || !events->CurrentFrame().Find(node->object)) return 0;
    const auto* slider = node->object->GetComponent<Engine::Slider>();
    if (!slider) return 0;
    const float step = slider->wholeNumbers ? 1.0f : (slider->maxValue - slider->minValue) / 10;
    const float target = slider->ClampValue(slider->value() + static_cast<float>(direction) * step);
    if (target == slider->value()) return 0;
    events->Tap(slider->ScreenPointForValue(target));
    return 1;
}

// A screen reader's activation of a control that takes it itself (a hold button); 0 when the
// control takes none and the page taps it instead.
EMSCRIPTEN_KEEPALIVE int larkspur_a11y_activate(double id) {
    Engine::AccessibilitySystem* a = System();
    return a && a->Activate(static_cast<std::uint64_t>(id)) ? 1 : 0;
}

// The person's preferences as the browser tells them: less motion, more contrast (or forced
// colours), the text size as a scale of the browser's default. Each holds at once: less motion
// from the next movement, the text size and the palette on the screen on show, drawn again.
EMSCRIPTEN_KEEPALIVE void larkspur_preferences(int reducedMotion, int highContrast, float textScale) {
    const float before = Engine::UserPreferences::TextScale();
    const bool contrastBefore = Engine::UserPreferences::HighContrast();
    Engine::UserPreferences::SetSystem({reducedMotion != 0, highContrast != 0, textScale});
    if (Engine::UserPreferences::TextScale() != before || Engine::UserPreferences::HighContrast() != contrastBefore)
        if (Web::WebHost* h = Web::WebHost::Instance()) h->PictureLost();
}

}  // extern "C"
