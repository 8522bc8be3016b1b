#include "web/WebHost.h"

#include <emscripten.h>
#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/login/PinHash.h"
#include "app/notifications/ReminderCalendar.h"
#include "app/persistence/HomeArchive.h"
#include "app/scenes/App.h"
#include "app/scenes/CloseAppHandler.h"
#include "driver/ScriptRunner.h"
#include "driver/Target.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/device/Browser.h"
#include "engine/device/Device.h"
#include "engine/device/SimulatedAndroid.h"
#include "engine/locale/Translation.h"
#include "engine/media/AudioSystem.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/Settings.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFrame.h"
#include "web/CanvasRenderer.h"
#include "web/CanvasText.h"
#include "web/WebAudio.h"

// clang-format off
EM_JS(int, larkspur_open_tab, (const char* address), {
  return Module.openTab(UTF8ToString(address)) ? 1 : 0;
});
EM_JS(int, larkspur_save_file, (const char* name, const char* bytes, int length), {
  return Module.saveFile(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length)) ? 1 : 0;
});
EM_JS(void, larkspur_pick_file, (), { Module.pickFile(); });
EM_JS(int, larkspur_share_file, (const char* name, const char* type, const char* bytes, int length), {
  return Module.shareFile(UTF8ToString(name), UTF8ToString(type), HEAPU8.slice(bytes, bytes + length)) ? 1 : 0;
});
EM_JS(int, larkspur_has_vibrator, (), { return Module.hasVibrator() ? 1 : 0; });
EM_JS(void, larkspur_vibrate, (const double* pattern, int count), {
  Module.vibrate(Array.from(HEAPF64.subarray(pattern >> 3, (pattern >> 3) + count)));
});
// The back key at the chart list: the page goes back in the browser's history, past the app.
EM_JS(int, larkspur_leave, (), { return Module.leave() ? 1 : 0; });
EM_JS(void, larkspur_screenshot, (const char* file), { Module.screenshot(UTF8ToString(file)); });
// The browser's languages, most wanted first, as "es-ES:en" (freed by the caller).
EM_JS(char*, larkspur_browser_languages, (), {
  var list = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ""];
  var text = list.join(":");
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
// clang-format on

namespace Web {

// web/PrintView.cpp: charts printed through the browser's print sheet.
void UsePrintView();
// web/WebSync.cpp: syncs run in a Web Worker.
void UseWorkerSync();

namespace {
std::unique_ptr<WebHost> host;
}  // namespace

WebHost::WebHost()
    : runtime_(std::make_unique<Engine::Runtime>()),
      text_(std::make_unique<CanvasText>()),
      renderer_(std::make_unique<CanvasRenderer>(*text_)),
      audio_(std::make_unique<WebAudio>()) {
    char* languages = larkspur_browser_languages();
    Engine::Translation::SetBrowserLanguages(languages);
    std::free(languages);
    Larkspur::Scenes::App::Configure(*runtime_);
    // After the event system: the page's accessibility layer reads what it built.
    runtime_->AddSystem<Engine::AccessibilitySystem>(*runtime_);
    Engine::Text::SetMetrics(text_.get());
}

WebHost::~WebHost() { Engine::Text::SetMetrics(nullptr); }

WebHost* WebHost::Instance() { return host.get(); }

namespace {
// How long Android's predefined effects last, for a vibrator that only knows durations.
std::vector<double> PatternOf(const Engine::DeviceVibration& v) {
    using Kind = Engine::DeviceVibration::Kind;
    switch (v.kind) {
        case Kind::Cancel: return {0};
        case Kind::Predefined:
            switch (v.effectId) {
                case Engine::SimulatedAndroid::kEffectDoubleClick: return {20, 60, 20};
                case Engine::SimulatedAndroid::kEffectTick: return {10};
                case Engine::SimulatedAndroid::kEffectHeavyClick: return {40};
                default: return {20};
            }
        case Kind::Waveform:
        case Kind::LegacyPattern: {
            // Android's timings start with a pause, the page's with a vibration.
            std::vector<double> p{0};
            for (auto t : v.timings) p.push_back(static_cast<double>(t));
            return p;
        }
        default: return {static_cast<double>(v.durationMs)};
    }
}
}  // namespace

void WebHost::UseBrowserDevice() {
    // The vibration driver talks to Android's vibrator service; a stand-in that answers as that
    // service does hands each vibration to navigator.vibrate, where the browser has it.
    Engine::SimulatedAndroid::Config config;
    config.hasVibrator = larkspur_has_vibrator() != 0;
    config.hasAmplitudeControl = false;
    config.hasSettingsPage = false;
    auto vibrator = Engine::SimulatedAndroid::Create(config);
    vibrator->SetVibrationListener([](const Engine::DeviceVibration& v) {
        const std::vector<double> pattern = PatternOf(v);
        larkspur_vibrate(pattern.data(), static_cast<int>(pattern.size()));
    });
    Engine::Device::UseBrowser(vibrator);
}

std::string WebHost::Boot(const std::string& home, const std::string& device) {
    host.reset();
    Engine::Paths::SetHome(home);
    std::error_code ec;
    std::filesystem::create_directories(Engine::Paths::PersistentDataPath(), ec);
    if (ec) return "cannot create the app's data directory: " + ec.message();
    // The log is kept for the session (and shown in the browser's console), not in IndexedDB:
    // it grows with every line, and the whole file would be written again with every save.
    std::filesystem::create_directories("/session", ec);
    Engine::Log::OpenFile("/session/Player.log");
    if (device == "desktop" || device == "browser") {
        UseBrowserDevice();
        // A browser leaves a page at its back button: the chart list's back key does the same
        // (on the simulated Android device the app asks, as it does there).
        Larkspur::Scenes::CloseAppHandler::leaveApp = [] { return larkspur_leave() != 0; };
    } else {
        if (!Engine::Device::Select(device)) return "no such device: " + device;
        Larkspur::Scenes::CloseAppHandler::leaveApp = nullptr;
    }
    Engine::Settings::Reload();
    Engine::Browser::SetOpener([](const std::string& address) { return larkspur_open_tab(address.c_str()) != 0; });
    UseWorkerSync();
    host = std::make_unique<WebHost>();
    using Larkspur::DataPersistence::HomeArchive;
    HomeArchive::saver = [](const std::string& name, const std::string& bytes) {
        return larkspur_save_file(name.c_str(), bytes.data(), static_cast<int>(bytes.size())) != 0;
    };
    HomeArchive::picker = [] { larkspur_pick_file(); };
    UsePrintView();
    // The reminders' calendar file: shared to the phone's calendar where the browser can share
    // files, downloaded (and opened from there) elsewhere.
    using Larkspur::Notifications::ReminderCalendar;
    ReminderCalendar::handOver = [](const std::string& name, const std::string& text) -> Engine::Result<std::string> {
        if (!larkspur_share_file(name.c_str(), ReminderCalendar::kMediaType, text.data(),
                                 static_cast<int>(text.size())))
            return Engine::Result<std::string>::Failure("the browser took no file");
        return std::string();
    };
    // A home imported: the app starts again on it, as after a reset.
    HomeArchive::onImported = [] {
        if (WebHost* h = Instance()) h->runtime().LoadScene(Larkspur::Scenes::kStartScene);
    };
    return {};
}

namespace {
const Engine::InputField* FocusedField(const Engine::Runtime& runtime) {
    if (auto* events = Engine::EventSystem::Of(runtime))
        if (Engine::Object* sel = events->selectedObject())
            if (auto* field = sel->GetComponent<Engine::InputField>(); field && field->isFocused()) return field;
    return nullptr;
}
}  // namespace

void WebHost::Draw() {
    renderer_->Draw(*runtime_);
    pictureLost_ = false;
    caretShown_ = FocusedField(*runtime_) && Engine::InputField::CaretShownAt(runtime_->time().time);
}

bool WebHost::WantsDraw(double now) const {
    const bool caret = FocusedField(*runtime_) && Engine::InputField::CaretShownAt(now);
    return pictureLost_ || caret != caretShown_;
}

double WebHost::NextOwnChange(double now) const {
    if (!FocusedField(*runtime_)) return std::numeric_limits<double>::infinity();
    return Engine::InputField::NextCaretChange(now);
}

void WebHost::PictureLost() {
    pictureLost_ = true;
    runtime_->RequestFrame();
}

void WebHost::PlaySounds() { audio_->Play(Engine::AudioSystem::Of(*runtime_).TakePending()); }

}  // namespace Web

using Web::WebHost;

namespace {
// What the last call that returns a text returned; valid until the next one.
std::string lastResult;

Engine::EventSystem* Events() {
    WebHost* h = WebHost::Instance();
    return h ? Engine::EventSystem::Of(h->runtime()) : nullptr;
}
}  // namespace

extern "C" {

// Returns an empty text when the app is ready, else why not.
EMSCRIPTEN_KEEPALIVE const char* larkspur_boot(const char* home, const char* device) {
    lastResult = WebHost::Boot(home, device);
    return lastResult.c_str();
}

// The screen's size in layout units and how many CSS pixels one unit covers.
EMSCRIPTEN_KEEPALIVE void larkspur_screen(float width, float height, float pixelsPerUnit) {
    auto* events = Events();
    if (!events ||
        (events->screenSize.x == width && events->screenSize.y == height && events->pixelsPerUnit == pixelsPerUnit))
        return;
    events->screenSize = {width, height};
    events->pixelsPerUnit = pixelsPerUnit;
    WebHost::Instance()->PictureLost();
}

// What is on the canvas was lost or is out of date (the canvas resized or restored): the next
// frame draws.
EMSCRIPTEN_KEEPALIVE void larkspur_picture_lost() {
    if (WebHost* h = WebHost::Instance()) h->PictureLost();
}

EMSCRIPTEN_KEEPALIVE void larkspur_start() {
    if (WebHost* h = WebHost::Instance()) h->runtime().Start(Larkspur::Scenes::kStartScene);
}

// One frame dt seconds after the last, drawn when it changed what is shown; 1 once the app has
// quit. The step is at most 0.1 s (a stall does not make animations jump); after a rest
// (afterRest) the clock catches up with the rest of the wait, so that what was scheduled in it
// comes due, without it counting as the frame's step (Runtime::Frame).
EMSCRIPTEN_KEEPALIVE int larkspur_frame(float dt, int afterRest) {
    WebHost* h = WebHost::Instance();
    if (!h || h->runtime().hasQuit()) return 1;
    const float step = dt > 0 ? std::min(dt, 0.1f) : 1.0f / 60.0f;
    h->runtime().Frame(step, afterRest && dt > step ? static_cast<double>(dt - step) : 0.0);
    if (h->runtime().hasQuit()) return 1;
    // A tab can be closed (or the phone can drop it) with no moment to write anything: the
    // settings are written at the end of the frame that changed them, as the records are, and
    // the page takes both to IndexedDB.
    if (Engine::Settings::HasUnsavedChanges()) Engine::Settings::Save();
    h->PlaySounds();
    if (h->runtime().lastFrameChanged() || h->WantsDraw(h->runtime().time().time)) h->Draw();
    return 0;
}

// How long the page may rest after the frame just run, in seconds of the frame clock: 0 when
// the next frame can differ (run it at the next animation frame), the time until the next
// scheduled moment or blink of the caret, or -1 when nothing is due until the next input.
EMSCRIPTEN_KEEPALIVE double larkspur_rest() {
    WebHost* h = WebHost::Instance();
    if (!h || h->runtime().hasQuit()) return -1;
    Engine::Runtime& runtime = h->runtime();
    const double now = runtime.time().time;
    if (runtime.NextFrameCanDiffer() || h->WantsDraw(now)) return 0;
    const double next = std::min(runtime.NextScheduledTime(), h->NextOwnChange(now));
    if (next == std::numeric_limits<double>::infinity()) return -1;
    return std::max(0.0, next - now);
}

EMSCRIPTEN_KEEPALIVE void larkspur_draw() {
    if (WebHost* h = WebHost::Instance()) h->Draw();
}

// kind 0 down, 1 move, 2 up; screen coordinates (y up).
EMSCRIPTEN_KEEPALIVE void larkspur_pointer(int kind, float x, float y) {
    auto* events = Events();
    if (!events) return;
    if (kind == 0) events->PointerDown({x, y});
    else if (kind == 1) events->PointerMove({x, y});
    else events->PointerUp({x, y});
}

EMSCRIPTEN_KEEPALIVE void larkspur_scroll(float x, float y, float delta) {
    if (auto* events = Events()) events->Scroll({x, y}, delta);
}

// Keys as Engine::Key, through the event system as the window hands them over: the back key,
// Enter and Space are held from their press (down) to their release, the others are pressed
// (the page sends no release).
EMSCRIPTEN_KEEPALIVE void larkspur_key(int key, int down) {
    if (key < 0 || key > static_cast<int>(Engine::Key::ShiftTab)) return;
    auto* events = Events();
    if (!events) return;
    const auto k = static_cast<Engine::Key>(key);
    if (k == Engine::Key::Back || k == Engine::Key::Enter || k == Engine::Key::Space) {
        if (down) events->KeyDown(k);
        else events->KeyUp(k);
        return;
    }
    if (down) events->PressKey(k);
}

EMSCRIPTEN_KEEPALIVE void larkspur_type(const char* utf8) {
    if (auto* events = Events()) events->TypeText(utf8);
}

// Whether an input field has the focus (the page then shows the keyboard).
EMSCRIPTEN_KEEPALIVE int larkspur_wants_keyboard() {
    WebHost* h = WebHost::Instance();
    return h && Web::FocusedField(h->runtime()) ? 1 : 0;
}

// The fonts have loaded: texts are measured and drawn again.
EMSCRIPTEN_KEEPALIVE void larkspur_fonts_changed() {
    if (WebHost* h = WebHost::Instance()) {
        h->text().Clear();
        h->PictureLost();
    }
}

// The page is hidden (another app came up, the tab is closing): unsaved settings are written,
// as a phone app does when it is paused.
EMSCRIPTEN_KEEPALIVE void larkspur_suspend() {
    if (WebHost* h = WebHost::Instance()) h->runtime().wentToBackground.Raise();
    if (Engine::Settings::HasUnsavedChanges()) Engine::Settings::Save();
}

// The page is going away: the app quits as the platform would close it (settings written).
EMSCRIPTEN_KEEPALIVE void larkspur_quit() {
    WebHost* h = WebHost::Instance();
    if (!h || h->runtime().hasQuit()) return;
    h->runtime().Quit();
    if (!h->runtime().isRunningFrame()) h->runtime().Frame(1.0f / 60.0f);
}

// Where a target (as a script names it: a path, name:X or text:"X") is on the screen: the centre
// of its rectangle "x y" in screen units (y up), or an empty text when it is not shown. The
// browser tests tap there with real touches.
EMSCRIPTEN_KEEPALIVE const char* larkspur_locate(const char* target) {
    lastResult.clear();
    WebHost* h = WebHost::Instance();
    if (!h) return lastResult.c_str();
    std::string error;
    Driver::Token token;
    token.text = target;
    auto parsed = Driver::Target::Parse(token, error);
    Engine::Object* o = parsed ? parsed->Find(h->runtime()) : nullptr;
    if (!o || !o->activeInHierarchy()) return lastResult.c_str();
    const Engine::UIFrame frame = Engine::UIFrame::Build(h->runtime());
    if (const Engine::UIElement* e = frame.Find(o)) {
        const Engine::Vector2 c = e->center();
        lastResult = std::to_string(c.x) + " " + std::to_string(c.y);
    }
    return lastResult.c_str();
}

// The path of the control with the keyboard focus, or an empty text when none has it.
EMSCRIPTEN_KEEPALIVE const char* larkspur_focus() {
    lastResult.clear();
    if (auto* events = Events())
        if (Engine::Object* o = events->selectedObject()) lastResult = o->path();
    return lastResult.c_str();
}

// The PIN hash as the app makes and checks it (the browser tests compare it with the desktop's).
EMSCRIPTEN_KEEPALIVE const char* larkspur_pin_hash(const char* pin) {
    try {
        lastResult = Larkspur::Login::PinHash::Hash(pin);
    } catch (const std::exception& ex) {
        lastResult.clear();
    }
    return lastResult.c_str();
}

EMSCRIPTEN_KEEPALIVE int larkspur_pin_matches(const char* stored, const char* entry) {
    return Larkspur::Login::PinHash::Matches(stored, entry) ? 1 : 0;
}

// The bytes of the file the person chose for an import.
EMSCRIPTEN_KEEPALIVE void larkspur_import(const char* bytes, int length) {
    Larkspur::DataPersistence::HomeArchive::ImportChosen(std::string_view(bytes, static_cast<std::size_t>(length)));
}

// Runs a script of user steps through the driver, drawing each frame. Returns "ok" or the
// failure, then what the script printed. The app quits at the end unless asked to go on (the
// benchmarks go on from where a script brought it).
EMSCRIPTEN_KEEPALIVE const char* larkspur_run_script(const char* text, int keepRunning) {
    WebHost* h = WebHost::Instance();
    if (!h) return "no app";
    std::ostringstream out;
    Driver::Options options;
    options.output = &out;
    int frame = 0;
    options.afterFrame = [h, &frame] {
        h->PlaySounds();
        // Every frame drawn would make long waits slow; every fourth shows the run.
        if (++frame % 4 == 0) h->Draw();
    };
    options.screenshot = [h](const std::filesystem::path& file) {
        h->Draw();
        larkspur_screenshot(file.string().c_str());
        return std::string();
    };
    const Driver::Result result = Driver::RunScript(h->runtime(), text, options);
    if (!keepRunning && !h->runtime().hasQuit()) {
        h->runtime().Quit();
        h->runtime().Frame(1.0f / 60.0f);
    }
    lastResult = (result.ok ? std::string("ok") : result.message) + "\n" + out.str();
    return lastResult.c_str();
}

}  // extern "C"
