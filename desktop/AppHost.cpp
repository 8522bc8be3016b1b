#include "desktop/AppHost.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/info/LanguageChooser.h"
#include "app/notifications/DesktopReminders.h"
#include "app/scenes/App.h"
#include "desktop/ComeForward.h"
#ifdef LARKSPUR_HAVE_NOTIFY
#include "desktop/DesktopNotifications.h"
#endif
#include "desktop/FrameLoop.h"
#include "desktop/HomeFiles.h"
#include "driver/ScriptRunner.h"
#include "engine/core/Runtime.h"
#include "engine/device/Browser.h"
#include "engine/device/Device.h"
#include "engine/locale/Translation.h"
#include "engine/store/HomeLock.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/Settings.h"

#ifdef LARKSPUR_HAVE_SDL
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include "desktop/FontMetrics.h"
#include "desktop/SdlLibrary.h"
#include "desktop/Window.h"
#include "engine/ui/Text.h"
#endif

namespace Desktop {

std::atomic<bool> AppHost::quitSignalled{false};

LaunchOptions LaunchOptions::Parse(const std::vector<std::string>& args) {
    LaunchOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* flag) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                o.error = std::string(flag) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--verbose" || a == "-v") o.verbose = true;
        else if (a == "--script") {
            if (auto v = value("--script")) o.script = *v;
        } else if (a == "--home") {
            if (auto v = value("--home")) o.home = *v;
        } else if (a.rfind("--home=", 0) == 0) o.home = a.substr(7);
        else if (a == "--device") {
            if (auto v = value("--device")) o.device = *v;
        } else if (a.rfind("--device=", 0) == 0) o.device = a.substr(9);
        else o.error = "unknown argument: " + a;
        if (!o.error.empty()) break;
    }
    if (o.error.empty() && o.device != "desktop" && o.device != "android")
        o.error = "--device is desktop or android, not " + o.device;
    return o;
}

const char* LaunchOptions::Usage() {
    return "usage: larkspur [--headless] [--script FILE] [--home DIR] [--device desktop|android] [--verbose]\n"
           "       larkspur --help | --version\n"
           "  --headless       run without a window (as the tests do)\n"
           "  --script FILE    run a script of user steps, then quit\n"
           "  --home DIR       the app's home (default: $LARKSPUR_HOME, else $XDG_DATA_HOME/larkspur)\n"
           "  --device NAME    desktop (default) or android, the simulated Android device\n"
           "  --verbose, -v    also write the log (data/Player.log under the home) to standard output\n"
           "  --help, -h       print this help and exit\n"
           "  --version        print the version (and the commit built from) and exit\n";
}

Engine::HomeLock AppHost::homeLock;

std::string AppHost::Prepare(const LaunchOptions& options, bool* homeBusy) {
    Engine::Paths::SetHome(Engine::Paths::ResolveHome(options.home));
    const std::filesystem::path home = Engine::Paths::Home();
    const std::filesystem::path data = Engine::Paths::PersistentDataPath();
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
    if (ec) return "cannot create the app's home " + Engine::Printable(home.string()) + ": " + ec.message();
    // One app per home, before anything in it is read or written.
    auto lock = Engine::HomeLock::Acquire(home);
    if (!lock.lock.held()) {
        if (homeBusy) *homeBusy = lock.busy;
        return lock.error;
    }
    homeLock = std::move(lock.lock);
    // Nothing under the home is reached through a symbolic link: a data directory that is one
    // (a reset would empty its target) is refused, and so is a device directory (the reminders
    // and the push-messaging client write their files there).
    for (const auto& [dir, what] : {std::pair{data, "data"}, std::pair{Engine::Paths::DeviceDir(), "device"}})
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(dir, ec)))
            return fmt::format(
                "the app's {0} directory {1} is a symbolic link, which Larkspur does not follow; move "
                "the data there instead",
                what, Engine::Printable(dir.string()));
    std::filesystem::create_directories(data, ec);
    if (ec) return "cannot create the app's data directory " + Engine::Printable(data.string()) + ": " + ec.message();
    Engine::Log::OpenFile(Engine::Paths::PersistentDataPath() / "Player.log");
    Engine::Device::Select(options.device);
#ifdef LARKSPUR_HAVE_SDL
    // SDL hands the address to the desktop's own handler: web pages, and printed charts as file:// addresses.
    Engine::Browser::SetOpener([](const std::string& address) {
        if (const Engine::Result<const SdlLibrary*> sdl = SdlLibrary::Get(); !sdl) {
            Engine::Log::Warning("Cannot open the browser: " + sdl.reason());
            return false;
        }
        if (Sdl().SDL_OpenURL(address.c_str()) == 0) return true;
        Engine::Log::Warning("Cannot open the browser: " + std::string(Sdl().SDL_GetError()));
        return false;
    });
#endif
    Engine::Settings::Reload();
    return {};
}

namespace {
void OnSignal(int) { AppHost::quitSignalled = true; }

// The language chosen in the home's settings file, read as it stands: no damaged file is set
// aside and nothing is written, as the home is another app's. Empty when there is none.
std::string StoredLanguage() {
    const int fd = ::open(Engine::Paths::SettingsFile().c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::size_t>(st.st_size) <= Engine::Settings::kMaxFileSize) {
        text.resize(static_cast<std::size_t>(st.st_size));
        const ssize_t n = ::read(fd, text.data(), text.size());
        text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    ::close(fd);
    const auto settings = nlohmann::json::parse(text, nullptr, false);
    if (!settings.is_object()) return {};
    const auto entry = settings.find(Larkspur::Info::LanguageChooser::kKey);
    if (entry == settings.end() || !entry->is_object()) return {};
    const auto value = entry->find("string");
    return value != entry->end() && value->is_string() ? value->get<std::string>() : std::string();
}
}  // namespace

std::string AppHost::BusyMessage() {
    Engine::Translation::Use(StoredLanguage());
    return Engine::TrF("Larkspur is already running on this home: {0}",
                       Engine::Printable(Engine::Paths::Home().string()));
}

void AppHost::InstallSignalHandlers() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

namespace {
// Headless, text is laid out with the window's fonts and code (SDL_ttf needs no display), so
// what a script checks about text (the layout audit) holds for what the window draws at the
// same pixel scale.
class HeadlessFonts {
public:
    HeadlessFonts() {
#ifdef LARKSPUR_HAVE_SDL
        if (const Engine::Result<const SdlLibrary*> sdl = SdlLibrary::Get(); !sdl) {
            Engine::Log::Warning("no fonts headless, text is measured by estimate: " + sdl.reason());
            return;
        }
        if (Sdl().TTF_Init() != 0) {
            Engine::Log::Warning(std::string("no fonts headless, text is measured by estimate: ") +
                                 Sdl().SDL_GetError());
            return;
        }
        metrics_ = std::make_unique<FontMetrics>();
        if (metrics_->fonts().PathOf(FontSet::Face::Body).empty()) {
            Engine::Log::Warning("no fonts headless, text is measured by estimate");
            metrics_.reset();
            Sdl().TTF_Quit();
            return;
        }
        Engine::Text::SetMetrics(metrics_.get());
#endif
    }
    ~HeadlessFonts() {
#ifdef LARKSPUR_HAVE_SDL
        if (!metrics_) return;
        Engine::Text::SetMetrics(nullptr);
        const bool usedFontconfig = metrics_->fonts().UsedFontconfig();
        metrics_.reset();
        Sdl().TTF_Quit();
        // fontconfig's configuration and caches, when the faces were found through it.
        if (usedFontconfig) Sdl().FcFini();
#endif
    }
    HeadlessFonts(const HeadlessFonts&) = delete;
    HeadlessFonts& operator=(const HeadlessFonts&) = delete;

private:
#ifdef LARKSPUR_HAVE_SDL
    std::unique_ptr<FontMetrics> metrics_;
#endif
};
}  // namespace

int AppHost::RunHeadless(const LaunchOptions& options) {
    HeadlessFonts fonts;
    Engine::Runtime runtime;
    Larkspur::Scenes::App::Configure(runtime);
    UseDesktopHomeFiles(runtime);
    if (options.script) {
        Driver::Options driverOptions;
        auto result = Driver::RunScriptFile(runtime, *options.script, driverOptions);
        if (!runtime.hasQuit()) runtime.Quit();
        if (!result.ok) {
            std::cerr << result.message << '\n';
            return 1;
        }
        return 0;
    }
    InstallSignalHandlers();
    runtime.Start(Larkspur::Scenes::kStartScene);
    FrameLoop::RunHeadless(runtime, [&] {
        if (quitSignalled && !runtime.quitRequested()) runtime.Quit();
        return runtime.hasQuit();
    });
    return 0;
}

int AppHost::Run(const LaunchOptions& options) { return options.headless ? RunHeadless(options) : RunWindow(options); }

#ifdef LARKSPUR_HAVE_SDL
namespace {
// The window's size and place in the settings.
constexpr const char* kWindowX = "windowX";
constexpr const char* kWindowY = "windowY";
constexpr const char* kWindowWidth = "windowWidth";
constexpr const char* kWindowHeight = "windowHeight";
constexpr const char* kWindowMaximized = "windowMaximized";

// Keeps where the window is and how large for the next start; a maximised window keeps the size
// it had before as the one to come back to.
void KeepGeometry(const Window& window) {
    const Window::Geometry g = window.geometry();
    Engine::Settings::SetInt(kWindowMaximized, g.maximized ? 1 : 0);
    if (!g.maximized || !Engine::Settings::HasKey(kWindowWidth)) {
        Engine::Settings::SetInt(kWindowX, g.x);
        Engine::Settings::SetInt(kWindowY, g.y);
        Engine::Settings::SetInt(kWindowWidth, g.width);
        Engine::Settings::SetInt(kWindowHeight, g.height);
    }
    if (!Engine::Settings::Save()) Engine::Log::Warning("The window's size and place could not be kept");
}
}  // namespace

int AppHost::RunWindow(const LaunchOptions& options) {
    std::string error;
    Window::Config config;
    // A script runs as fast as it can draw; a person gets frames paced by the display.
    config.vsync = !options.script;
    // A person's window opens where it was and as large (kept in the settings when it closed);
    // a script's always at the same size.
    if (!options.script && Engine::Settings::HasKey(kWindowWidth))
        config.geometry = Window::Geometry{Engine::Settings::GetInt(kWindowX), Engine::Settings::GetInt(kWindowY),
                                           Engine::Settings::GetInt(kWindowWidth),
                                           Engine::Settings::GetInt(kWindowHeight),
                                           Engine::Settings::GetInt(kWindowMaximized) != 0};
    auto window = Window::Open(config, &error);
    if (!window) {
        std::cerr << "larkspur: " << error << '\n';
        return 1;
    }
#ifdef LARKSPUR_HAVE_NOTIFY
    // While the window is open, the reminders come up as the desktop's notifications.
    Larkspur::Notifications::DesktopReminders::show = DesktopNotifications::Show;
#endif
    Engine::Runtime runtime;
    Larkspur::Scenes::App::Configure(runtime);
    UseDesktopHomeFiles(runtime);
    window->Attach(runtime);
    if (options.script) {
        Driver::Options driverOptions;
        driverOptions.screenshot = [&](const std::filesystem::path& file) { return window->Screenshot(runtime, file); };
        driverOptions.afterFrame = [&] {
            window->PumpEvents(runtime, false);
            window->Present(runtime);
        };
        auto result = Driver::RunScriptFile(runtime, *options.script, driverOptions);
        if (!runtime.hasQuit()) runtime.Quit();
        window->Detach();
        if (!result.ok) {
            std::cerr << result.message << '\n';
            return 1;
        }
        return 0;
    }
    InstallSignalHandlers();
    // A second start on this home brings this window forward (the request arrives on the
    // listener's thread; the frame loop, woken, does it).
    std::atomic<bool> comeForward{false};
    ComeForward door;
    std::string why;
    if (!door.Listen(
            Engine::Paths::Home(),
            [&] {
                comeForward = true;
                SDL_Event wake{};
                wake.type = SDL_USEREVENT;
                Sdl().SDL_PushEvent(&wake);
            },
            &why))
        Engine::Log::Warning("A second start cannot bring this window forward: " + why);
    runtime.Start(Larkspur::Scenes::kStartScene);
    FrameLoop::Run(runtime, *window, [&] {
        if (comeForward.exchange(false)) {
            SDL_Window* sdl = window->sdlWindow();
            if (Sdl().SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED) Sdl().SDL_RestoreWindow(sdl);
            Sdl().SDL_RaiseWindow(sdl);
            Engine::Log::Info("Brought the window forward for a second start on this home");
        }
        if (quitSignalled && !runtime.quitRequested()) runtime.Quit();
        return runtime.hasQuit();
    });
    door.Stop();
    KeepGeometry(*window);
    window->Detach();
    return 0;
}
void AppHost::ShowStartError(const std::string& message) {
    if (!Window::HasDisplay() || !SdlLibrary::Get()) return;
    // Needs no window of the app's own, but the video driver: without it SDL tries only an
    // outside helper program (zenity), which may not be installed. With it, SDL then draws the
    // box itself with the X server's core fonts (an X server without them, such as Xvfb without
    // xfonts-base, cannot show it, and stderr says so).
    const bool video = Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (Sdl().SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Larkspur", message.c_str(), nullptr) != 0)
        std::cerr << "larkspur: the message could not be shown in a window: " << Sdl().SDL_GetError() << '\n';
    if (video) Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
#else
void AppHost::ShowStartError(const std::string&) {}

int AppHost::RunWindow(const LaunchOptions&) {
    std::cerr << "larkspur: this build has no window (SDL2 was not found); run with --headless\n";
    return 1;
}
#endif

}  // namespace Desktop
