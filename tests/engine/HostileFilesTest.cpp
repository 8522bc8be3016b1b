// What a hostile or unlucky home can put where the settings store, the device files and the log
// expect their files: pipes, links, devices, files far too large, numbers at the edge of their
// types. None of it may block the app, be read without bound, or be followed out of the home.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/device/LocalDateTime.h"
#include "engine/device/LocalFirebaseClient.h"
#include "engine/device/LocalNotificationScheduler.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/Settings.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using namespace Engine;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A settings file that reads: one string setting "who" holding `value`.
std::string SettingsText(const std::string& value) { return "{\"who\": {\"string\": \"" + value + "\"}}"; }

// One kind of file put where a store expects its own. `place` makes it at the path given; the
// outside directory is somewhere else on the disk, which must stay as it was.
struct Hostile {
    const char* what;
    std::function<void(const fs::path& at, const fs::path& outside, const std::string& goodText)> place;
};

const std::vector<Hostile>& HostileKinds() {
    static const std::vector<Hostile> cases{
        {"a FIFO with no writer",
         [](const fs::path& at, const fs::path&, const std::string&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
        {"a link to /dev/zero",
         [](const fs::path& at, const fs::path&, const std::string&) { fs::create_symlink("/dev/zero", at); }},
        {"a link to a readable file outside the home",
         [](const fs::path& at, const fs::path& outside, const std::string& good) {
             WriteBytes(outside / "elsewhere.json", good);
             fs::create_symlink(outside / "elsewhere.json", at);
         }},
        {"a file of 100 MB (sparse)",
         [](const fs::path& at, const fs::path&, const std::string&) {
             const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::ftruncate(fd, 100 * 1000 * 1000), 0);
             ::close(fd);
         }},
        {"a well-formed file just past 1 MiB",
         [](const fs::path& at, const fs::path&, const std::string& good) {
             // The good text with 1 MiB of blanks in front: it would parse.
             WriteBytes(at, std::string(1024 * 1024, ' ') + good);
         }},
    };
    return cases;
}

// Runs `load`; a load that blocks on a FIFO is released by opening the FIFO's other end, so the
// test reports the hang instead of hanging.
void LoadWithoutHanging(const fs::path& file, const std::function<void()>& load) {
    auto done = std::async(std::launch::async, load);
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return done.get();
    ADD_FAILURE() << "the load blocked on " << file;
    const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    done.get();
}

// The directory's entries whose names begin with `prefix`.
std::vector<std::string> Named(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
    return out;
}

class HostileFiles : public ::testing::Test {
protected:
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(outside, ec);
        Settings::Reload();
    }
    TestSupport::TempHome home;
    const fs::path outside = home.path().string() + "-outside";
};

TEST_F(HostileFiles, TheSettingsStoreReadsOnlyARegularFileUnderItsLimitAndSetsTheRestAside) {
    const fs::path file = Paths::SettingsFile();
    for (const Hostile& c : HostileKinds()) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home.path());
        fs::create_directories(home.path());
        fs::remove_all(outside);
        fs::create_directories(outside);
        c.place(file, outside, SettingsText("outsider"));
        Log::Capture log;
        LoadWithoutHanging(file, [] { Settings::Reload(); });
        EXPECT_FALSE(Settings::HasKey("who"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "set aside")) << log.Text();
        // Moved aside as itself (a link stays a link, pointing where it did), out of the way of
        // the next save, which writes a fresh file and nothing outside the home.
        EXPECT_EQ(Named(home.path(), "settings.json.damaged-").size(), 1u);
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
        Settings::SetString("who", "family");
        ASSERT_TRUE(Settings::Save());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        if (fs::exists(outside / "elsewhere.json")) {
            EXPECT_EQ(ReadBytes(outside / "elsewhere.json"), SettingsText("outsider"));
        }
        Settings::Reload();
        EXPECT_EQ(Settings::GetString("who"), "family");
    }
    // The limit itself: a file of exactly 1 MiB that parses is read.
    WriteBytes(file, std::string(Settings::kMaxFileSize - SettingsText("x").size(), ' ') + SettingsText("x"));
    Settings::Reload();
    EXPECT_EQ(Settings::GetString("who"), "x");
}

// The scheduler's and the push-messaging client's files: the same kinds of file are set aside
// as "<file>.damaged" with a warning, and the service starts empty.
TEST_F(HostileFiles, TheDeviceFilesAreReadOnlyWhenRegularAndUnderTheLimit) {
    LocalDateTime::SetClock([] { return LocalDateTime::FromParts(2024, 5, 8, 10, 0); });
    const fs::path dir = Paths::DeviceDir();
    std::string goodSchedule, goodClient;
    {
        LocalNotificationScheduler s(dir / LocalNotificationScheduler::kFileName);
        s.RegisterChannel({"default_channel", "Default", "Generic notifications", 4});
        goodSchedule = ReadBytes(s.file());
        LocalFirebaseClient c(dir / LocalFirebaseClient::kFileName, {});
        c.LogEvent("opened");
        goodClient = ReadBytes(c.file());
    }
    struct Service {
        const char* name;
        const std::string& good;
        std::function<bool(const fs::path&)> loadsSomething;
    };
    const Service services[] = {
        {LocalNotificationScheduler::kFileName, goodSchedule,
         [](const fs::path& f) { return !LocalNotificationScheduler(f).Channels().empty(); }},
        {LocalFirebaseClient::kFileName, goodClient,
         [](const fs::path& f) { return !LocalFirebaseClient(f, {}).events().empty(); }},
    };
    for (const Service& service : services) {
        const fs::path file = dir / service.name;
        WriteBytes(file, service.good);
        ASSERT_TRUE(service.loadsSomething(file)) << service.name << " reads:\n" << ReadBytes(file);
        for (const Hostile& c : HostileKinds()) {
            SCOPED_TRACE(std::string(service.name) + ": " + c.what);
            fs::remove_all(dir);
            fs::create_directories(dir);
            fs::remove_all(outside);
            fs::create_directories(outside);
            c.place(file, outside, service.good);
            Log::Capture log;
            bool loaded = true;
            LoadWithoutHanging(file, [&] { loaded = service.loadsSomething(file); });
            EXPECT_FALSE(loaded);
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "set aside")) << log.Text();
            EXPECT_TRUE(fs::exists(fs::symlink_status(file.string() + ".damaged")));
            if (fs::exists(outside / "elsewhere.json")) {
                EXPECT_EQ(ReadBytes(outside / "elsewhere.json"), service.good);
            }
        }
    }
    LocalDateTime::ResetClock();
}

// Ids and times in the scheduler's file are whatever the file says; arithmetic on them is
// checked (the sanitizer build runs this too, where an overflow stops the test).
TEST_F(HostileFiles, TheSchedulersArithmeticOnStoredIdsAndTimesIsChecked) {
    LocalDateTime::SetClock([] { return LocalDateTime::FromParts(2024, 5, 8, 10, 0); });
    const fs::path file = Paths::DeviceDir() / LocalNotificationScheduler::kFileName;
    auto fileWith = [&](const std::string& scheduled, const std::string& nextId) {
        WriteBytes(file, R"({"permission": "granted", "permissionRequests": 2147483647, "nextId": )" + nextId +
                             R"(, "channels": [{"id": "default_channel", "importance": 4}], "scheduled": [)" +
                             scheduled + "]}");
    };
    auto entry = [](const std::string& id, const std::string& repeat,
                    const std::string& first = "2024-05-01T08:00:00") {
        return R"({"id": )" + id + R"(, "channel": "default_channel", "fireTime": ")" + first +
               R"(", "repeatInterval": )" + repeat + R"(, "nextFireTime": ")" + first + "\"}";
    };
    Notification daily;
    daily.title = "Give Stars!";
    daily.fireTime = LocalDateTime::FromParts(2024, 5, 9, 8, 0);
    daily.repeatInterval = 86400;

    // The largest id: the next one is a free id, not an overflow.
    fileWith(entry("2147483647", "86400") + ", " + entry("1", "0"), "2147483647");
    {
        LocalNotificationScheduler s(file);
        ASSERT_EQ(s.Scheduled().size(), 2u);
        s.RequestPermission();  // the count of requests is at its largest too
        const int id = s.Schedule(daily, "default_channel");
        EXPECT_GT(id, 0);
        EXPECT_NE(id, 1);
        EXPECT_NE(id, INT_MAX);
        const int another = s.Schedule(daily, "default_channel");
        EXPECT_GT(another, 0);
        EXPECT_NE(another, id);
        s.CheckDue(LocalDateTime::FromParts(2024, 5, 8, 10, 0));
    }
    EXPECT_EQ(LocalNotificationScheduler(file).Scheduled().size(), 3u) << ReadBytes(file);

    // Numbers no notification can hold make the file damaged: set aside, nothing read.
    const std::string damaging[] = {
        entry("1", "9223372036854775807"),  // a repeat of 292 billion years
        entry("1", "-86400"),
        entry("1", "1e300"),
        entry("1", "18446744073709551615"),
        entry("2147483648", "0"),
        entry("-5", "0"),
        entry("1.5", "0"),
    };
    for (const std::string& e : damaging) {
        SCOPED_TRACE(e);
        fs::remove_all(Paths::DeviceDir());
        fileWith(e, "1");
        Log::Capture log;
        LocalNotificationScheduler s(file);
        EXPECT_TRUE(s.Scheduled().empty());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "set aside")) << log.Text();
        EXPECT_TRUE(fs::exists(file.string() + ".damaged"));
    }
    fs::remove_all(Paths::DeviceDir());
    fileWith(entry("1", "0"), "1e300");
    EXPECT_TRUE(LocalNotificationScheduler(file).Channels().empty());

    // The longest repeat taken, from the earliest and latest times a file can hold: the next
    // fire time is where the arithmetic leads, or the last moment a file can hold.
    const auto first = *LocalDateTime::Parse("0000-01-01T00:00:00");
    const auto last = *LocalDateTime::Parse("9999-12-31T23:59:59");
    Notification n;
    n.repeatInterval = LocalNotificationScheduler::kMaxRepeatInterval;
    for (const auto& [from, now] :
         {std::pair{first, last}, std::pair{last, last}, std::pair{first, first.AddSeconds(1)}}) {
        n.fireTime = from;
        const LocalDateTime next = LocalNotificationScheduler::NextFireTime(n, now);
        EXPECT_GE(next, std::min(now, last)) << from.ToString() << " " << now.ToString();
        EXPECT_LE(next, last);
        EXPECT_TRUE(LocalDateTime::Parse(next.ToString())) << next.ToString();
    }
    n.fireTime = LocalDateTime::FromSeconds(INT64_MIN);
    n.repeatInterval = INT64_MAX;
    EXPECT_EQ(LocalNotificationScheduler::NextFireTime(n, LocalDateTime::FromSeconds(INT64_MAX)), last);
    LocalDateTime::ResetClock();
}

class LogFile : public ::testing::Test {
protected:
    void TearDown() override {
        Log::CloseFile();
        std::error_code ec;
        fs::remove_all(outside, ec);
    }
    TestSupport::TempHome home;
    const fs::path file = home.data() / "Player.log";
    const fs::path outside = home.path().string() + "-outside";
};

TEST_F(LogFile, IsNeverWrittenThroughALinkOrAPipe) {
    fs::create_directories(home.data());
    fs::create_directories(outside);
    struct Case {
        const char* what;
        std::function<void()> place;
    };
    const Case cases[] = {
        {"a link to a file outside the home",
         [&] {
             WriteBytes(outside / "elsewhere.txt", "not a log\n");
             fs::create_symlink(outside / "elsewhere.txt", file);
         }},
        {"a link to /dev/null", [&] { fs::create_symlink("/dev/null", file); }},
        {"a dangling link", [&] { fs::create_symlink(outside / "nothing-here", file); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file);
        fs::remove(file.string() + ".1");
        c.place();
        const fs::file_type placed = fs::symlink_status(file).type();
        Log::Capture capture;
        Log::OpenFile(file);
        Log::Info("Loading Scene 0");
        Log::CloseFile();
        // The link (or pipe) itself is kept beside the fresh log, where the previous log goes.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_NE(ReadBytes(file).find("[info] Loading Scene 0"), std::string::npos);
        EXPECT_EQ(fs::symlink_status(file.string() + ".1").type(), placed);
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "moved aside as Player.log.1")) << capture.Text();
        EXPECT_FALSE(fs::exists(outside / "nothing-here"));
    }
    EXPECT_EQ(ReadBytes(outside / "elsewhere.txt"), "not a log\n");
}

TEST_F(LogFile, IsStartedAfreshPastOneMebibyteAndThePreviousOneKeptBeside) {
    // At the open: a log already past the limit is moved aside.
    WriteBytes(file, std::string(Log::kMaxFileSize, 'x'));
    Log::OpenFile(file);
    Log::Info("first line of the new log");
    EXPECT_EQ(fs::file_size(file.string() + ".1"), Log::kMaxFileSize);
    EXPECT_NE(ReadBytes(file).find("] [info] first line of the new log"), std::string::npos);
    EXPECT_EQ(ReadBytes(file).find("xx"), std::string::npos);

    // While writing: the line that would pass the limit begins a fresh file; the log and the one
    // before it together keep the latest lines.
    const std::string line(1000, 'y');
    for (int i = 0; i < 3000; ++i) Log::Info("{0} {1}", i, line);
    Log::CloseFile();
    EXPECT_LE(fs::file_size(file), Log::kMaxFileSize);
    EXPECT_LE(fs::file_size(file.string() + ".1"), Log::kMaxFileSize);
    EXPECT_GT(fs::file_size(file.string() + ".1"), Log::kMaxFileSize - 2000);
    const std::string current = ReadBytes(file), previous = ReadBytes(file.string() + ".1");
    EXPECT_NE(current.find("[info] 2999 y"), std::string::npos);
    // Every line whole: the file starts at a line and ends with one.
    EXPECT_EQ(current.front(), '[');
    EXPECT_EQ(previous.front(), '[');
    EXPECT_EQ(current.back(), '\n');
    EXPECT_EQ(previous.back(), '\n');
    EXPECT_EQ(Named(home.data(), "Player.log").size(), 2u);
}

TEST(PrintableText, EscapesWhatCouldForgeALineOrDriveATerminal) {
    const std::pair<std::string, std::string> cases[] = {
        {"3", "3"},
        {"Ann-Marie O'Neil", "Ann-Marie O'Neil"},
        {"Zoë 🌟 אבא", "Zoë 🌟 אבא"},
        {"1\n[error] forged line", "1\\n[error] forged line"},
        {std::string("a\0b", 3), "a\\0b"},
        {"tab\there\rcr", "tab\\there\\rcr"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x85 next line", "c1 \\u{85} next line"},
        {"bad \xff\xfe utf8", "bad \\xff\\xfe utf8"},
        {"cut \xe2\x82", "cut \\xe2\\x82"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
    };
    for (const auto& [text, printed] : cases) EXPECT_EQ(Printable(text), printed) << text;
}

}  // namespace
