// The window on a desktop with a scale (GDK_SCALE=2): opened at twice its logical size in pixels
// and drawn at that density; and its size and place, kept in the settings when it closes and
// restored at the next start.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "desktop/PngImage.h"
#include "support/Spawn.h"
#include "support/TempHome.h"
#include "tests/desktop/VirtualDisplay.h"

#ifdef LARKSPUR_HAVE_X11
#include <X11/Xlib.h>
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kApp = std::string(LARKSPUR_BINARY_DIR) + "/larkspur";

using TestSupport::ReadBytes;

pid_t Spawn(std::vector<std::string> args, const fs::path& out, std::vector<std::string> env) {
    args.insert(args.begin(), kApp);
    TestSupport::SpawnOptions options;
    options.out = out;
    options.env = std::move(env);
    return TestSupport::Spawn(std::move(args), options);
}

int Wait(pid_t pid) { return TestSupport::WaitFor(pid); }

class WindowGeometry : public ::testing::Test {
protected:
    // Every app a test started ends with it, however the test ends.
    void TearDown() override {
        for (pid_t pid : started)
            if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
    }
    pid_t Start(std::vector<std::string> args, std::vector<std::string> env) {
        const pid_t pid = Spawn(std::move(args), output, std::move(env));
        if (pid > 0) started.push_back(pid);
        return pid;
    }
    std::vector<pid_t> started;
    // Waits for the log to say `text` while the app runs.
    bool LogSays(const std::string& text, pid_t app) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ReadBytes(appHome / "data" / "Player.log").find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || ::waitpid(app, nullptr, WNOHANG) != 0) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    nlohmann::json Settings() const {
        return nlohmann::json::parse(ReadBytes(appHome / "settings.json"), nullptr, false);
    }

    TestSupport::TempHome home;
    const fs::path appHome = home.path() / "app";
    const fs::path output = home.path() / "output.txt";
};

TEST_F(WindowGeometry, AtTheDesktopsScaleTheWindowIsOpenedAndDrawnAtThatDensity) {
    TestSupport::VirtualDisplay display("2400x2400x24");
    if (!display.ok()) GTEST_SKIP() << "Xvfb is not installed";
    const fs::path script = home.path() / "shot.lark";
    const fs::path shot = home.path() / "splash.png";
    std::ofstream(script) << "wait 0.5\nscreenshot " << shot.string() << "\nquit\n";
    for (const auto& [scale, width] : {std::pair{"2", 1080}, std::pair{"1", 540}}) {
        fs::remove_all(appHome);
        const pid_t app = Start(
            {"--script", script.string(), "--home", appHome.string()},
            {"DISPLAY=" + display.display(), "SDL_AUDIODRIVER=dummy", std::string("GDK_SCALE=") + scale});
        ASSERT_GT(app, 0);
        ASSERT_EQ(Wait(app), 0) << ReadBytes(output);
        std::string error;
        const auto image = Desktop::PngImage::Read(shot, &error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->width(), width) << "GDK_SCALE=" << scale;
        EXPECT_EQ(image->height(), width * 960 / 540) << "GDK_SCALE=" << scale;
        EXPECT_NE(
            ReadBytes(appHome / "data" / "Player.log").find(std::string(", ") + scale + ".000000 pixels per point"),
            std::string::npos)
            << scale;
        // A script's window keeps nothing of its size for a person's next start.
        EXPECT_FALSE(Settings().contains("windowWidth"));
    }
}

#ifdef LARKSPUR_HAVE_X11
// The app's one window on the display, which has no other client (nor a window manager).
::Window AppWindow(Display* x) {
    ::Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

TEST_F(WindowGeometry, ItsSizeAndPlaceAreKeptWhenItClosesAndRestoredAtTheNextStart) {
    TestSupport::VirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "Xvfb is not installed";
    Display* x = XOpenDisplay(display.display().c_str());
    ASSERT_NE(x, nullptr);
    const std::vector<std::string> env = {"DISPLAY=" + display.display(), "SDL_AUDIODRIVER=dummy"};
    // A person's first start: centred at its own size; moved and resized, as a person would.
    pid_t app = Start({"--home", appHome.string()}, env);
    ASSERT_GT(app, 0);
    ASSERT_TRUE(LogSays("[info] window: 540x960", app)) << ReadBytes(output);
    ::Window w = 0;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30); !w;) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        w = AppWindow(x);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XMoveResizeWindow(x, w, 120, 70, 450, 800);
    XSync(x, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(::kill(app, SIGTERM), 0);
    ASSERT_EQ(Wait(app), 0) << ReadBytes(output);
    const auto kept = Settings();
    EXPECT_EQ(kept["windowX"]["int"], 120) << kept;
    EXPECT_EQ(kept["windowY"]["int"], 70) << kept;
    EXPECT_EQ(kept["windowWidth"]["int"], 450) << kept;
    EXPECT_EQ(kept["windowHeight"]["int"], 800) << kept;

    // The next start opens there, at that size.
    app = Start({"--home", appHome.string()}, env);
    ASSERT_GT(app, 0);
    ASSERT_TRUE(LogSays("[info] window: 450x800", app)) << ReadBytes(output);
    w = 0;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30); !w;) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        w = AppWindow(x);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XWindowAttributes a;
    XGetWindowAttributes(x, w, &a);
    EXPECT_EQ(a.x, 120);
    EXPECT_EQ(a.y, 70);
    EXPECT_EQ(a.width, 450);
    EXPECT_EQ(a.height, 800);
    ASSERT_EQ(::kill(app, SIGTERM), 0);
    EXPECT_EQ(Wait(app), 0);
    XCloseDisplay(x);

    // A place off every display (a screen since unplugged) is not restored: centred again.
    std::ofstream(appHome / "settings.json", std::ios::trunc)
        << R"({"windowX": {"int": 5000}, "windowY": {"int": 70}, "windowWidth": {"int": 450}, "windowHeight": {"int": 800}})";
    app = Start({"--home", appHome.string()}, env);
    ASSERT_GT(app, 0);
    EXPECT_TRUE(LogSays("[info] window: 540x960", app)) << ReadBytes(output);
    ::kill(app, SIGTERM);
    Wait(app);
}
#endif

}  // namespace
