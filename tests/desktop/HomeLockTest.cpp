// One app per home, tried with the real program: a second app on a held home brings the running
// window forward, or else stops at once with the message and its exit status, and a killed
// holder leaves no lock behind.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/Spawn.h"
#include "support/TempHome.h"
#include "tests/desktop/VirtualDisplay.h"

#ifdef LARKSPUR_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kApp = std::string(LARKSPUR_BINARY_DIR) + "/larkspur";

using TestSupport::ReadBytes;

struct AppRun {
    int status = -1;
    std::string output;
};

// Runs the app to its end with the arguments (after `env`, a command to run it under); its
// stdout and stderr together.
AppRun App(const std::string& args, const fs::path& outputFile, const std::string& env = "") {
    AppRun run;
    const int rc = std::system((env + kApp + " " + args + " > '" + outputFile.string() + "' 2>&1").c_str());
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.output = ReadBytes(outputFile);
    return run;
}

class HomeLock : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(home.path() / "app");
        std::ofstream(script) << "wait 0.1\n";
    }
    void TearDown() override {
        for (pid_t pid : {holder, second})
            if (pid > 0) {
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
    }
    // The app on the home in a process group of its own, its output to `out`, with more
    // environment (NAME=VALUE) before the process's own.
    static pid_t Spawn(std::vector<std::string> args, const fs::path& out, std::vector<std::string> env = {}) {
        args.insert(args.begin(), kApp);
        TestSupport::SpawnOptions options;
        options.out = out;
        options.ownGroup = true;
        options.env = std::move(env);
        return TestSupport::Spawn(std::move(args), options);
    }
    // The app running headless in real time on the home, as a person's would.
    void StartHolder() {
        holder = Spawn({"--headless", "--home", appHome.string()}, home.path() / "holder.txt");
        ASSERT_GT(holder, 0);
        // The log is opened once the home is locked; its first line says the app is under way.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ReadBytes(appHome / "data" / "Player.log").find("[info]") == std::string::npos) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the first app did not start";
            ASSERT_EQ(::waitpid(holder, nullptr, WNOHANG), 0) << "the first app ended";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    TestSupport::TempHome home;
    const fs::path appHome = home.path() / "app";
    const fs::path script = home.path() / "steps.lark";
    const fs::path output = home.path() / "output.txt";
    pid_t holder = -1;
    pid_t second = -1;
};

TEST_F(HomeLock, ASecondAppOnAHeldHomeStopsWithTheMessageAndAKilledHolderLeavesNoLock) {
    StartHolder();
    const std::string logBefore = ReadBytes(appHome / "data" / "Player.log");
    const std::string message = "larkspur: Larkspur is already running on this home: " + appHome.string() + "\n";
    // Headless with a script, and asked for the window where there is no display to show the
    // message box on: the same message and status.
    for (const std::string& args : {"--headless --script '" + script.string() + "' --home '" + appHome.string() + "'",
                                    "--home '" + appHome.string() + "'"}) {
        const AppRun second = App(args, output, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ");
        EXPECT_EQ(second.status, 3) << args << "\n" << second.output;
        EXPECT_EQ(second.output, message) << args;
    }
    EXPECT_EQ(ReadBytes(appHome / "data" / "Player.log").substr(0, logBefore.size()), logBefore);
    EXPECT_EQ(ReadBytes(appHome / "data" / "Player.log").find("already running"), std::string::npos);

    // A holder that is killed, as a phone kills apps: the kernel drops its lock.
    ASSERT_EQ(::kill(-holder, SIGKILL), 0);
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    holder = -1;
    const AppRun after = App("--headless --script '" + script.string() + "' --home '" + appHome.string() + "'", output);
    EXPECT_EQ(after.status, 0) << after.output;
}

// The lock holds while the app runs, whatever happens to the lock file: removed or replaced
// by another file, a second app still finds the home held.
TEST_F(HomeLock, TheHomeStaysHeldWhenItsLockFileIsRemovedOrReplaced) {
    StartHolder();
    const std::string message = "larkspur: Larkspur is already running on this home: " + appHome.string() + "\n";
    const std::string args = "--headless --script '" + script.string() + "' --home '" + appHome.string() + "'";
    fs::remove(appHome / "larkspur.lock");
    AppRun second = App(args, output);
    EXPECT_EQ(second.status, 3) << second.output;
    EXPECT_EQ(second.output, message);
    std::ofstream(appHome / "larkspur.lock") << "";
    second = App(args, output);
    EXPECT_EQ(second.status, 3) << second.output;
    EXPECT_EQ(second.output, message);
}

// One window per home: a second start for the window on a home whose app has its window open
// asks that app (over the socket beside the lock) to bring its window forward, and ends at once
// with status 0 and nothing said.
TEST_F(HomeLock, ASecondStartBringsTheRunningWindowForwardAndEndsAtOnce) {
    TestSupport::VirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "Xvfb is not installed";
    holder = Spawn({"--home", appHome.string()}, home.path() / "holder.txt",
                   {"DISPLAY=" + display.display(), "SDL_AUDIODRIVER=dummy"});
    ASSERT_GT(holder, 0);
    const fs::path log = appHome / "data" / "Player.log";
    auto waitFor = [&](const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ReadBytes(log).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || ::waitpid(holder, nullptr, WNOHANG) != 0) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    };
    ASSERT_TRUE(waitFor("[info] window: ")) << ReadBytes(home.path() / "holder.txt");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(fs::symlink_status(appHome / "larkspur.socket"))) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the window does not listen";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(fs::status(appHome / "larkspur.socket").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const auto asked = std::chrono::steady_clock::now();
    // Bounded: a second start that is not answered shows the busy message in a box and waits.
    const AppRun second = App("--home '" + appHome.string() + "'", output,
                              "timeout -s KILL 60 env DISPLAY=" + display.display() + " ");
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output, "");
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
    EXPECT_TRUE(waitFor("[info] Brought the window forward for a second start on this home"));
    // The first goes on, and at its end takes its socket with it.
    ASSERT_EQ(::waitpid(holder, nullptr, WNOHANG), 0);
    ASSERT_EQ(::kill(holder, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    holder = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(appHome / "larkspur.socket")));
}

// Where nothing answers on the socket (the holder has no window, or a socket was left by an app
// that was killed), the second start says the home is busy, in the family's language: the one
// chosen in the home's settings before the environment's.
TEST_F(HomeLock, WithNoWindowToBringForwardTheBusyMessageIsInTheFamilysLanguage) {
    std::ofstream(appHome / "settings.json") << "{\"language\": {\"string\": \"es\"}}";
    StartHolder();
    // A socket nobody listens on, as a killed app leaves it.
    const int leftover = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (appHome / "larkspur.socket").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(leftover, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(leftover);
    const AppRun second = App("--home '" + appHome.string() + "'", output,
                              "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LANGUAGE=en ");
    EXPECT_EQ(second.status, 3) << second.output;
    EXPECT_EQ(second.output, "larkspur: Larkspur ya está abierto con estos datos: " + appHome.string() + "\n");
}

#ifdef LARKSPUR_HAVE_X11
// Asked for the window on a held home, the second app shows the message in a box on the display
// (drawn by SDL itself with the X server's core fonts when no outside helper is installed, as
// under the virtual display) and stops with its status once the box is closed with Return.
TEST_F(HomeLock, ASecondAppAskedForTheWindowShowsTheMessageInABox) {
    TestSupport::VirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "Xvfb is not installed";
    StartHolder();
    second = Spawn({"--home", appHome.string()}, output, {"DISPLAY=" + display.display()});
    ASSERT_GT(second, 0);
    Display* x = XOpenDisplay(display.display().c_str());
    ASSERT_NE(x, nullptr);
    // The box: the one window shown on the display, which has no other client.
    Window box = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!box) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << ReadBytes(output);
        ASSERT_EQ(::waitpid(second, nullptr, WNOHANG), 0)
            << "the second app ended without a box: " << ReadBytes(output);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count && !box; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable) box = children[i];
        }
        if (children) XFree(children);
        if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XWindowAttributes a;
    XGetWindowAttributes(x, box, &a);
    // On the screen, and smaller than it (the covering window that centres it is never shown).
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_LE(a.x + a.width, WidthOfScreen(a.screen));
    EXPECT_LE(a.y + a.height, HeightOfScreen(a.screen));
    EXPECT_LT(a.width, WidthOfScreen(a.screen));
    for (int type : {KeyPress, KeyRelease}) {
        XKeyEvent key{};
        key.type = type;
        key.display = x;
        key.window = box;
        key.root = DefaultRootWindow(x);
        key.same_screen = True;
        key.keycode = XKeysymToKeycode(x, XK_Return);
        XSendEvent(x, box, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    }
    XFlush(x);
    int status = 0;
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    second = -1;
    XCloseDisplay(x);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(ReadBytes(output), "larkspur: Larkspur is already running on this home: " + appHome.string() + "\n");
}
#endif

// The home's own directories that the app writes into (the charts in data/, the reminders' and
// the push-messaging client's files in device/), each a link in turn: the start is refused and
// the link's target left as it was. On the simulated Android device both would be written to.
TEST_F(HomeLock, AHomeDirectoryThatIsALinkIsRefusedAndItsTargetLeftAlone) {
    for (const std::string dir : {"data", "device"}) {
        SCOPED_TRACE(dir);
        const fs::path elsewhere = home.path() / ("elsewhere-" + dir);
        fs::create_directories(elsewhere / "1");
        std::ofstream(elsewhere / "1" / "data.json") << "{}";
        fs::create_directory_symlink(elsewhere, appHome / dir);
        const AppRun run = App(
            "--headless --device android --script '" + script.string() + "' --home '" + appHome.string() + "'", output);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("larkspur: the app's " + dir + " directory " + (appHome / dir).string() +
                                  " is a symbolic link, which Larkspur does not follow"),
                  std::string::npos)
            << run.output;
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(elsewhere)) names.push_back(e.path().string());
        EXPECT_EQ(names,
                  (std::vector<std::string>{(elsewhere / "1").string(), (elsewhere / "1" / "data.json").string()}));
        fs::remove(appHome / dir);
    }
}

}  // namespace
