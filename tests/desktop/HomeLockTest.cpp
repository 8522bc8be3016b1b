// One app per home, tried with the real program: a second app on a held home stops at once with
// the message and its exit status, and a killed holder leaves no lock behind.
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

#include "support/TempHome.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kApp = std::string(LARKSPUR_BINARY_DIR) + "/larkspur";

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
    }
    // The app running headless in real time on the home, as a person's would.
    void StartHolder() {
        const std::string homeDir = appHome.string();
        std::vector<std::string> args{kApp, "--headless", "--home", homeDir};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&holder, kApp.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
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
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    holder = -1;
    const AppRun after = App("--headless --script '" + script.string() + "' --home '" + appHome.string() + "'", output);
    EXPECT_EQ(after.status, 0) << after.output;
}

TEST_F(HomeLock, ADataDirectoryThatIsALinkIsRefusedAndItsTargetLeftAlone) {
    const fs::path elsewhere = home.path() / "elsewhere";
    fs::create_directories(elsewhere / "1");
    std::ofstream(elsewhere / "1" / "data.json") << "{}";
    fs::create_directory_symlink(elsewhere, appHome / "data");
    const AppRun run = App("--headless --script '" + script.string() + "' --home '" + appHome.string() + "'", output);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("larkspur: the app's data directory " + (appHome / "data").string() +
                              " is a symbolic link, which Larkspur does not follow"),
              std::string::npos)
        << run.output;
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(elsewhere)) names.push_back(e.path().string());
    EXPECT_EQ(names, (std::vector<std::string>{(elsewhere / "1").string(), (elsewhere / "1" / "data.json").string()}));
}

}  // namespace
