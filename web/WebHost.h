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
// and back-button events, drawn onto its canvas after each frame that ran, its sounds handed to
// Web Audio. The page (web/page/app.js) calls the C functions in WebHost.cpp.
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
    // Hands the frame's sounds to the page.
    void PlaySounds();

    WebHost();
    ~WebHost();

private:
    std::unique_ptr<Engine::Runtime> runtime_;
    std::unique_ptr<CanvasText> text_;
    std::unique_ptr<CanvasRenderer> renderer_;
    std::unique_ptr<WebAudio> audio_;
};

}  // namespace Web
