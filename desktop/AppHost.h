#pragma once
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/HomeLock.h"

namespace Engine {
class Runtime;
}

namespace Desktop {

// What the command line asks for.
struct LaunchOptions {
    bool headless = false;
    std::optional<std::filesystem::path> script;
    std::optional<std::string> home;
    std::string device = "desktop";
    bool help = false;
    bool version = false;
    bool verbose = false;  // the log on standard output too, not only in its file
    std::string error;     // set when the arguments do not parse

    static LaunchOptions Parse(const std::vector<std::string>& args);
    static const char* Usage();
};

// Starts the app the same way in every mode: the home, the log file, the device, the settings,
// then a runtime configured as the app.
class AppHost {
public:
    // Prepares the process for the options; returns an error text, empty when all is well.
    // The home is locked for the life of the process (one app per home); `homeBusy` is set when
    // another program holds it.
    static std::string Prepare(const LaunchOptions& options, bool* homeBusy = nullptr);
    // What a second start on a busy home says, in the family's language (the language chosen in
    // the home's settings, read without changing anything, else the environment's).
    static std::string BusyMessage();
    // A message box with the reason the app cannot start, for a person who started the window
    // from a menu and sees no terminal. Returns at once without a display.
    static void ShowStartError(const std::string& message);
    // Runs the app headless: a script through the driver, or frames in real time until the app
    // is asked to quit (the close question, or SIGINT/SIGTERM). Returns the exit status.
    static int RunHeadless(const LaunchOptions& options);
    // Runs the app in the window: a script (drawn frame by frame, with screenshots), or in real
    // time until the app quits or the window is closed. Without a display it says so and
    // returns 1.
    static int RunWindow(const LaunchOptions& options);
    // Headless or in the window, as the options ask.
    static int Run(const LaunchOptions& options);

    // Set by the signal handler; the loop turns it into a quit as the platform would.
    static std::atomic<bool> quitSignalled;
    // The lock on the home, held from Prepare until the process ends.
    static Engine::HomeLock homeLock;
    static void InstallSignalHandlers();
};

}  // namespace Desktop
