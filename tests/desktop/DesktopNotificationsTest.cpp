// The reminders as the desktop's notifications while the app runs: the app, headless, on a
// private session bus whose notification service is the test's own
// (tests/desktop/notification-service.py), with the device's clock moved by the test.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/ParentAreaTestSupport.h"
#include "app/notifications/DesktopReminders.h"
#include "app/notifications/ReminderCalendar.h"
#include "desktop/DesktopNotifications.h"
#include "desktop/HomeFiles.h"
#include "support/Spawn.h"

namespace {

namespace fs = std::filesystem;
using Engine::LocalDateTime;
using Larkspur::Notifications::DesktopReminders;

// Standard output and error into one file.
TestSupport::SpawnOptions Into(const fs::path& file) {
    TestSupport::SpawnOptions options;
    options.out = file;
    return options;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The bus and its notification service are the process's: the desktop's libraries connect to
// the session bus once per process, so every test of a run shares them (each looks only at what
// arrived since it began).
class DesktopNotificationsTest : public ParentAreaTest::AppTest {
protected:
    LocalDateTime now = LocalDateTime::FromParts(2024, 5, 8, 10, 0);  // a Wednesday
    // The moment by the device's clock and the title of each reminder the app showed.
    std::vector<std::string> shown;
    std::size_t receivedBefore = 0;

    static fs::path dir;
    static pid_t bus, service;
    static std::string failure;

    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("larkspur-bus-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const fs::path socket = dir / "bus";
        bus = TestSupport::Spawn(
            {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket.string()},
            Into(dir / "bus.txt"));
        if (bus <= 0 || !WaitFor([&] { return fs::exists(socket); })) {
            failure = "no bus: " + TestSupport::ReadBytes(dir / "bus.txt");
            return;
        }
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket.string()).c_str(), 1);
        // Debian's Python, which python3-dbus is for (by the script's first line).
        service = TestSupport::Spawn({std::string(LARKSPUR_SOURCE_DIR) + "/tests/desktop/notification-service.py",
                                      (dir / "received.txt").string()},
                                     Into(dir / "service.txt"));
        const bool ready = service > 0 && WaitFor([&] {
                               const auto lines = Lines(dir / "received.txt");
                               return (!lines.empty() && lines[0] == "ready") ||
                                      ::waitpid(service, nullptr, WNOHANG) != 0;
                           }) &&
                           Lines(dir / "received.txt") == std::vector<std::string>{"ready"};
        if (!ready) failure = "the notification service did not start: " + TestSupport::ReadBytes(dir / "service.txt");
    }
    static void TearDownTestSuite() {
        Stop(service);
        Stop(bus);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void SetUp() override {
        ASSERT_EQ(failure, "");
        receivedBefore = Lines(dir / "received.txt").size();
        LocalDateTime::SetClock([this] { return now; });
        DesktopReminders::show = [this](const std::string& title, const std::string& text) {
            shown.push_back(LocalDateTime::Now().ToString() + " " + title);
            Desktop::DesktopNotifications::Show(title, text);
        };
        AppTest::SetUp();
        AsTheWindowDoes();
    }
    // The desktop's home files, as the window has them: the reminders' calendar file among them.
    void AsTheWindowDoes() { Desktop::UseDesktopHomeFiles(*rt); }
    void TearDown() override {
        AppTest::TearDown();
        DesktopReminders::show = nullptr;
        Larkspur::Notifications::ReminderCalendar::handOver = nullptr;
    }
    static bool WaitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // The notifications the service was given since the test began, once there are `count`
    // (they go out on the sender's own thread).
    std::vector<nlohmann::json> Received(std::size_t count) {
        std::vector<nlohmann::json> got;
        WaitFor([&] { return Lines(dir / "received.txt").size() >= receivedBefore + count; });
        const auto lines = Lines(dir / "received.txt");
        for (std::size_t i = receivedBefore; i < lines.size(); ++i) got.push_back(nlohmann::json::parse(lines[i]));
        return got;
    }
    static constexpr const char* kToReminders = "tap SettingsCanvas/Page/RemindersButton\nwait 0.4\n";
    static constexpr const char* kSave = "tap SettingsCanvas/ReminderPanel/Card/ConfirmButton\nwait 0.4\n";
};

fs::path DesktopNotificationsTest::dir;
pid_t DesktopNotificationsTest::bus = -1;
pid_t DesktopNotificationsTest::service = -1;
std::string DesktopNotificationsTest::failure;

TEST_F(DesktopNotificationsTest, TheDailyReminderComesUpAtTheChosenTimeWithTheAppsText) {
    Run(std::string(kFirstStartToCharts) + kToSettings + kToReminders +
        "expect SettingsCanvas/ReminderPanel/Card/WhereText text \"While Larkspur is open, this computer shows the "
        "reminders. Add them to your calendar to be reminded while it is closed.\"\n"
        "slide SettingsCanvas/ReminderPanel/Card/HourSlider 17\n"
        "slide SettingsCanvas/ReminderPanel/Card/MinuteSlider 30\n" +
        kSave);
    // The morning's 09:00, passed before the app started, is not shown.
    EXPECT_EQ(shown, std::vector<std::string>{});
    now = LocalDateTime::FromParts(2024, 5, 8, 17, 29, 58);
    Run("wait 1.5\n");
    EXPECT_EQ(shown, std::vector<std::string>{});
    now = LocalDateTime::FromParts(2024, 5, 8, 17, 30, 0);
    Run("wait 1.5\n");
    now = LocalDateTime::FromParts(2024, 5, 8, 17, 45, 0);
    Run("wait 1.5\n");
    EXPECT_EQ(shown, std::vector<std::string>{"2024-05-08T17:30:00 Give Stars!"});
    const auto received = Received(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]["app"], "Larkspur");
    EXPECT_EQ(received[0]["summary"], "Give Stars!");
    EXPECT_EQ(received[0]["body"], "Remember to give a star for each task completed today!");
    EXPECT_EQ(received[0]["icon"], "example.larkspur.Larkspur");
    EXPECT_EQ(received[0]["hints"]["desktop-entry"], "example.larkspur.Larkspur");
}

TEST_F(DesktopNotificationsTest, TheWeeklyReminderComesOnTheChosenDayInTheFamilysLanguage) {
    now = LocalDateTime::FromParts(2024, 5, 10, 7, 0);  // a Friday
    Engine::Settings::SetString("language", "es");
    Engine::Settings::Save();
    Restart();
    AsTheWindowDoes();
    Run(std::string(kFirstStartToCharts) + kToSettings + kToReminders +
        "expect SettingsCanvas/ReminderPanel/Card/WhereText text \"Mientras Larkspur está abierto, este ordenador "
        "muestra los recordatorios. Añádelos a tu calendario para que te avise cuando esté cerrado.\"\n"
        "choose SettingsCanvas/ReminderPanel/Card/DayDropdown \"Viernes\"\n" +
        kSave);
    now = LocalDateTime::FromParts(2024, 5, 10, 7, 59, 59);
    Run("wait 1.5\n");
    EXPECT_EQ(shown, std::vector<std::string>{});
    // The computer slept through eight o'clock: the reminder comes once on waking.
    now = LocalDateTime::FromParts(2024, 5, 10, 8, 20, 0);
    Run("wait 1.5\n");
    EXPECT_EQ(shown, std::vector<std::string>{"2024-05-10T08:20:00 ¡Borra las estrellas!"});
    const auto received = Received(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]["summary"], "¡Borra las estrellas!");
    EXPECT_EQ(received[0]["body"], "¡Acuérdate de borrar las estrellas o las tareas de la semana pasada!");
}

}  // namespace
