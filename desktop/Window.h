#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "desktop/AudioOutput.h"
#include "desktop/Banner.h"
#include "desktop/Painter.h"
#include "desktop/SdlHandles.h"
#include "desktop/TextRenderer.h"
#include "desktop/UiRenderer.h"
#include "desktop/WindowShake.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace Engine {
class EventSystem;
class Runtime;
}  // namespace Engine

namespace Desktop {

class PngImage;

// The app's window: a portrait screen of 540 by 960 logical pixels, resizable, drawn at the
// display's own pixel density. It draws the runtime's UI each frame, turns mouse, touch and
// keyboard into the event system's input (Escape and the Android back key are the back key; Tab,
// Shift-Tab, the arrows, Enter and Space move and use the focus; Ctrl+Q and Ctrl+W quit as the
// close button does, F11 switches full screen),
// plays the audio sources' sounds, shakes while the simulated phone vibrates and shows due
// reminders as a banner at the top.
class Window {
public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    // Where the window was and how large, in the desktop's window coordinates.
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
        bool maximized = false;
    };

    struct Config {
        bool vsync = true;
        bool sound = true;
        std::string title = "Larkspur";
        // The size and place it had when it was last closed, if they still fit a display.
        std::optional<Geometry> geometry;
    };

    // The desktop's scale where SDL gives none (X11): GDK_SCALE (whole numbers, as GTK takes
    // it), else QT_SCALE_FACTOR; 1 without either. The window is opened that many times its
    // logical size in pixels and drawn at that density.
    static float DesktopScale();

    // Opens the window; nullptr with the reason when there is no display or SDL fails.
    static std::unique_ptr<Window> Open(const Config& config, std::string* error);
    // Whether the environment names a display at all.
    static bool HasDisplay();
    // The window's size and place now, and whether it is maximised (then the size is the
    // display's, not the one to restore).
    Geometry geometry() const;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Connects the window to a runtime: real text metrics for layout, the vibration listener,
    // the logical screen size. Detached in the destructor.
    void Attach(Engine::Runtime& runtime);
    void Detach();

    // Handles the window's events. With input off (a script runs), only closing (the close
    // button, Ctrl+Q, Ctrl+W) and F11 are honoured.
    void PumpEvents(Engine::Runtime& runtime, bool input = true);
    // Full screen (on the desktop's own resolution) or back to the window, as F11 does.
    void ToggleFullScreen();
    bool fullScreen() const;
    // Draws the UI and the overlays, plays the new sounds and shows the picture.
    void Present(Engine::Runtime& runtime);
    // Plays the sounds the last frame started (a frame that is not shown still sounds).
    void PlaySounds(Engine::Runtime& runtime);
    // Whether the window's own overlays need the next frame shown although the app's picture
    // did not change: a reminder banner or a shake in motion, the picture lost (the window
    // exposed or resized), the text caret blinking.
    bool WantsFrame(double now) const;
    // The frame clock time of the window's next change of its own (the caret's blink).
    double NextOwnChange(double now) const;
    // Frames shown since the window opened.
    std::uint64_t presentedFrames() const { return presentedFrames_; }
    // Draws without showing, for reading back.
    void Render(Engine::Runtime& runtime);
    // What the window shows, in output pixels.
    PngImage Capture(Engine::Runtime& runtime);
    // Writes what the window shows as a PNG; empty when it worked, else why not.
    std::string Screenshot(Engine::Runtime& runtime, const std::filesystem::path& file);

    Banner& banner() { return banner_; }
    WindowShake& shake() { return shake_; }
    TextRenderer& text() { return *text_; }
    float pixelScale() const { return pixelScale_; }
    SDL_Window* sdlWindow() const { return window_.get(); }
    // Draw calls and elements of the last frame's UI.
    int lastDrawCalls() const { return lastDrawCalls_; }
    int lastElements() const { return ui_ ? ui_->elementsDrawn() : 0; }
    // The SDL renderer in use (opengl, software, ...).
    std::string rendererName() const;

private:
    Window() = default;
    void UpdateScale();
    Engine::Vector2 ToScreen(float x, float y) const { return {x, static_cast<float>(kHeight) - y}; }
    void UpdateTextInput(Engine::Runtime& runtime);
    void HandleKey(Engine::Runtime& runtime, Engine::EventSystem& events, const SDL_KeyboardEvent& key, bool input);

    WindowHandle window_;
    RendererHandle renderer_;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<AudioOutput> audio_;
    Banner banner_;
    WindowShake shake_;
    float pixelScale_ = 1;
    int lastDrawCalls_ = 0;
    bool ttf_ = false;
    bool textInput_ = false;
    bool mouseDown_ = false;
    bool pictureLost_ = true;
    bool caretShown_ = false;  // in the picture last shown
    std::uint64_t presentedFrames_ = 0;
    Engine::Vector2 mouse_{-1, -1};
    Engine::Runtime* attached_ = nullptr;
    // Vibrations arrive from the device layer; they are turned into shakes on the next frame.
    struct PendingShake;
    std::shared_ptr<PendingShake> pendingShake_;
    // Shows due reminders as banners while attached; declared last, so it goes before banner_.
    Engine::Subscription notificationDue_;
};

}  // namespace Desktop
