/*
 * Puts a runtime on screen through SDL: Open builds the window, its renderer and the drawing
 * helpers, and Attach ties a runtime to them. From then on PumpEvents turns SDL events into
 * pointer, key and text calls on the runtime's EventSystem, and Present plays the pending sounds,
 * draws and shows a frame. WantsFrame and NextOwnChange tell a caller when the window itself has
 * something new to show, judged by the state that PumpEvents and Present leave behind
 * (pictureLost_, textInput_, caretShown_). Layout and input use a fixed kWidth by kHeight space,
 * which SDL scales to the real output, with bars where the shapes differ. Detach undoes Attach and
 * has to run while the text renderer still exists, so the destructor calls it first.
 */
#include "desktop/Window.h"

#include <SDL_ttf.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <numeric>
#include <vector>

#include "app/scenes/Theme.h"
#include "desktop/AppIcon.h"
#include "desktop/PngImage.h"
#include "desktop/SdlLibrary.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/device/Device.h"
#include "engine/device/NotificationScheduler.h"
#include "engine/media/AudioSystem.h"
#include "engine/store/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace Desktop {

namespace {
// The window shows the app's own icon (the desktop entry's one, drawn by the same code).
void SetIcon(SDL_Window* window) {
    constexpr int kIconSize = 64;
    std::vector<std::uint8_t> pixels = AppIcon::Rgba(kIconSize);
    // The surface borrows the pixel buffer instead of copying it, so pixels is declared first and
    // outlives icon. A row is 64 * 4 = 256 bytes. SDL_SetWindowIcon keeps its own copy, so both
    // may go when this returns.
    SurfaceHandle icon(Sdl().SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kIconSize, kIconSize, 32, kIconSize * 4,
                                                                SDL_PIXELFORMAT_RGBA32));
    if (icon) Sdl().SDL_SetWindowIcon(window, icon.get());
}
}  // namespace

// Mailbox between the vibration listener, which appends, and Render, which empties it. Both sides
// hold the mutex while they touch the list, so the listener may be called on another thread. The
// window owns it through a shared_ptr and the listener has only a weak_ptr.
struct Window::PendingShake {
    std::mutex mutex;
    std::vector<Engine::DeviceVibration> vibrations;
};

namespace {
// What the letterbox bars show when the window's shape is not the screen's.
constexpr SDL_Color kLetterbox{0xEF, 0xE0, 0xCB, 0xFF};

// Length of the shake in seconds. An explicit duration wins (250 ms gives 0.25); else all entries
// of the timings are summed, so {100, 50, 100} also gives 0.25. The sum starts from a 64-bit zero,
// which makes accumulate add in 64 bits.
float SecondsOf(const Engine::DeviceVibration& v) {
    if (v.durationMs > 0) return static_cast<float>(v.durationMs) / 1000.0f;
    const auto total = std::accumulate(v.timings.begin(), v.timings.end(), std::int64_t{0});
    if (total > 0) return static_cast<float>(total) / 1000.0f;
    return 0.05f;  // a predefined click or tick
}
}  // namespace

// Looks only at the environment, where a variable set to an empty string counts as unset. A true
// result does not prove that the display can be reached; Open learns that from SDL_InitSubSystem.
bool Window::HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    // Drivers that need no display server (offscreen, KMS) are asked for by name.
    if (const char* v = std::getenv("SDL_VIDEODRIVER"); v && *v) return true;
    return false;
}

// Returns null on failure, with the reason in error if the caller passed one. Once w exists, a
// failing return also destroys the half-built Window, and its destructor undoes the steps done so
// far. The SDL error text is put into the message before that happens.
std::unique_ptr<Window> Window::Open(const Config& config, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<Window> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (!HasDisplay())
        return fail("no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); run with --headless");
    if (const Engine::Result<const SdlLibrary*> sdl = SdlLibrary::Get(); !sdl)
        return fail(sdl.reason() + "; run with --headless");
    // SDL reads this hint when a texture is created, so it has to be set before the first one is
    // made. "1" asks for linear filtering.
    Sdl().SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    Sdl().SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The Android back key is a key like any other here, not a quit.
    Sdl().SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Touches are handled as touches; the mouse events SDL makes of them are ignored.
    Sdl().SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    Sdl().SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The Window object is made only after this succeeds, so the SDL_QuitSubSystem in its
    // destructor is matched by one successful start.
    if (Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("cannot open a window: ") + Sdl().SDL_GetError() + "; run with --headless");
    std::unique_ptr<Window> w(new Window());
    if (Sdl().TTF_Init() != 0) return fail(std::string("cannot start the font renderer: ") + Sdl().SDL_GetError());
    // Set only after TTF_Init succeeded; the destructor calls TTF_Quit only when it is set.
    w->ttf_ = true;

    // The logical size at the desktop's scale, shrunk to fit a small display; or the size and
    // place it had, when they still fit on a display.
    const float scale = DesktopScale();
    int width = static_cast<int>(std::lround(kWidth * scale)), height = static_cast<int>(std::lround(kHeight * scale));
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect usable;
    // Shrinks the default size when the first display cannot hold it with 40 units of height to
    // spare. With height 1000 and 800 usable, k is 760 / 1000 = 0.76 and the window becomes 760
    // high. The width takes the same factor, which keeps the proportions.
    if (Sdl().SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h < height + 40) {
        const float k = static_cast<float>(usable.h - 40) / static_cast<float>(height);
        width = static_cast<int>(static_cast<float>(width) * k);
        height = static_cast<int>(static_cast<float>(height) * k);
    }
    bool maximized = false;
    // A remembered size below a third of the logical size, the minimum set on the window further
    // down, is ignored.
    if (const auto& g = config.geometry; g && g->width >= kWidth / 3 && g->height >= kHeight / 3) {
        // The first display that holds the remembered corner decides. Coordinates may be negative,
        // as for a display left of the main one. If no display matches, say because it was
        // unplugged, the centred default from above stays.
        for (int d = 0; d < Sdl().SDL_GetNumVideoDisplays(); ++d) {
            SDL_Rect bounds;
            if (Sdl().SDL_GetDisplayUsableBounds(d, &bounds) != 0) continue;
            // Its top left corner on the display, and no larger than it.
            if (g->x >= bounds.x && g->y >= bounds.y && g->x < bounds.x + bounds.w && g->y < bounds.y + bounds.h &&
                g->width <= bounds.w && g->height <= bounds.h) {
                x = g->x;
                y = g->y;
                width = g->width;
                height = g->height;
                maximized = g->maximized;
                break;
            }
        }
    }
    w->window_.reset(Sdl().SDL_CreateWindow(
        config.title.c_str(), x, y, width, height,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (maximized ? SDL_WINDOW_MAXIMIZED : 0)));
    if (!w->window_) return fail(std::string("cannot open a window: ") + Sdl().SDL_GetError());
    Sdl().SDL_SetWindowMinimumSize(w->window_.get(), kWidth / 3, kHeight / 3);
    SetIcon(w->window_.get());
    Uint32 flags = SDL_RENDERER_ACCELERATED | (config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    w->renderer_.reset(Sdl().SDL_CreateRenderer(w->window_.get(), -1, flags));
    // The second attempt takes the software renderer and drops the vsync request along with
    // acceleration.
    if (!w->renderer_) w->renderer_.reset(Sdl().SDL_CreateRenderer(w->window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!w->renderer_) return fail(std::string("cannot draw in the window: ") + Sdl().SDL_GetError());
    // From here on SDL maps drawing from logical units to the output and centres the picture, and
    // it reports mouse positions in logical units as well.
    Sdl().SDL_RenderSetLogicalSize(w->renderer_.get(), kWidth, kHeight);
    Sdl().SDL_SetRenderDrawBlendMode(w->renderer_.get(), SDL_BLENDMODE_BLEND);
    w->painter_ = std::make_unique<Painter>(w->renderer_.get());
    w->text_ = std::make_unique<TextRenderer>(w->renderer_.get());
    // The UI renderer keeps a reference to the text renderer, so text_ is created before it and
    // has to outlive it.
    w->ui_ = std::make_unique<UiRenderer>(w->renderer_.get(), *w->text_);
    // The audio device and SDL_mixer are opened by the first sound.
    if (config.sound) w->audio_ = std::make_unique<AudioOutput>();
    // Needs text_ to exist, since the scale is handed on to it.
    w->UpdateScale();
    Engine::Log::Info("window: " + std::to_string(width) + "x" + std::to_string(height) + ", renderer " +
                      w->rendererName() + ", " + std::to_string(w->pixelScale_) + " pixels per point");
    return w;
}

// Also runs for a window that Open gave up on halfway: resetting an empty pointer does nothing,
// and the text input and font steps are guarded by their flags. ui_ goes before text_ because it
// refers to it.
Window::~Window() {
    Detach();
    ui_.reset();
    text_.reset();
    painter_.reset();
    audio_.reset();
    // The renderer's textures went with ui_ and text_; the renderer goes before its window.
    renderer_.reset();
    window_.reset();
    if (textInput_) Sdl().SDL_StopTextInput();
    if (ttf_) Sdl().TTF_Quit();
    Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Takes the first variable that parses completely and lies between 1 and 8. GDK_SCALE=2 gives 2,
// while GDK_SCALE=1.5 stops the integer parse at ".5" and is passed over, so QT_SCALE_FACTOR is
// tried next. With neither usable the scale is 1.
float Window::DesktopScale() {
    // GTK's own rule: a whole number of at least 1.
    if (const char* gdk = std::getenv("GDK_SCALE"); gdk && *gdk) {
        char* end = nullptr;
        const long v = std::strtol(gdk, &end, 10);
        if (*end == '\0' && v >= 1 && v <= 8) return static_cast<float>(v);
    }
    if (const char* qt = std::getenv("QT_SCALE_FACTOR"); qt && *qt) {
        char* end = nullptr;
        const float v = std::strtof(qt, &end);
        if (*end == '\0' && v >= 1.0f && v <= 8.0f) return v;
    }
    return 1.0f;
}

// Position and size are in SDL's window units, not output pixels, the same units in which Open
// takes them back through config.geometry.
Window::Geometry Window::geometry() const {
    Geometry g;
    g.maximized = (Sdl().SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_MAXIMIZED) != 0;
    Sdl().SDL_GetWindowPosition(window_.get(), &g.x, &g.y);
    Sdl().SDL_GetWindowSize(window_.get(), &g.width, &g.height);
    return g;
}

std::string Window::rendererName() const {
    SDL_RendererInfo info;
    if (!renderer_ || Sdl().SDL_GetRendererInfo(renderer_.get(), &info) != 0 || !info.name) return "unknown";
    return info.name;
}

// The smaller of the two ratios is the scale at which the whole logical screen fits. An output
// twice kWidth wide and three times kHeight high gives 2, and the spare height becomes bars. If
// SDL cannot tell the size, or reports an empty one, the previous scale stays.
void Window::UpdateScale() {
    int ow = kWidth, oh = kHeight;
    if (Sdl().SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
    pixelScale_ = std::min(static_cast<float>(ow) / kWidth, static_cast<float>(oh) / kHeight);
    if (pixelScale_ <= 0) pixelScale_ = 1;
    text_->SetPixelScale(pixelScale_);
}

// Keeps a plain pointer to the runtime, which must stay alive until Detach. The text metrics set
// here point into text_, and the reminder callback captures this window, so Detach has to take
// both back before the window's parts are destroyed.
void Window::Attach(Engine::Runtime& runtime) {
    attached_ = &runtime;
    if (auto* events = Engine::EventSystem::Of(runtime)) events->screenSize = {kWidth, kHeight};
    Engine::Text::SetMetrics(&text_->metrics());
    // A reminder falling due while the app runs comes up as a banner, as a phone shows it.
    notificationDue_ = Engine::NotificationScheduler::OnNotificationDue.SubscribeScoped(
        [this](const Engine::ScheduledNotification& due) {
            const double now = attached_ ? attached_->time().time : 0;
            banner_.Show(due.notification.title, due.notification.text, now);
            Engine::Log::Info("reminder shown: " + Engine::Printable(due.notification.title));
        });
    // Created before the listener is set, so that the listener has something to point at.
    pendingShake_ = std::make_shared<PendingShake>();
    if (auto device = Engine::Device::Simulated()) {
        // The listener captures neither this nor an owning pointer. A call that comes after Detach
        // finds the mailbox gone and does nothing.
        std::weak_ptr<PendingShake> pending = pendingShake_;
        device->SetVibrationListener([pending](const Engine::DeviceVibration& v) {
            if (auto p = pending.lock()) {
                std::lock_guard lock(p->mutex);
                p->vibrations.push_back(v);
            }
        });
    }
}

void Window::Detach() {
    // Makes a second call harmless, such as the destructor's after an explicit Detach.
    if (!attached_) return;
    Engine::Text::SetMetrics(nullptr);
    notificationDue_.Reset();
    if (auto device = Engine::Device::Simulated()) device->SetVibrationListener(nullptr);
    pendingShake_.reset();
    attached_ = nullptr;
}

void Window::UpdateTextInput(Engine::Runtime& runtime) {
    // The keyboard is on while an input field has the focus (on a phone, that shows it).
    bool want = false;
    // The field counts only if it sits on the selected object and is itself focused; a missing
    // event system, selection or field leaves want false.
    if (auto* events = Engine::EventSystem::Of(runtime))
        if (Engine::Object* sel = events->selectedObject())
            if (auto* field = sel->GetComponent<Engine::InputField>()) want = field->isFocused();
    // SDL is called only on a change. textInput_ is also what the caret checks in Present,
    // WantsFrame and NextOwnChange go by.
    if (want != textInput_) {
        if (want) Sdl().SDL_StartTextInput();
        else Sdl().SDL_StopTextInput();
        textInput_ = want;
    }
}

// Handles everything queued since the last call. With input false, pointer, wheel, touch and text
// events are taken off the queue and dropped, while quitting, window changes and the window's own
// shortcuts still work.
void Window::PumpEvents(Engine::Runtime& runtime, bool input) {
    Engine::EventSystem* events = Engine::EventSystem::Of(runtime);
    // Runs once, ahead of the loop, so a focus change caused by an event below switches text input
    // on the next call.
    if (input) UpdateTextInput(runtime);
    SDL_Event ev;
    while (Sdl().SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                // The window's close button: the app quits as the platform would close it.
                if (!runtime.quitRequested()) runtime.Quit();
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateScale();
                // After these events the window may no longer hold the last picture. The flag
                // makes WantsFrame ask for a new one until Present has shown it.
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED ||
                    ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                    ev.window.event == SDL_WINDOWEVENT_RESTORED)
                    pictureLost_ = true;
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED || ev.window.event == SDL_WINDOWEVENT_HIDDEN)
                    runtime.wentToBackground.Raise();
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL derived from a touch carry SDL_TOUCH_MOUSEID. They are
                // skipped here because the finger events below already deliver that press.
                if (!input || !events || ev.button.button != SDL_BUTTON_LEFT || ev.button.which == SDL_TOUCH_MOUSEID)
                    break;
                mouse_ = ToScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
                mouseDown_ = true;
                events->PointerDown(mouse_);
                break;
            case SDL_MOUSEBUTTONUP:
                if (!input || !events || ev.button.button != SDL_BUTTON_LEFT || ev.button.which == SDL_TOUCH_MOUSEID)
                    break;
                mouse_ = ToScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
                // A release is passed on only if its press was, so a button pressed while input
                // was off does not end in a stray PointerUp.
                if (mouseDown_) events->PointerUp(mouse_);
                mouseDown_ = false;
                break;
            case SDL_MOUSEMOTION:
                if (!input || !events || ev.motion.which == SDL_TOUCH_MOUSEID) break;
                mouse_ = ToScreen(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
                events->PointerMove(mouse_);
                break;
            case SDL_MOUSEWHEEL: {
                if (!input || !events || ev.wheel.which == SDL_TOUCH_MOUSEID) break;
                float dy = ev.wheel.preciseY;
                // SDL marks reversed ("natural") scrolling as flipped. Negating it gives one
                // meaning to the sign: a flipped -1.5 becomes 1.5.
                if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
                // The wheel acts at the position remembered from the last mouse event.
                if (dy != 0) events->Scroll(mouse_, dy);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                if (!input || !events) break;
                // Finger positions come normalised to the drawn area.
                const Engine::Vector2 p = ToScreen(ev.tfinger.x * kWidth, ev.tfinger.y * kHeight);
                if (ev.type == SDL_FINGERDOWN) events->PointerDown(p);
                else if (ev.type == SDL_FINGERUP) events->PointerUp(p);
                else events->PointerMove(p);
                break;
            }
            case SDL_TEXTINPUT:
                // Typed characters arrive here as UTF-8 text, already shaped by layout and dead
                // keys. HandleKey therefore deals with control and editing keys, not with letters.
                if (input && events) events->TypeText(ev.text.text);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (events) HandleKey(runtime, *events, ev.key, input);
                break;
            default: break;
        }
    }
}

void Window::HandleKey(Engine::Runtime& runtime, Engine::EventSystem& events, const SDL_KeyboardEvent& key,
                       bool input) {
    const bool down = key.type == SDL_KEYDOWN;
    const SDL_Keymod mods = static_cast<SDL_Keymod>(key.keysym.mod);
    // True for Ctrl without Alt or the GUI key, so Ctrl+Alt+Q does not quit.
    const bool ctrl = (mods & KMOD_CTRL) != 0 && (mods & (KMOD_ALT | KMOD_GUI)) == 0;
    // The window's own keys, honoured while a script runs too: Ctrl+Q quits and Ctrl+W closes the
    // window as its close button does (the app saves as it quits); F11 switches full screen.
    if (down && !key.repeat) {
        if (ctrl && (key.keysym.sym == SDLK_q || key.keysym.sym == SDLK_w)) {
            // Ctrl+Q and Ctrl+W take the same path as SDL_QUIT, and a quit already under way is
            // not requested again.
            if (!runtime.quitRequested()) runtime.Quit();
            return;
        }
        if (key.keysym.sym == SDLK_F11 && (mods & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0) {
            ToggleFullScreen();
            return;
        }
    }
    if (!input) return;
    // Escape and the Android back key are the back key, held while the key is.
    const SDL_Scancode sc = key.keysym.scancode;
    if (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_AC_BACK) {
        // Repeats are dropped, so holding the key gives one KeyDown and one KeyUp.
        if (key.repeat) return;
        if (down) events.KeyDown(Engine::Key::Back);
        else events.KeyUp(Engine::Key::Back);
        return;
    }
    // Enter and Space are held from their press to their release (a hold button counts while
    // they are); the key's repeats press nothing more.
    const SDL_Keycode sym = key.keysym.sym;
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_SPACE) {
        const Engine::Key k = sym == SDLK_SPACE ? Engine::Key::Space : Engine::Key::Enter;
        // The release is handled before Ctrl is looked at. If Space is pressed, then Ctrl, then
        // Space let go, KeyUp still arrives and the key does not stay held.
        if (!down) events.KeyUp(k);
        else if (!key.repeat && !ctrl) events.KeyDown(k);
        return;
    }
    // Repeats do get past this point: holding Backspace or an arrow key presses it again and
    // again.
    if (!down || ctrl) return;
    const bool shift = (mods & KMOD_SHIFT) != 0;
    switch (sym) {
        case SDLK_BACKSPACE: events.PressKey(Engine::Key::Backspace); break;
        case SDLK_TAB: events.PressKey(shift ? Engine::Key::ShiftTab : Engine::Key::Tab); break;
        case SDLK_UP: events.PressKey(Engine::Key::Up); break;
        case SDLK_DOWN: events.PressKey(Engine::Key::Down); break;
        case SDLK_LEFT: events.PressKey(Engine::Key::Left); break;
        case SDLK_RIGHT: events.PressKey(Engine::Key::Right); break;
        default: break;
    }
}

// Uses the desktop kind of full screen, which keeps the display's mode and resizes the window to
// fit. A refusal is only logged. The scale is read again at once rather than when the resize event
// comes through PumpEvents.
void Window::ToggleFullScreen() {
    SDL_Window* w = window_.get();
    if (!w) return;
    const bool full = (Sdl().SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
    if (Sdl().SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Engine::Log::Warning(std::string("cannot switch full screen: ") + Sdl().SDL_GetError());
    UpdateScale();
    pictureLost_ = true;
}

bool Window::fullScreen() const {
    return window_ && (Sdl().SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Draws a whole frame but does not show it; Present and Capture do that. The UI is drawn first and
// the banner over it, in two painter passes with different offsets.
void Window::Render(Engine::Runtime& runtime) {
    const double now = runtime.time().time;
    if (pendingShake_) {
        std::vector<Engine::DeviceVibration> got;
        {
            std::lock_guard lock(pendingShake_->mutex);
            // Swapping empties the mailbox in one step, so the lock is not held while the shakes
            // are started.
            got.swap(pendingShake_->vibrations);
        }
        for (const auto& v : got) {
            // Entries are handled in order of arrival, so a cancel stops a shake that came before
            // it in the same batch, and a later one starts anew. A negative amplitude means full
            // strength; otherwise 255 is full and 51 gives 0.2.
            if (v.kind == Engine::DeviceVibration::Kind::Cancel) shake_.Stop();
            else shake_.Start(now, SecondsOf(v), v.amplitude < 0 ? 1.0f : static_cast<float>(v.amplitude) / 255.0f);
        }
    }
    Sdl().SDL_SetRenderDrawColor(renderer_.get(), kLetterbox.r, kLetterbox.g, kLetterbox.b, kLetterbox.a);
    // The clear covers the whole output, bars included; the fill below then paints just the
    // logical screen. Without it the bars would keep undefined contents.
    Sdl().SDL_RenderClear(renderer_.get());
    const Engine::Color bg = Engine::Canvas::screenColor;
    Sdl().SDL_SetRenderDrawColor(renderer_.get(), static_cast<Uint8>(bg.r * 255), static_cast<Uint8>(bg.g * 255),
                                 static_cast<Uint8>(bg.b * 255), 255);
    SDL_Rect all{0, 0, kWidth, kHeight};
    Sdl().SDL_RenderFillRect(renderer_.get(), &all);
    const Engine::Vector2 screen{kWidth, kHeight};
    painter_->BeginFrame(screen, pixelScale_, shake_.Offset(now));
    ui_->Draw(runtime, *painter_);
    // Read before the banner's pass, so the number covers the UI alone.
    lastDrawCalls_ = painter_->drawCalls();
    // A second pass with no offset keeps the banner still while the UI under it shakes.
    painter_->BeginFrame(screen, pixelScale_, {0, 0});
    banner_.Draw(*painter_, *text_, now, screen);
    // Comes after both passes, since the UI and the banner both draw with text_.
    text_->EndFrame();
}

void Window::PlaySounds(Engine::Runtime& runtime) {
    // The pending sounds are taken even when there is no audio output; they are then simply
    // discarded.
    auto pending = Engine::AudioSystem::Of(runtime).TakePending();
    if (audio_) audio_->Play(pending);
}

void Window::Present(Engine::Runtime& runtime) {
    PlaySounds(runtime);
    Render(runtime);
    Sdl().SDL_RenderPresent(renderer_.get());
    // This and the caret state are recorded once the frame is on screen, so WantsFrame compares
    // against what the user really sees.
    pictureLost_ = false;
    caretShown_ = textInput_ && Engine::InputField::CaretShownAt(runtime.time().time);
    ++presentedFrames_;
}

// Answers only for the window's own reasons to redraw; changes in the runtime's UI are not looked
// at.
bool Window::WantsFrame(double now) const {
    bool want = pictureLost_ || banner_.visible(now) || shake_.active(now);
    if (pendingShake_) {
        std::lock_guard lock(pendingShake_->mutex);
        // A vibration still in the mailbox has not started shake_ yet, as only Render does that.
        // Without this check it could wait unseen until something else asked for a frame.
        want = want || !pendingShake_->vibrations.empty();
    }
    const bool caret = textInput_ && Engine::InputField::CaretShownAt(now);
    // True when the caret's state now differs from the one last presented: shown then and hidden
    // now asks for one frame, after which the two agree again.
    return want || caret != caretShown_;
}

// Gives the caret's next switch, on the same clock as now, or infinity when text input is off and
// no switch is due. A visible banner or running shake is not counted here, because WantsFrame
// already stays true for those.
double Window::NextOwnChange(double now) const {
    if (!textInput_) return std::numeric_limits<double>::infinity();
    return Engine::InputField::NextCaretChange(now);
}

// Draws a fresh frame and reads it back before presenting, since the back buffer's contents are
// undefined after SDL_RenderPresent.
PngImage Window::Capture(Engine::Runtime& runtime) {
    Render(runtime);
    SDL_Rect viewport;
    Sdl().SDL_RenderGetViewport(renderer_.get(), &viewport);
    int ow = 0, oh = 0;
    Sdl().SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
    // The drawn area in output pixels (without the letterbox bars).
    float sx = 1, sy = 1;
    Sdl().SDL_RenderGetScale(renderer_.get(), &sx, &sy);
    // SDL gives the viewport in logical units, so it is multiplied by the render scale: at a scale
    // of 2, a viewport 50 units from the left starts at pixel 100.
    SDL_Rect area{static_cast<int>(std::lround(viewport.x * sx)), static_cast<int>(std::lround(viewport.y * sy)),
                  static_cast<int>(std::lround(viewport.w * sx)), static_cast<int>(std::lround(viewport.h * sy))};
    // Rounding can push the area past the edge of the output. The whole output is read then, bars
    // and all.
    if (area.w <= 0 || area.h <= 0 || area.x + area.w > ow || area.y + area.h > oh) area = {0, 0, ow, oh};
    PngImage image(area.w, area.h);
    // The read is in output pixels; the logical scaling is set aside for it.
    Sdl().SDL_RenderSetLogicalSize(renderer_.get(), 0, 0);
    Sdl().SDL_RenderSetScale(renderer_.get(), 1, 1);
    Sdl().SDL_RenderSetViewport(renderer_.get(), nullptr);
    const int rc = Sdl().SDL_RenderReadPixels(renderer_.get(), &area, SDL_PIXELFORMAT_RGBA32, image.rgba().data(),
                                              area.w * 4);
    // Restored before anything else is drawn, and on the failure path too; setting the logical
    // size also brings back the scale and viewport changed above.
    Sdl().SDL_RenderSetLogicalSize(renderer_.get(), kWidth, kHeight);
    Sdl().SDL_RenderPresent(renderer_.get());
    if (rc != 0) {
        Engine::Log::Warning(std::string("cannot read the window: ") + Sdl().SDL_GetError());
        // Screenshot recognises the failure by the empty image's width of 0.
        return {};
    }
    return image;
}

// Returns an empty string on success, else the reason. A directory that could not be created is
// not reported by itself; the write that follows fails and gives the message.
std::string Window::Screenshot(Engine::Runtime& runtime, const std::filesystem::path& file) {
    const PngImage image = Capture(runtime);
    if (image.width() == 0) return "cannot read what the window shows";
    if (file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    std::string error = image.Write(file);
    if (error.empty())
        Engine::Log::Info("screenshot " + file.string() + " (" + std::to_string(image.width()) + "x" +
                          std::to_string(image.height()) + ")");
    return error;
}

}  // namespace Desktop
