#include "driver/ScriptRunner.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "driver/LayoutAudit.h"
#include "driver/Target.h"
#include "driver/TreeDump.h"
#include "driver/UiProbe.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIFrame.h"
#include "engine/ui/VirtualList.h"

namespace Driver {

namespace {

// Stops the run: the step could not be done.
class StepFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& why) { throw StepFailure(why); }

// How long `wait-for` waits when the script does not say.
constexpr double kDefaultWaitSeconds = 10;

double NumberOf(const Token& t) { return std::strtod(t.text.c_str(), nullptr); }

// The outermost inactive object on the way up: the one to switch on first.
const Engine::Object* InactiveAncestor(const Engine::Object& o) {
    const Engine::Object* found = nullptr;
    for (const Engine::Object* p = &o; p; p = p->parent())
        if (!p->activeSelf()) found = p;
    return found;
}

std::string Quoted(std::string_view s) { return fmt::format("\"{0}\"", s); }

}  // namespace

// The state of one run: the log since it began, where the last expect-log stopped reading.
class ScriptRunner::Session {
public:
    Session(Engine::Runtime& runtime, const Options& options, Result& result)
        : runtime_(runtime), options_(options), result_(result), out_(options.output ? *options.output : std::cout) {}

    void Start() {
        if (!(options_.frameStep > 0) || !std::isfinite(options_.frameStep))
            Fail(fmt::format("the frame step must be a time above 0, not {0:g}", options_.frameStep));
        if (runtime_.activeScene()) return;
        try {
            runtime_.Start(options_.startScene);
        } catch (const std::exception& e) {
            Fail(fmt::format("the app could not start scene {0}: {1}", options_.startScene, e.what()));
        }
    }

    void Execute(const Step& step) {
        using Handler = void (Session::*)(const Step&);
        static const std::map<std::string, Handler, std::less<>> handlers = {
            {"wait", &Session::Wait},
            {"frames", &Session::Frames},
            {"tap", &Session::Tap},
            {"hold", &Session::Hold},
            {"type", &Session::Type},
            {"toggle", &Session::Toggle},
            {"slide", &Session::Slide},
            {"choose", &Session::Choose},
            {"drag", &Session::Drag},
            {"scroll", &Session::Scroll},
            {"scroll-to", &Session::ScrollTo},
            {"key", &Session::Key},
            {"keys-type", &Session::KeysType},
            {"expect", &Session::Expect},
            {"wait-for", &Session::WaitFor},
            {"wait-for-log", &Session::WaitForLog},
            {"expect-count", &Session::ExpectCount},
            {"expect-log", &Session::ExpectLog},
            {"expect-file", &Session::ExpectFile},
            {"dump", &Session::Dump},
            {"screenshot", &Session::Screenshot},
            {"quit", &Session::Quit},
            {"audit-layout", &Session::AuditLayout},
            {"audit-accessibility", &Session::AuditAccessibility},
            {"dump-accessibility", &Session::DumpAccessibility},
            {"screen", &Session::Screen},
        };
        auto it = handlers.find(step.keyword);
        if (it == handlers.end()) Fail("unknown step");
        (this->*(it->second))(step);
    }

private:
    // ---- the clock ----

    void Frame() {
        runtime_.Frame(options_.frameStep);
        if (options_.afterFrame) options_.afterFrame();
    }

    void RunFor(double seconds) {
        const double end = runtime_.time().time + seconds - 1e-9;
        while (runtime_.time().time < end && !runtime_.hasQuit()) Frame();
    }

    void Wait(const Step& s) { RunFor(NumberOf(s.args[0])); }

    void Frames(const Step& s) {
        long n = std::strtol(s.args[0].text.c_str(), nullptr, 10);
        for (long i = 0; i < n && !runtime_.hasQuit(); ++i) Frame();
    }

    // ---- targets ----

    Target TargetOf(const Token& t) {
        std::string error;
        auto target = Target::Parse(t, error);
        if (!target) Fail(error);
        return *target;
    }

    // The target, which must be there and shown.
    Engine::Object& Shown(const Target& t) {
        Engine::Object* o = t.Find(runtime_);
        if (!o) Fail("target not found");
        if (!o->activeInHierarchy()) {
            const Engine::Object* off = InactiveAncestor(*o);
            if (off == o) Fail("target is hidden (inactive)");
            Fail(fmt::format("target is hidden ({0} is inactive)", off->path()));
        }
        return *o;
    }

    // ---- input ----

    // The platform routes pointer input through an event system; an app without one gets one.
    Engine::EventSystem& Events() {
        if (auto* es = Engine::EventSystem::Of(runtime_)) return *es;
        return runtime_.AddSystem<Engine::EventSystem>(runtime_);
    }

    // Where a finger would touch the target: its centre, which hit testing must bring to the
    // target itself (or something inside it), and to a control that takes input.
    Engine::Vector2 Reach(Engine::Object& o, bool needsControl = true) {
        Engine::EventSystem& es = Events();
        const Engine::UIFrame frame = es.BuildFrame();
        const Engine::UIElement* e = frame.Find(&o);
        if (!e) Fail("target is not on a canvas");
        const Engine::Vector2 c = e->center();
        if (e->clipped && !e->clip.Contains(c)) Fail("target is scrolled out of view (scroll-to brings it in)");
        if (c.x < 0 || c.y < 0 || c.x > es.screenSize.x || c.y > es.screenSize.y)
            Fail(fmt::format("target is off the screen (its centre is at {0:g}, {1:g})", c.x, c.y));
        const Engine::UIElement* hit = frame.Raycast(c);
        if (!hit) Fail("nothing takes a tap at the target's centre");
        Engine::Object* h = hit->object;
        // A label that takes no hits itself is reached through what it sits on.
        const bool reached = h == &o || h->IsChildOf(o) || (!e->raycastTarget && o.IsChildOf(*h));
        if (!reached) Fail(fmt::format("covered by {0}", h->path()));
        if (!es.InInputScope(*h)) Fail(fmt::format("behind the overlay {0}", es.TopmostOverlay()->path()));
        if (!needsControl) return c;
        if (!hit->interactable) Fail("not interactable (a canvas group forbids it)");
        if (Engine::Selectable* control = UiProbe::ControlOf(*h); control && !control->IsInteractable()) {
            if (&control->object() == &o) Fail("not interactable");
            Fail(fmt::format("not interactable ({0} is not)", control->object().path()));
        }
        return c;
    }

    void Press(Engine::Vector2 at, double holdSeconds, const Step* shotBeforeRelease = nullptr) {
        Engine::EventSystem& es = Events();
        es.PointerDown(at);
        if (holdSeconds > 0) RunFor(holdSeconds);
        else Frame();
        if (runtime_.hasQuit()) return;
        if (shotBeforeRelease) TakeScreenshot(*shotBeforeRelease, shotBeforeRelease->args[2].text);
        es.PointerUp(at);
        Frame();
    }

    void Tap(const Step& s) { Press(Reach(Shown(TargetOf(s.args[0]))), 0); }
    // With a file, the screen is taken while the press is still down (a hold half way).
    void Hold(const Step& s) {
        Press(Reach(Shown(TargetOf(s.args[0]))), NumberOf(s.args[1]), s.args.size() > 2 ? &s : nullptr);
    }
    // Presses at the target's centre, moves by (dx, dy) in screen units (y up) in a few steps,
    // and releases there.
    void Drag(const Step& s) {
        Engine::Object& o = Shown(TargetOf(s.args[0]));
        const Engine::Vector2 from = Reach(o, false);
        const Engine::Vector2 d{static_cast<float>(NumberOf(s.args[1])), static_cast<float>(NumberOf(s.args[2]))};
        Engine::EventSystem& es = Events();
        es.PointerDown(from);
        Frame();
        constexpr int kSteps = 4;
        for (int i = 1; i <= kSteps && !runtime_.hasQuit(); ++i) {
            es.PointerMove(from + d * (static_cast<float>(i) / kSteps));
            Frame();
        }
        if (runtime_.hasQuit()) return;
        es.PointerUp(from + d);
        Frame();
    }

    // Wheel steps over the target: positive away from the user (the view moves up).
    void Scroll(const Step& s) {
        Engine::Object& o = Shown(TargetOf(s.args[0]));
        const Engine::Vector2 at = Reach(o, false);
        Events().Scroll(at, static_cast<float>(NumberOf(s.args[1])));
        Frame();
    }

    // Turns the wheel over the scroll view the target is in until the target's centre is in
    // view, as a user would before tapping it.
    // A target not built yet may be an item of a list that builds only the items in view: each
    // such list is turned through, a view at a time, until the target is built.
    Engine::Object* FindInVirtualLists(const Target& t) {
        for (Engine::VirtualList* list : runtime_.FindObjectsOfType<Engine::VirtualList>()) {
            const int count = list->ItemCount();
            const int step = std::max<int>(1, static_cast<int>(list->BuiltItems().size()) / 2);
            for (int index = 0; index < count; index += step) {
                list->BringIntoView(index);
                Frame();
                if (runtime_.hasQuit()) return nullptr;
                Engine::Object* o = t.Find(runtime_);
                if (!o) continue;
                // Built may be in the margin beyond the view: the item's own place is brought
                // into view, where the list may show it on another of its objects.
                if (const int at = list->IndexOf(*o); at >= 0) {
                    list->BringIntoView(at);
                    Frame();
                    if (runtime_.hasQuit()) return nullptr;
                    return t.Find(runtime_);
                }
                return o;
            }
        }
        return nullptr;
    }

    void ScrollTo(const Step& s) {
        const Target target = TargetOf(s.args[0]);
        if (!target.Find(runtime_)) FindInVirtualLists(target);
        ScrollIntoView(Shown(target));
    }

    // Every scroll view the target is in, innermost first, turned until the target's centre is in
    // its view (a list inside a pop-up that itself scrolls on a short screen).
    void ScrollIntoView(Engine::Object& o) {
        std::vector<Engine::ScrollRect*> scrolls;
        for (Engine::Object* p = o.parent(); p; p = p->parent())
            if (auto* s = p->GetComponent<Engine::ScrollRect>(); s && (s->enabled() || scrolls.empty()))
                scrolls.push_back(s);
        if (scrolls.empty()) Fail("target is not in a scroll view");
        for (Engine::ScrollRect* s : scrolls)
            if (s->enabled() || s == scrolls.front()) ScrollWithin(o, *s);
    }

    // Where the wheel turns this scroll view itself: a point of its view whose hit has it as its
    // nearest scroll view (not a list inside it).
    Engine::Vector2 WheelPoint(Engine::ScrollRect& scroll, const Engine::Rect& view) {
        const Engine::UIFrame frame = Events().BuildFrame();
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                // From the middle outwards: 0, +1, -1, +2, -2... ninths of the view.
                const int di = (i % 2 ? 1 : -1) * ((i + 1) / 2), dj = (j % 2 ? 1 : -1) * ((j + 1) / 2);
                const Engine::Vector2 p{view.x + view.width * (0.5f + static_cast<float>(di) / 9.0f),
                                        view.y + view.height * (0.5f + static_cast<float>(dj) / 9.0f)};
                if (!view.Contains(p)) continue;
                const Engine::UIElement* hit = frame.Raycast(p);
                if (!hit) continue;
                Engine::ScrollRect* nearest = nullptr;
                for (Engine::Object* q = hit->object; q && !nearest; q = q->parent())
                    if (auto* s = q->GetComponent<Engine::ScrollRect>(); s && s->enabled()) nearest = s;
                if (nearest == &scroll) return p;
            }
        return Reach(scroll.object(), false);
    }

    void ScrollWithin(Engine::Object& o, Engine::ScrollRect& scrollRect) {
        Engine::ScrollRect* scroll = &scrollRect;
        Engine::Object& view = scroll->viewport ? *scroll->viewport : scroll->object();
        constexpr int kMostSteps = 500;
        for (int step = 0;; ++step) {
            const Engine::UIFrame frame = Events().BuildFrame();
            const Engine::UIElement* e = frame.Find(&o);
            const Engine::UIElement* v = frame.Find(&view);
            if (!e || !v) Fail("target is not on a canvas");
            const Engine::Vector2 c = e->center();
            const Engine::Rect& r = v->worldRect;
            int wheel = 0;
            if (scroll->vertical) wheel = c.y < r.y ? -1 : c.y > r.y + r.height ? 1 : 0;
            if (wheel == 0 && scroll->horizontal) wheel = c.x < r.x ? 1 : c.x > r.x + r.width ? -1 : 0;
            if (wheel == 0) return;
            if (step == kMostSteps) Fail("the scroll view did not bring the target into view");
            const Engine::Vector2 before = scroll->content ? scroll->content->rect.anchoredPosition : Engine::Vector2{};
            Events().Scroll(WheelPoint(*scroll, r), static_cast<float>(wheel));
            Frame();
            if (runtime_.hasQuit()) return;
            if (!scroll->alive() || !o.activeInHierarchy()) Fail("target went away while scrolling");
            const Engine::Vector2 after = scroll->content ? scroll->content->rect.anchoredPosition : Engine::Vector2{};
            if (after == before) Fail("the scroll view cannot scroll the target into view");
        }
    }

    // The target's control, which must be of the kind the step works.
    template <typename C>
    C& ControlAs(Engine::Object& o, const char* kind) {
        auto* c = dynamic_cast<C*>(UiProbe::ControlOf(o));
        if (!c) Fail(fmt::format("target is not {0}", kind));
        return *c;
    }

    void Toggle(const Step& s) {
        Engine::Object& o = Shown(TargetOf(s.args[0]));
        ControlAs<Engine::Toggle>(o, "a toggle");
        Press(Reach(o), 0);
    }

    // Focuses the field with a tap, which selects its whole text, so what is typed replaces it;
    // Enter ends the edit. An empty text is typed as a Backspace over the selection.
    void Type(const Step& s) {
        Engine::Object& o = Shown(TargetOf(s.args[0]));
        auto& field = ControlAs<Engine::InputField>(o, "an input field");
        if (field.readOnly) Fail("the input field is read-only");
        const Engine::Vector2 at = Reach(o);
        Engine::EventSystem& es = Events();
        // A field still selected from an earlier edit starts a new one only when selected
        // afresh, as after a tap elsewhere.
        if (es.selectedObject() == &field.object() && !field.isFocused()) es.SetSelectedObject(nullptr);
        Press(at, 0);
        if (runtime_.hasQuit()) return;
        if (!field.alive() || !field.isFocused()) Fail("the input field did not take the focus");
        const std::string& text = s.args[1].text;
        if (text.empty()) es.PressKey(Engine::Key::Backspace);
        else es.TypeText(text);
        Frame();
        if (runtime_.hasQuit()) return;
        es.PressKey(Engine::Key::Enter);
        Frame();
    }

    // Drags the handle from where it is to where the value lies, as a finger would.
    void Slide(const Step& s) {
        Engine::Object& o = Shown(TargetOf(s.args[0]));
        auto& slider = ControlAs<Engine::Slider>(o, "a slider");
        const float want = static_cast<float>(NumberOf(s.args[1]));
        const float lo = std::min(slider.minValue, slider.maxValue), hi = std::max(slider.minValue, slider.maxValue);
        if (want < lo || want > hi)
            Fail(fmt::format("{0:g} is outside the slider's range ({1:g} to {2:g})", want, lo, hi));
        if (slider.wholeNumbers && std::round(want) != want) Fail("the slider takes whole numbers");
        Reach(o);
        Engine::EventSystem& es = Events();
        const Engine::Vector2 from = slider.ScreenPointForValue(slider.value());
        const Engine::Vector2 to = slider.ScreenPointForValue(want);
        const Engine::Vector2 d = to - from;
        if (std::hypot(d.x, d.y) < es.dragThreshold) {
            // Too short for a drag: a press on the track at the point sets the value.
            es.PointerDown(to);
            Frame();
        } else {
            es.PointerDown(from);
            Frame();
            constexpr int kSteps = 4;
            for (int i = 1; i <= kSteps && !runtime_.hasQuit(); ++i) {
                es.PointerMove(from + d * (static_cast<float>(i) / kSteps));
                Frame();
            }
        }
        if (runtime_.hasQuit()) return;
        es.PointerUp(to);
        Frame();
        if (slider.alive() && std::abs(slider.value() - want) > 1e-4f * std::max(1.0f, hi - lo))
            Fail(fmt::format("the slider stopped at {0:g}", slider.value()));
    }

    // Opens the list with a tap and taps the option's item.
    void Choose(const Step& s) {
        Engine::Object& o = Shown(TargetOf(s.args[0]));
        auto& dropdown = ControlAs<Engine::Dropdown>(o, "a dropdown");
        const int index = OptionIndex(dropdown, s.args[1]);
        if (!dropdown.isExpanded()) Press(Reach(o), 0);
        if (runtime_.hasQuit()) return;
        if (!dropdown.alive() || !dropdown.isExpanded()) Fail("the dropdown did not open");
        const std::string prefix = fmt::format("Item {0}: ", index);
        Engine::Object* item = nullptr;
        for (Engine::Object* c : dropdown.listObject()->children())
            if (!c->isDestroyed() && c->name.rfind(prefix, 0) == 0) item = c;
        if (!item) Fail(fmt::format("the open list has no item {0}", index));
        // A long list scrolls: the item is brought into view first, as a finger would.
        ScrollIntoView(Shown(*item));
        Press(Reach(Shown(*item)), 0);
    }

    int OptionIndex(const Engine::Dropdown& dropdown, const Token& option) {
        const int count = static_cast<int>(dropdown.options.size());
        if (!option.quoted) {
            long i = std::strtol(option.text.c_str(), nullptr, 10);
            if (i >= count) Fail(fmt::format("the dropdown has {0} option(s)", count));
            return static_cast<int>(i);
        }
        std::string labels;
        for (int i = 0; i < count; ++i) {
            if (dropdown.options[static_cast<size_t>(i)].text == option.text) return i;
            labels += (i ? ", " : "") + Quoted(dropdown.options[static_cast<size_t>(i)].text);
        }
        Fail(fmt::format("the dropdown has no option {0} (it has {1})", Quoted(option.text),
                         labels.empty() ? std::string("none") : labels));
    }

    Engine::Object& Shown(Engine::Object& o) {
        if (!o.activeInHierarchy()) Fail(fmt::format("{0} is hidden", o.path()));
        return o;
    }

    // Text from the keyboard into whatever has the focus, as the window hands over what is typed;
    // no tap first (the focus is the keyboard's business: Tab to the field).
    void KeysType(const Step& s) {
        Events().TypeText(s.args[0].text);
        Frame();
    }

    // Through the event system, as the window and the page hand over a real key: pressed in one
    // frame, let go in the next (or held down for the seconds given).
    void Key(const Step& s) {
        Engine::Key key = *ScriptParser::KeyNamed(s.args[0].text);
        Engine::EventSystem& es = Events();
        es.KeyDown(key);
        Frame();
        if (s.args.size() == 2) RunFor(NumberOf(s.args[1]));
        es.KeyUp(key);
        if (!runtime_.hasQuit()) Frame();
    }

    // ---- expectations ----

    void Expect(const Step& s) {
        Target t = TargetOf(s.args[0]);
        const std::string& what = s.args[1].text;
        if (what == "shown") {
            Shown(t);
        } else if (what == "hidden") {
            if (t.kind() == Target::Kind::Path) {
                Engine::Object* o = t.Find(runtime_);
                if (!o) Fail("target not found (use `missing` for an object that must not exist)");
                if (o->activeInHierarchy()) Fail("target is shown");
            } else if (!t.FindAll(runtime_).empty()) {
                Fail("target is shown");
            }
        } else if (what == "missing") {
            bool there = t.kind() == Target::Kind::Path ? t.Find(runtime_) != nullptr : !t.FindAll(runtime_).empty();
            if (there) Fail("target exists");
        } else if (what == "text") {
            Engine::Object& o = Shown(t);
            auto text = UiProbe::ShownTextOf(o);
            if (!text) Fail("target shows no text");
            if (*text != s.args[2].text)
                Fail(fmt::format("text is {0}, expected {1}", Quoted(*text), Quoted(s.args[2].text)));
        } else if (what == "whole" || what == "full-size") {
            Engine::Object& o = Shown(t);
            auto* text = o.GetComponent<Engine::Text>();
            if (!text) Fail("target is not a text");
            const Engine::UIFrame frame = Events().BuildFrame();
            const Engine::UIElement* e = frame.Find(&o);
            if (!e) Fail("target is not drawn");
            const Engine::TextLines& lines = text->Lines({e->localRect.width, e->localRect.height});
            if (lines.shortened)
                Fail(fmt::format("text is cut short: {0} of {1} shown at {2:g} px in {3:.0f}x{4:.0f}",
                                 Quoted(fmt::format("{}", fmt::join(lines.lines, " "))), Quoted(text->text),
                                 lines.fontSize, e->localRect.width, e->localRect.height));
            if (what == "full-size" && lines.fontSize + 0.01f < text->fontSize)
                Fail(fmt::format("text is shrunk to {0:g} px from {1:g} px to fit {2:.0f}x{3:.0f}", lines.fontSize,
                                 text->fontSize, e->localRect.width, e->localRect.height));
        } else if (what == "interactable" || what == "not-interactable") {
            Engine::Object& o = Shown(t);
            Engine::Selectable* control = UiProbe::ControlOf(o);
            if (!control) Fail("target is not a control");
            bool can = control->IsInteractable();
            if (can && what == "not-interactable") Fail("target is interactable");
            if (!can && what == "interactable") Fail("target is not interactable");
        } else if (what == "value") {
            ExpectValue(Shown(t), s.args[2]);
        } else if (what == "focused" || what == "not-focused") {
            Engine::Object& o = Shown(t);
            Engine::Selectable* control = UiProbe::ControlOf(o);
            if (!control) Fail("target is not a control");
            Engine::Object* focus = Events().selectedObject();
            const bool has = focus == &control->object();
            if (!has && what == "focused")
                Fail(focus ? fmt::format("the focus is on {0}", focus->path()) : std::string("nothing has the focus"));
            if (has && what == "not-focused") Fail("target has the focus");
        }
    }

    // Runs frames until the check passes; past the time allowed, fails with its last reason.
    // The time is the frame clock's, except while the app waits for work off the frame loop (a
    // sync's requests): the frame clock cannot hurry a server, so that time is counted in real
    // seconds, with a short pause between frames.
    template <typename Check>
    void Until(double seconds, Check check) {
        double waited = 0;
        while (true) {
            try {
                check();
                return;
            } catch (const StepFailure& f) {
                if (waited >= seconds - 1e-9) Fail(fmt::format("{0} (after waiting {1:g} s)", f.what(), seconds));
            }
            const bool offThread = runtime_.WaitsOffThread();
            const double before = runtime_.time().time;
            const auto realBefore = std::chrono::steady_clock::now();
            if (offThread) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Frame();
            waited += offThread ? std::chrono::duration<double>(std::chrono::steady_clock::now() - realBefore).count()
                                : runtime_.time().time - before;
            if (runtime_.hasQuit()) Fail("the app has quit");
        }
    }

    void WaitFor(const Step& s) {
        const size_t length = ScriptParser::ExpectationLength(s.args);
        const double seconds = s.args.size() > length ? NumberOf(s.args.back()) : kDefaultWaitSeconds;
        Step expectation = s;
        expectation.args.resize(length);
        Until(seconds, [&] { Expect(expectation); });
    }

    void WaitForLog(const Step& s) {
        const double seconds = s.args.size() > 1 ? NumberOf(s.args[1]) : kDefaultWaitSeconds;
        Until(seconds, [&] { ExpectLog(s); });
    }

    // A toggle's state, a slider's value, a dropdown's index (or label, quoted), a field's text.
    void ExpectValue(Engine::Object& o, const Token& v) {
        Engine::Selectable* control = UiProbe::ControlOf(o);
        if (auto* toggle = dynamic_cast<Engine::Toggle*>(control)) {
            if (v.text != "true" && v.text != "false") Fail("a toggle's value is true or false");
            if (toggle->isOn() != (v.text == "true"))
                Fail(fmt::format("the toggle is {0}", toggle->isOn() ? "on" : "off"));
        } else if (auto* slider = dynamic_cast<Engine::Slider*>(control)) {
            char* end = nullptr;
            const double want = std::strtod(v.text.c_str(), &end);
            if (v.text.empty() || *end != '\0') Fail(fmt::format("{0} is not a number", Quoted(v.text)));
            const double span = std::max(1.0, static_cast<double>(std::abs(slider->maxValue - slider->minValue)));
            if (std::abs(slider->value() - want) > 1e-4 * span)
                Fail(fmt::format("the slider is at {0:g}, expected {1:g}", slider->value(), want));
        } else if (auto* dropdown = dynamic_cast<Engine::Dropdown*>(control)) {
            const int want = OptionIndex(*dropdown, v);
            const int have = dropdown->value();
            if (have != want) {
                const auto& opts = dropdown->options;
                const std::string label = have >= 0 && have < static_cast<int>(opts.size())
                                              ? opts[static_cast<size_t>(have)].text
                                              : "";
                Fail(fmt::format("option {0} ({1}) is chosen, expected {2}", have, Quoted(label), want));
            }
        } else if (auto* field = dynamic_cast<Engine::InputField*>(control)) {
            if (field->text() != v.text)
                Fail(fmt::format("the field holds {0}, expected {1}", Quoted(field->text()), Quoted(v.text)));
        } else {
            Fail("target has no value (not a toggle, slider, dropdown or input field)");
        }
    }

    void ExpectCount(const Step& s) {
        Target t = TargetOf(s.args[0]);
        size_t want = std::strtoul(s.args[1].text.c_str(), nullptr, 10);
        const std::vector<Engine::Object*> found = t.FindAll(runtime_);
        size_t have = found.size();
        // A list that builds only the items in view counts what it holds: when the target
        // matches every item it has built, it matches those it has not built too.
        for (Engine::VirtualList* list : runtime_.FindObjectsOfType<Engine::VirtualList>()) {
            const std::vector<Engine::Object*> built = list->BuiltItems();
            if (built.empty()) continue;
            const bool all = std::all_of(built.begin(), built.end(), [&](Engine::Object* b) {
                return std::find(found.begin(), found.end(), b) != found.end();
            });
            if (all) have += static_cast<size_t>(std::max(0, list->ItemCount() - static_cast<int>(built.size())));
        }
        if (have != want) Fail(fmt::format("{0} active object(s) match, expected {1}", have, want));
    }

    void ExpectLog(const Step& s) {
        auto entries = capture_.Entries();
        const std::string& text = s.args[0].text;
        for (size_t i = logMark_; i < entries.size(); ++i) {
            // The next one reads on from the line after this: lines are checked in order.
            if (entries[i].message.find(text) != std::string::npos) {
                logMark_ = i + 1;
                return;
            }
        }
        size_t since = entries.size() - std::min(logMark_, entries.size());
        std::string message = fmt::format("no log line since the previous expect-log contains {0} ({1} line(s) since",
                                          Quoted(text), since);
        if (since > 0) {
            message += fmt::format(", the last: {0}", Quoted(entries.back().message));
        }
        Fail(message + ")");
    }

    std::filesystem::path HomeFile(const std::string& relative) {
        std::filesystem::path p(relative);
        if (p.is_absolute()) Fail("the path must be relative to the app's home");
        for (const auto& part : p.lexically_normal())
            if (part == "..") Fail("the path must stay inside the app's home");
        std::filesystem::path home = options_.home.empty() ? Engine::Paths::Home() : options_.home;
        return home / p;
    }

    void ExpectFile(const Step& s) {
        std::filesystem::path file = HomeFile(s.args[0].text);
        const std::string& what = s.args[1].text;
        std::error_code ec;
        bool exists = std::filesystem::is_regular_file(file, ec);
        if (what == "missing") {
            if (std::filesystem::exists(file, ec)) Fail("the file exists");
            return;
        }
        if (!exists) Fail("no such file");
        if (what == "exists") return;
        std::ifstream in(file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        if (!in && !in.eof()) Fail("the file cannot be read");
        std::string content = buffer.str();
        if (what == "contains") {
            if (content.find(s.args[2].text) == std::string::npos)
                Fail(fmt::format("the file does not contain {0}", Quoted(s.args[2].text)));
            return;
        }
        // json POINTER VALUE
        nlohmann::json doc = nlohmann::json::parse(content, nullptr, false);
        if (doc.is_discarded()) Fail("the file is not JSON");
        nlohmann::json::json_pointer pointer;
        try {
            pointer = nlohmann::json::json_pointer(s.args[2].text);
        } catch (const std::exception&) {
            Fail(fmt::format("{0} is not a JSON pointer", Quoted(s.args[2].text)));
        }
        if (!doc.contains(pointer)) Fail(fmt::format("the file has no member {0}", s.args[2].text));
        const nlohmann::json& have = doc.at(pointer);
        // A bare word is read as JSON (true, 3, null, [1,2]); a quoted one is a string.
        nlohmann::json want;
        if (s.args[3].quoted) {
            want = s.args[3].text;
        } else {
            want = nlohmann::json::parse(s.args[3].text, nullptr, false);
            if (want.is_discarded()) want = s.args[3].text;
        }
        if (have != want) Fail(fmt::format("{0} is {1}, expected {2}", s.args[2].text, have.dump(), want.dump()));
    }

    // ---- the rest ----

    void Dump(const Step& s) {
        if (s.args.empty()) {
            TreeDump::Write(out_, runtime_.roots());
        } else {
            Target t = TargetOf(s.args[0]);
            Engine::Object* o = t.Find(runtime_);
            if (!o) Fail("target not found");
            TreeDump::Write(out_, *o);
        }
        out_.flush();
    }

    void Screenshot(const Step& s) { TakeScreenshot(s, s.args[0].text); }
    void TakeScreenshot(const Step& s, const std::string& name) {
        std::filesystem::path file(name);
        if (!options_.screenshot) {
            Warn(fmt::format("line {0}: {1}: skipped: screenshots need the window", s.line, s.source));
            return;
        }
        std::string error = options_.screenshot(file);
        if (!error.empty()) Fail(error);
    }

    void Quit(const Step&) { runtime_.Quit(); }

    void AuditLayout(const Step& s) {
        const auto found = LayoutAudit::Run(runtime_, Events().BuildFrame());
        if (found.empty()) return;
        std::string why = fmt::format("the layout audit found {0} problem{1} on this screen:", found.size(),
                                      found.size() == 1 ? "" : "s");
        for (const auto& v : found) why += fmt::format("\n  {0}: {1}", v.path, v.what);
        // While mending a screen, every screen's problems in one run.
        if (const char* mode = std::getenv("LARKSPUR_AUDIT"); mode && std::string_view(mode) == "report") {
            Warn(fmt::format("line {0}: {1}: {2}", s.line, s.source, why));
            return;
        }
        Fail(why);
    }

    Engine::AccessibilityTree Accessibility() {
        Engine::EventSystem& es = Events();
        return Engine::AccessibilityTree::Build(es.BuildFrame(), es.screenSize, es.selectedObject());
    }

    // What a screen reader is told of the screen: every control, dialog and picture named, and
    // while a modal dialog is open nothing outside the top-most one.
    void AuditAccessibility(const Step&) {
        const Engine::AccessibilityTree tree = Accessibility();
        std::vector<std::string> found;
        if (tree.nodes().empty()) found.emplace_back("the screen has nothing to read");
        const Engine::AccessibleNode* modal = nullptr;
        for (const auto& n : tree.nodes())
            if (n.modal && n.role == Engine::AccessibleRole::Dialog) modal = &n;
        for (const auto& n : tree.nodes()) {
            const std::string path = n.object ? n.object->path() : std::to_string(n.id);
            if (n.name.empty() && n.role != Engine::AccessibleRole::ScrollView &&
                n.role != Engine::AccessibleRole::List)
                found.push_back(fmt::format("{0}: a {1} without a name", path, Engine::AriaRole(n.role)));
            // What holds the dialog (a screen that scrolls under it) is not read outside it.
            if (modal && &n != modal && n.object && modal->object && !n.object->IsChildOf(*modal->object) &&
                !modal->object->IsChildOf(*n.object))
                found.push_back(fmt::format("{0}: read outside the open dialog {1}", path, modal->object->path()));
        }
        if (found.empty()) return;
        std::string why = fmt::format("the accessibility audit found {0} problem{1} on this screen:", found.size(),
                                      found.size() == 1 ? "" : "s");
        for (const auto& f : found) why += "\n  " + f;
        Fail(why);
    }

    void DumpAccessibility(const Step&) {
        const Engine::AccessibilityTree tree = Accessibility();
        for (const auto& n : tree.nodes()) {
            out_ << Engine::AriaRole(n.role) << " \"" << n.name << '"';
            if (!n.value.empty()) out_ << " value \"" << n.value << '"';
            if (n.checkable) out_ << (n.checked ? " checked" : " unchecked");
            if (n.disabled) out_ << " disabled";
            if (n.focused) out_ << " focused";
            if (n.modal) out_ << " modal";
            if (n.live != Engine::AccessibleLive::Off) out_ << " live";
            out_ << fmt::format(" at {0},{1} {2}x{3}", n.bounds.x, n.bounds.y, n.bounds.width, n.bounds.height);
            if (n.object) out_ << "  " << n.object->path();
            out_ << '\n';
        }
        out_.flush();
    }

    // The screen as a device of this size shows it, one layout unit to one of its pixels (a phone
    // turned, a window resized): the next frame lays out for it.
    void Screen(const Step& s) {
        auto& events = Events();
        events.screenSize = {static_cast<float>(NumberOf(s.args[0])), static_cast<float>(NumberOf(s.args[1]))};
        events.pixelsPerUnit = 1;
        Frame();
    }

    void Warn(const std::string& message) {
        result_.warnings.push_back(message);
        out_ << "warning: " << message << '\n';
        out_.flush();
    }

    Engine::Runtime& runtime_;
    const Options& options_;
    Result& result_;
    std::ostream& out_;
    Engine::Log::Capture capture_;  // from before the first scene starts, so start-up lines count
    size_t logMark_ = 0;
};

ScriptRunner::ScriptRunner(Engine::Runtime& runtime, Options options)
    : runtime_(runtime), options_(std::move(options)) {}

ScriptRunner::~ScriptRunner() = default;

Result ScriptRunner::Run(std::string_view scriptText) {
    auto parsed = ScriptParser::Parse(scriptText);
    if (!parsed.ok()) {
        Result r;
        r.ok = false;
        r.line = parsed.error->line;
        r.message = parsed.error->message;
        return r;
    }
    return Run(parsed.script);
}

Result ScriptRunner::RunFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Result r;
        r.ok = false;
        r.message = fmt::format("{0}: the script cannot be read", file.string());
        return r;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    Result r = Run(buffer.str());
    if (!r.ok) r.message = fmt::format("{0}: {1}", file.string(), r.message);
    return r;
}

Result ScriptRunner::Run(const Script& script) {
    Result result;
    Session session(runtime_, options_, result);
    std::ostream& out = options_.output ? *options_.output : std::cout;
    auto fail = [&](int line, const std::string& source, const std::string& why) {
        result.ok = false;
        result.line = line;
        result.message = line > 0 ? fmt::format("line {0}: {1}: {2}", line, source, why) : why;
    };
    try {
        session.Start();
    } catch (const std::exception& e) {
        fail(0, {}, e.what());
        return result;
    }
    for (const Step& step : script.steps) {
        // Once the app has quit, only what it left behind can be checked.
        if (runtime_.hasQuit() && step.keyword != "expect-log" && step.keyword != "expect-file") {
            fail(step.line, step.source, "the app has quit");
            break;
        }
        if (options_.echo) out << "> line " << step.line << ": " << step.source << '\n' << std::flush;
        try {
            session.Execute(step);
        } catch (const std::exception& e) {
            // A step failure, or something the app threw at the driver (a missing reference).
            fail(step.line, step.source, e.what());
            break;
        }
        ++result.stepsRun;
    }
    result.quit = runtime_.hasQuit();
    return result;
}

Result RunScript(Engine::Runtime& runtime, std::string_view scriptText, Options options) {
    return ScriptRunner(runtime, std::move(options)).Run(scriptText);
}

Result RunScriptFile(Engine::Runtime& runtime, const std::filesystem::path& file, Options options) {
    return ScriptRunner(runtime, std::move(options)).RunFile(file);
}

}  // namespace Driver
