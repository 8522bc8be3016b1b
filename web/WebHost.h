#pragma once
#include <memory>
#include <string>

namespace Engine {
class Runtime;
}

namespace Web {

class CanvasRenderer;
class CanvasText;
class WebAudio;

// The app in the page: one runtime configured as the app, fed by the page's pointer, keyboard
// and back-button events, drawn onto its canvas after each frame that changed what is shown, its
// sounds handed to Web Audio. The page (web/page/app.js) calls the C functions in WebHost.cpp and
// runs a frame only when the next one can differ: input came, something moves, a scheduled
// moment (or the caret's next blink) is due, or the picture was lost.
class WebHost {
public:
    // Prepares the process as the desktop does (home, log file, device, settings) and makes the
    // runtime; empty when all is well, else why not.
    static std::string Boot(const std::string& home, const std::string& device);
    static WebHost* Instance();
    // The browser as the app's device: reminders not available, vibration where it has it.
    static void UseBrowserDevice();

    Engine::Runtime& runtime() { return *runtime_; }
    CanvasText& text() { return *text_; }
    void Draw();
    // Whether the picture on the canvas is out of date at the frame clock's time: lost (the
    // canvas resized, the fonts loaded) or the caret due to blink.
    bool WantsDraw(double now) const;
    // The frame clock's time of the next change the host draws of its own (the caret's blink);
    // infinity when there is none.
    double NextOwnChange(double now) const;
    void PictureLost();
    // Hands the frame's sounds to the page.
    void PlaySounds();

    WebHost();
    ~WebHost();

private:
    std::unique_ptr<Engine::Runtime> runtime_;
    std::unique_ptr<CanvasText> text_;
    std::unique_ptr<CanvasRenderer> renderer_;
    std::unique_ptr<WebAudio> audio_;
    bool pictureLost_ = true;
    bool caretShown_ = false;  // in the picture last drawn
};

}  // namespace Web
