#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "app/ParentAreaTestSupport.h"
#include "app/info/FamilySharingPanel.h"
#include "app/profiles/ListedChart.h"
#include "app/profiles/PopulateChildProfiles.h"
#include "app/profiles/Profile.h"
#include "app/profiles/ProfileMultiSelector.h"
#include "app/stars/Star.h"
#include "app/sync/SyncService.h"
#include "dav/CurlDavClient.h"
#include "engine/ui/Text.h"
#include "support/Spawn.h"
#include "sync/SyncHomes.h"

namespace SyncTests {
namespace {

using Larkspur::Sync::SyncService;

constexpr const char* kChartStar = "StarChartCanvas/GridArea/GridView/Grid/Row2/Star3";

// A port that takes connections and never answers: a server that stalls.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind");
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        if (::listen(fd_, 8) != 0) throw std::runtime_error("listen");
        thread_ = std::thread([this] {
            for (;;) {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) return;
                ++accepted;
                clients_.push_back(c);  // held open, never read or answered
            }
        });
    }
    ~SilentServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
        for (int c : clients_) ::close(c);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::atomic<int> accepted{0};

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<int> clients_;
};

// The whole app, headless, on home B, sharing through the WebDAV server; another device's app
// (A) runs as its own process on its own home.
class AppSync : public ParentAreaTest::AppTest {
protected:
    static void SetUpTestSuite() {
        if (DavServer::Unavailable().empty()) server = new DavServer();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!server) GTEST_SKIP() << DavServer::Unavailable();
        Http("DELETE", server->Url() + "/Larkspur/");
        SyncService::makeClient = Larkspur::Sync::CurlDavClient::ForSync;
        // The home (by default a chart "Mia" of three tasks), and an account for the server.
        fs::copy(fs::path(LARKSPUR_SOURCE_DIR) / "tests/e2e" / FixtureHome(), home.path(), fs::copy_options::recursive);
        Connect(home.path(), server->Url(), DavServer::kPassword);
        AppTest::SetUp();
    }
    void TearDown() override {
        AppTest::TearDown();
        SyncService::makeClient = nullptr;
        for (const auto& dir : scratch) fs::remove_all(dir);
    }

    virtual const char* FixtureHome() const { return "charts.home"; }
    static void Connect(const fs::path& home, const std::string& url, const std::string& password) {
        SyncAccount account;
        account.server = url;
        account.user = DavServer::kUser;
        account.password = password;
        if (!SyncAccount::Save(home, account, true)) throw std::runtime_error("the account could not be saved");
    }
    SyncService& Service() {
        SyncService* s = SyncService::Of(*rt);
        if (!s) throw std::runtime_error("the app has no sync service");
        return *s;
    }
    // Frames, as the window would run them, until `done` holds or 30 s of real time passed.
    template <class F>
    bool FramesUntil(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            rt->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Until no sync runs or waits to run (the five-minute round aside).
    bool Settled() {
        return FramesUntil([&] {
            return !Service().Running() &&
                   Service().NextWakeTime(*rt) > rt->time().time + SyncService::kGatherSeconds + 1;
        });
    }
    bool StarShown(const std::string& path) { return Get<Larkspur::Stars::Star>(path).isAdded; }

    // Runs the app as its own process on `homeDir` with the script; its exit status.
    int RunOtherDevice(const fs::path& homeDir, const std::string& script) {
        const fs::path file = homeDir.string() + ".lark";
        std::ofstream(file) << script;
        scratch.push_back(file);
        const std::string command = std::string("'") + LARKSPUR_BINARY_DIR + "/larkspur' --headless --home '" +
                                    homeDir.string() + "' --script '" + file.string() + "' > '" + homeDir.string() +
                                    ".out' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream out(homeDir.string() + ".out");
        otherOutput.assign(std::istreambuf_iterator<char>(out), {});
        if (std::getenv("SHOW_OTHER")) std::cerr << otherOutput;
        scratch.emplace_back(homeDir.string() + ".out");
        return status;
    }
    fs::path ScratchHome(const std::string& name) {
        const fs::path dir = fs::path(home.path().string() + "-" + name);
        fs::create_directories(dir);
        scratch.push_back(dir);
        return dir;
    }

    // The other device's first start, its account set: the family's charts come down, then the
    // chart list (the PIN came down with them).
    static constexpr const char* kOtherDeviceToCharts =
        "wait-for-log \"Sync: synced\" 30\n"
        "wait 0.5\n"
        "tap Start/Splash/ContinuePanel\n"
        "wait 2\n"
        "tap SetUpGuide/Panel/Card/CloseButton\n"
        "wait 0.4\n"
        "tap ProfileCanvas/Page/LockButton\n"
        "type Login/Panel/PinInput \"1234\"\n";

    // A chart made through the chart list's creation panel, with the cat for its icon.
    static std::string MakeChartScript(const std::string& name, const std::string& id) {
        return "tap ProfileCanvas/Page/NewChartButton\n"
               "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"" +
               name +
               "\"\n"
               "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\n"
               "frames 2\n"
               "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame\n"
               "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\n"
               "expect-file data/" +
               id + "/data.json json /profileName \"" + name + "\"\n";
    }

    // Another device (a home of its own, synced here in the test) takes the family's charts,
    // changes them and syncs; then this app syncs.
    template <class F>
    void OnTheOtherDevice(F change) {
        Home other("other", server->Url());
        ASSERT_EQ(other.Sync().outcome, SyncReport::Outcome::Synced);
        change(other);
        ASSERT_EQ(other.Sync().outcome, SyncReport::Outcome::Synced);
        Service().SyncNow();
        ASSERT_TRUE(Settled());
    }

    static DavServer* server;
    std::vector<fs::path> scratch;
    std::string otherOutput;
};
DavServer* AppSync::server = nullptr;

TEST_F(AppSync, AStarGivenOnTheOtherDeviceAppearsInTheOpenChartAtTheNextRoundWithoutARestart) {
    // B starts, shares its chart and opens it.
    Run(kFirstStartToCharts);
    Run("tap name:ProfileButton\nwait 0.2\nexpect StarChartCanvas/Header/Title text \"Mia's Star Chart\"\n");
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(ServerRecord(*server, "1").has_value());
    ASSERT_FALSE(StarShown(kChartStar));

    // A, a new device on the same folder: the chart comes down at its start, a star is given on
    // it and goes up two seconds later.
    const fs::path a = ScratchHome("A");
    Connect(a, server->Url(), DavServer::kPassword);
    ASSERT_EQ(RunOtherDevice(a, std::string(kOtherDeviceToCharts) +
                                    "tap name:ProfileButton\n"
                                    "wait 0.2\n"
                                    "expect StarChartCanvas/Header/Title text \"Mia's Star Chart\"\n"
                                    "tap " +
                                    std::string(kChartStar) +
                                    "\n"
                                    "expect-log \"Playing audio clip: FallingStar\"\n"
                                    "wait 2\n"
                                    "wait-for-log \"Sync: started\" 30\n"
                                    "wait-for-log \"Sync: synced (\" 30\n"
                                    "quit\n"),
              0)
        << otherOutput;
    // On the server, read over plain HTTP: Wednesday of the second row.
    const auto shared = ServerRecord(*server, "1");
    ASSERT_TRUE(shared && shared->addedTasksList && shared->addedTasksList->size() == 3);
    ASSERT_TRUE((*shared->addedTasksList)[1].wednesdayStar);

    // B, the chart still open, syncs at its five-minute round and shows the star.
    // Nothing else is due: the app wakes next for its round, five minutes after its last sync.
    const double round = Service().NextWakeTime(*rt);
    ASSERT_GT(round, rt->time().time + 1);
    ASSERT_LE(round, rt->time().time + SyncService::kIntervalSeconds);
    while (rt->time().time < round - 0.5) rt->Frame(0.25f);
    EXPECT_FALSE(StarShown(kChartStar)) << "synced before its round";
    EXPECT_TRUE(FramesUntil([&] { return StarShown(kChartStar); }));
    Run("expect StarChartCanvas/Header/Title text \"Mia's Star Chart\"\n"
        "expect-file data/1/data.json json /addedTasksList/1/wednesdayStar true\n");
}

int Count(const Engine::Log::Capture& log, const std::string& text) {
    int n = 0;
    for (const auto& e : log.Entries()) n += e.message.find(text) != std::string::npos;
    return n;
}

TEST_F(AppSync, TheSavesOfTwoSecondsGoUpInOneSync) {
    Run(kFirstStartToCharts);
    Run("tap name:ProfileButton\nwait 0.2\n");
    ASSERT_TRUE(Settled());
    Engine::Log::Capture log;
    const double t0 = rt->time().time;
    Run("tap " + std::string(kChartStar) + "\n");
    while (rt->time().time < t0 + 1.0) rt->Frame();
    Run("tap StarChartCanvas/GridArea/GridView/Grid/Row1/Star5\n");
    while (rt->time().time < t0 + SyncService::kGatherSeconds - 0.1) rt->Frame();
    EXPECT_EQ(Count(log, "Sync: started"), 0) << "a save started a sync at once";
    while (rt->time().time < t0 + SyncService::kGatherSeconds + 0.1) rt->Frame();
    EXPECT_EQ(Count(log, "Sync: started"), 1);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Count(log, "Sync: started"), 1) << "the second star made a sync of its own";
    EXPECT_EQ(Count(log, "Sync: synced (1 uploaded"), 1);
    const auto shared = ServerRecord(*server, "1");
    ASSERT_TRUE(shared && shared->addedTasksList && shared->addedTasksList->size() == 3);
    EXPECT_TRUE((*shared->addedTasksList)[1].wednesdayStar);
    EXPECT_TRUE(std::any_of(shared->addedTasksList->begin(), shared->addedTasksList->end(),
                            [](const Task& t) { return t.fridayStar; }));
}

TEST_F(AppSync, AChartDeletedOnAnotherDeviceWhileOpenHereGoesAndTheListComesBack) {
    Run(kFirstStartToCharts);
    ASSERT_TRUE(Settled());
    Run("tap name:ProfileButton\nwait 0.2\nexpect StarChartCanvas shown\n");
    ASSERT_NO_FATAL_FAILURE(OnTheOtherDevice([](Home& other) { other.files().Delete("1"); }));
    Run("wait 0.5\n"
        "expect StarChartCanvas hidden\n"
        "expect ProfileCanvas shown\n"
        "expect name:ProfileButton missing\n"
        "expect-file data/1/data.json missing\n");
}

constexpr const char* kChartList = "ProfileCanvas/Page/ChartListView/ChartList";
constexpr const char* kEditList = "ProfileCanvas/Page/EditChartsPanel/Card/ChoosePage/ListView/List";

// The chart list as the parent sees it: the name on each button built now, in list order.
std::vector<std::string> ShownNames(const Larkspur::Profiles::PopulateChildProfiles& list) {
    std::vector<std::string> names;
    for (const Engine::Object* button : list.BuiltItems()) {
        const Engine::Object* label = button->FindChild("Name");
        const auto* text = label ? label->GetComponent<Engine::Text>() : nullptr;
        names.push_back(text ? text->text : "<no name>");
    }
    return names;
}

TEST_F(AppSync, ChartsMadeChangedAndDeletedOnAnotherDeviceShowInTheListsHereAtOnce) {
    Run(kFirstStartToCharts);
    ASSERT_TRUE(Settled());
    // The edit-charts list is open, Mia ticked, while the other parent works.
    Run("tap ProfileCanvas/Page/NewWeekButton\nwait 0.5\ntoggle " + std::string(kEditList) + "/EditChart1\n");
    const auto selectors = rt->FindObjectsOfType<Larkspur::Profiles::ProfileMultiSelector>(true);
    ASSERT_EQ(selectors.size(), 1U);
    const auto& selector = *selectors[0];
    ASSERT_EQ(selector.GetSelectedProfileCount(), 1);
    auto& list = Get<Larkspur::Profiles::PopulateChildProfiles>(kChartList);
    ASSERT_EQ(ShownNames(list), std::vector<std::string>{"Mia"});

    ASSERT_NO_FATAL_FAILURE(OnTheOtherDevice([](Home& other) {
        other.Save(Chart("2", "Leo"));
        other.Edit("1", [](AppData& d) {
            d.profileName = "Mila";
            d.profileColourId = "AA33CCFF";
            d.profileIconId = 22;
        });
    }));
    // Renamed, recoloured and with its new icon in its place; the new chart after it.
    EXPECT_EQ(ShownNames(list), (std::vector<std::string>{"Mila", "Leo"}));
    const auto* mila = list.BuiltItems().at(0)->GetComponent<Larkspur::Profiles::Profile>();
    EXPECT_EQ(mila->profileColourId, "AA33CCFF");
    EXPECT_EQ(mila->profileIconId, 22);
    EXPECT_NE(mila->iconSprite, nullptr);
    Run("expect " + std::string(kEditList) + "/EditChart1/Name text \"Mila\"\n" + "expect " + kEditList +
        "/EditChart1 value true\n" + "expect " + kEditList + "/EditChart2/Name text \"Leo\"\n" + "expect " + kEditList +
        "/EditChart2 value false\n");

    // A goal changed there shows on no button; Mia's chart deleted there leaves both lists, and
    // is no longer among the charts ticked for the new week.
    Engine::Log::Capture log;
    ASSERT_NO_FATAL_FAILURE(OnTheOtherDevice([](Home& other) {
        other.Edit("2", [](AppData& d) { d.goalAmount = 25; });
        other.files().Delete("1");
    }));
    EXPECT_EQ(Count(log, "Invoking OnSelectedProfileEvent: Deselected1"), 1);
    EXPECT_EQ(selector.GetSelectedProfileCount(), 0);
    EXPECT_EQ(ShownNames(list), std::vector<std::string>{"Leo"});
    EXPECT_EQ(list.ItemCount(), 1);
    Run("expect " + std::string(kEditList) + "/EditChart1 missing\n" + "expect " + kEditList + "/EditChart2 shown\n" +
        "expect ProfileCanvas/Page/EmptyState hidden\n");

    // Quitting saves what this device holds (the manage record) under its own id: Leo's chart,
    // the one saved last, keeps its own record.
    Restart();
    Run(kLaterStartToCharts);
    Run("expect-file data/2/data.json json /profileName \"Leo\"\n"
        "expect-file data/2/data.json json /goalAmount 25\n"
        "expect-file data/manage/data.json json /profileId \"manage\"\n"
        "expect-file data/1/data.json missing\n");
}

TEST_F(AppSync, AChartMadeOnTheOtherDeviceJoinsTheListHereWithoutARestart) {
    Run(kFirstStartToCharts);
    ASSERT_TRUE(Settled());
    auto& list = Get<Larkspur::Profiles::PopulateChildProfiles>(kChartList);
    ASSERT_EQ(ShownNames(list), std::vector<std::string>{"Mia"});

    // A, a new device on the same folder: Mia's chart comes down at its start, the other parent
    // makes Leo's, and it goes up two seconds later.
    const fs::path a = ScratchHome("A");
    Connect(a, server->Url(), DavServer::kPassword);
    ASSERT_EQ(RunOtherDevice(a, std::string(kOtherDeviceToCharts) + MakeChartScript("Leo", "2") +
                                    "expect-log \"Creating and saving profile 2\"\n"
                                    "wait-for-log \"Sync: started\" 30\n"
                                    "wait-for-log \"Sync: synced\" 30\n"
                                    "quit\n"),
              0)
        << otherOutput;
    ASSERT_TRUE(ServerRecord(*server, "2").has_value());

    // B, at the chart list all along, syncs and shows Leo's chart after Mia's, with its icon.
    Service().SyncNow();
    ASSERT_TRUE(Settled());
    ASSERT_EQ(ShownNames(list), (std::vector<std::string>{"Mia", "Leo"}));
    const auto* leo = list.BuiltItems().at(1)->GetComponent<Larkspur::Profiles::Profile>();
    EXPECT_NE(leo->iconSprite, nullptr);
    Run("wait 0.2\ntap text:\"Leo\"\nwait 0.2\nexpect StarChartCanvas/Header/Title text \"Leo's Star Chart\"\n");
}

// A chart made here makes the list's buttons take part in the saves and loads of their charts:
// a chart renamed elsewhere still shows its new name.
TEST_F(AppSync, AfterAChartIsMadeHereAChartRenamedElsewhereShowsItsNewName) {
    Run(kFirstStartToCharts);
    Run(MakeChartScript("Ava", "2"));
    ASSERT_TRUE(Settled());
    auto& list = Get<Larkspur::Profiles::PopulateChildProfiles>(kChartList);
    ASSERT_EQ(ShownNames(list), (std::vector<std::string>{"Mia", "Ava"}));
    ASSERT_NO_FATAL_FAILURE(OnTheOtherDevice([](Home& other) {
        other.Edit("1", [](AppData& d) { d.profileName = "Mila"; });
        other.Edit("2", [](AppData& d) { d.profileName = "Ada"; });
    }));
    EXPECT_EQ(ShownNames(list), (std::vector<std::string>{"Mila", "Ada"}));
}

TEST_F(AppSync, TheLastChartDeletedOnAnotherDeviceLeavesTheWordForAHomeWithNoChartAndTheFirstMadeThereTakesItAway) {
    Run(kFirstStartToCharts);
    ASSERT_TRUE(Settled());
    Run("expect ProfileCanvas/Page/EmptyState hidden\n");
    ASSERT_NO_FATAL_FAILURE(OnTheOtherDevice([](Home& other) { other.files().Delete("1"); }));
    Run("expect ProfileCanvas/Page/EmptyState shown\n"
        "expect-count " +
        std::string(kChartList) + "/ProfileButton 0\n");
    // And the first chart made there comes into the empty list.
    ASSERT_NO_FATAL_FAILURE(OnTheOtherDevice([](Home& other) { other.Save(Chart("2", "Leo")); }));
    Run("expect ProfileCanvas/Page/EmptyState hidden\n");
    EXPECT_EQ(ShownNames(Get<Larkspur::Profiles::PopulateChildProfiles>(kChartList)), std::vector<std::string>{"Leo"});
    Run("tap text:\"Leo\"\nwait 0.2\nexpect StarChartCanvas/Header/Title text \"Leo's Star Chart\"\n");
}

// A long list scrolled down: a chart deleted above the view and one made elsewhere leave the
// view where the parent scrolled it; the new chart comes at the end.
class AppSyncLongList : public AppSync {
protected:
    const char* FixtureHome() const override { return "chart-list-scroll.home"; }
};

TEST_F(AppSyncLongList, KeepsItsScrollPositionAsChartsComeAndGo) {
    // A phone upright: three charts to a row, so that one chart less does not make a row less.
    Run(std::string("screen 390 844\n") + kFirstStartToCharts);
    ASSERT_TRUE(Settled());
    auto& list = Get<Larkspur::Profiles::PopulateChildProfiles>(kChartList);
    ASSERT_EQ(list.ItemCount(), 29);
    const auto charts = Larkspur::Profiles::ListedCharts(nullptr);
    list.BringIntoView(list.ItemCount() - 1);
    Run("wait 0.3\n");
    const float scrolled = Find(kChartList).rect.anchoredPosition.y;
    ASSERT_GT(scrolled, 500);

    ASSERT_NO_FATAL_FAILURE(OnTheOtherDevice([&](Home& other) {
        other.files().Delete(charts.front().profileId);
        other.Save(Chart("30", "Zed"));
    }));
    Run("wait 0.3\n");
    EXPECT_EQ(Find(kChartList).rect.anchoredPosition.y, scrolled);
    ASSERT_EQ(list.ItemCount(), 29);
    const auto names = ShownNames(list);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "Zed");
    EXPECT_EQ(std::count(names.begin(), names.end(), charts.front().profileName), 0);
    // Every chart but the deleted one, in the order they had, then the new one.
    std::vector<std::string> expected;
    for (std::size_t i = 1; i < charts.size(); ++i) expected.push_back(charts[i].profileId);
    expected.emplace_back("30");
    std::vector<std::string> listed;
    for (const auto& chart : Larkspur::Profiles::ListedCharts(nullptr)) listed.push_back(chart.profileId);
    EXPECT_EQ(listed, expected);
}

// The panel's status line, as a parent reads it, through the steps a parent takes.
TEST_F(AppSync, ThePanelSaysWhenItSyncedAndWhatTheServerRefused) {
    Run(kFirstStartToCharts);
    ASSERT_TRUE(Settled());
    const std::string panel = "SettingsCanvas/FamilySharingPanel/Card/";
    Run(std::string(kToSettings) + "tap SettingsCanvas/Page/FamilySharingButton\nwait 0.3\n" + "expect " + panel +
        "StatusText text \"Synced just now\"\n" + "expect " + panel + "ServerInput value \"" + server->Url() + "\"\n" +
        "expect " + panel + "PasswordInput value \"\"\n");
    // The line moves on while the panel stays open.
    const auto finished = Service().lastReport()->finishedAt;
    SyncService::wallClock = [finished] { return finished + 125; };
    Run("wait " + std::to_string(Larkspur::Info::FamilySharingPanel::kRefreshInterval + 0.5) + "\n" + "expect " +
        panel + "StatusText text \"Synced 2 minutes ago\"\n");
    SyncService::wallClock = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };

    // A wrong password: the server's refusal in plain words, and nothing logged of either password.
    Engine::Log::Capture log;
    Run("type " + panel + "PasswordInput \"not-the-password\"\n" + "tap " + panel + "ConnectButton\n" + "wait-for " +
        panel + "StatusText text \"The server refused the user name or app password.\" 20\n");
    // Sync now with the right one again: synced.
    Run("type " + panel + "PasswordInput \"" + DavServer::kPassword + "\"\n" + "tap " + panel + "ConnectButton\n" +
        "wait-for " + panel + "StatusText text \"Synced just now\" 20\n" + "tap " + panel + "SyncNowButton\n" +
        "wait-for " + panel + "StatusText text \"Syncing…\" 5\n" + "wait-for " + panel +
        "StatusText text \"Synced just now\" 20\n");
    for (const auto& e : log.Entries()) {
        EXPECT_EQ(e.message.find("not-the-password"), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find(DavServer::kPassword), std::string::npos) << e.message;
    }
    EXPECT_EQ(fs::status(SyncAccount::SyncDir(home.path()) / "password").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // The server stopped: offline, said as such, and the app goes on.
    struct Restart {
        DavServer& s;
        ~Restart() {
            try {
                s.Start();
            } catch (const std::exception& ex) {
                ADD_FAILURE() << ex.what();
            }
        }
    } startAgain{*server};
    server->Stop();
    Run("tap " + panel + "SyncNowButton\n" + "wait-for " + panel +
        "StatusText text \"Offline: will sync when the server answers\" 20\n");
}

// The panel's first button, as the home is shared or not and as the fields are changed.
TEST_F(AppSync, TheConnectButtonSaysWhatItDoes) {
    Run(kFirstStartToCharts);
    ASSERT_TRUE(Settled());
    const std::string panel = "SettingsCanvas/FamilySharingPanel/Card/";
    const std::string connect = panel + "ConnectButton";
    Run(std::string(kToSettings) + "tap SettingsCanvas/Page/FamilySharingButton\nwait 0.3\n");
    // Shared, nothing changed: connecting again would only sync, and "Sync now" stands alone.
    Run("expect " + connect + " hidden\nexpect " + panel + "SyncNowButton shown\naudit-layout\n");
    EXPECT_EQ(Find(panel + "SyncNowButton").rect.anchoredPosition.x, 0);

    struct Case {
        const char* field;
        std::string changed, back;
    };
    const Case cases[] = {
        {"ServerInput", server->Url() + "/other", server->Url()},
        {"UserInput", "someone-else", DavServer::kUser},
        {"PasswordInput", "a-new-password", ""},
        {"FolderInput", "Family", "/Larkspur/"},  // the same folder, written another way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Run("type " + panel + c.field + " \"" + c.changed + "\"\n" + "expect " + connect + " shown\n" + "expect " +
            connect + "/Label text \"Save changes\"\n" + "audit-layout\n");
        EXPECT_LT(Find(connect).rect.anchoredPosition.x, 0);
        EXPECT_GT(Find(panel + "SyncNowButton").rect.anchoredPosition.x, 0);
        Run("type " + panel + c.field + " \"" + c.back + "\"\n" + "expect " + connect + " hidden\n");
    }

    // Saved: what the fields say is kept, and the button goes again.
    Run("type " + panel + "PasswordInput \"" + DavServer::kPassword + "\"\n" + "tap " + connect + "\n" + "expect " +
        connect + " hidden\n" + "wait-for " + panel + "StatusText text \"Synced just now\" 20\n");
    // Not shared: it connects.
    Run("tap " + panel + "StopButton\n" + "expect " + connect + " shown\n" + "expect " + connect +
        "/Label text \"Connect\"\n" + "expect " + panel + "SyncNowButton hidden\n");
    EXPECT_EQ(Find(connect).rect.anchoredPosition.x, 0);
}

// "Delete all data?" says what a reset leaves when the home is shared, and only then.
TEST_F(AppSync, TheResetQuestionSaysTheSharedChartsStayOnTheOtherDevices) {
    Run(kFirstStartToCharts);
    ASSERT_TRUE(Settled());
    const std::string text = "SettingsCanvas/ResetPanel/Card/Text";
    const std::string shared =
        "Every chart, every task you made and every setting will be deleted from this device. This cannot be "
        "undone.\n\nThe charts shared with the family stay on the family's other devices and on the server. This "
        "device stops sharing; connect it again to bring them back.";
    Run(std::string(kToSettings) + "hold SettingsCanvas/Page/ResetButton 1.7\nwait 0.5\naudit-layout\n");
    EXPECT_EQ(Get<Engine::Text>(text).text, shared);
    Run("tap SettingsCanvas/ResetPanel/Card/NoButton\nwait 0.5\n"
        "tap SettingsCanvas/Page/FamilySharingButton\nwait 0.3\n"
        "tap SettingsCanvas/FamilySharingPanel/Card/StopButton\n"
        "tap SettingsCanvas/FamilySharingPanel/Card/CloseButton\nwait 0.3\n"
        "hold SettingsCanvas/Page/ResetButton 1.7\nwait 0.5\naudit-layout\n");
    EXPECT_EQ(Get<Engine::Text>(text).text,
              "Every chart, every task you made and every setting will be deleted. This cannot be undone.");
}

// A server that takes the connection and never answers: frames go on, stars are given and
// saved, and the sync simply waits (it is called off when the app closes).
class StalledServer : public AppSync {
protected:
    void SetUp() override {
        fs::copy(fs::path(LARKSPUR_SOURCE_DIR) / "tests/e2e/charts.home", home.path(), fs::copy_options::recursive);
        Connect(home.path(), silent.Url(), DavServer::kPassword);
        SyncService::makeClient = Larkspur::Sync::CurlDavClient::ForSync;
        // The app alone: the WebDAV server's set-up of AppSync is not wanted here.
        AppTest::SetUp();  // NOLINT(bugprone-parent-virtual-call)
    }
    SilentServer silent;
};

TEST_F(StalledServer, NoFrameWaitsForIt) {
    Run(kFirstStartToCharts);
    Run("tap name:ProfileButton\nwait 0.2\n"
        "tap " +
        std::string(kChartStar) +
        "\n"
        "expect-file data/1/data.json json /addedTasksList/1/wednesdayStar true\n"
        "wait 3\n");
    EXPECT_TRUE(StarShown(kChartStar));
    EXPECT_GE(silent.accepted.load(), 1);
    // Still waiting for the first answer: no frame waited for it to time out.
    EXPECT_TRUE(Service().Running());
    EXPECT_EQ(Service().StatusText(), "Syncing…");
}

// Closing the app while its sync waits on a server that never answers: the app goes at once (the
// request is broken off, not waited out), and the home is whole, with the star given before.
TEST_F(StalledServer, AQuitDuringASyncDoesNotWaitForIt) {
    const fs::path other = ScratchHome("quitting");
    fs::copy(fs::path(LARKSPUR_SOURCE_DIR) / "tests/e2e/charts.home", other, fs::copy_options::recursive);
    Connect(other, silent.Url(), DavServer::kPassword);
    const fs::path script = other.string() + ".lark";
    std::ofstream(script) << kFirstStartToCharts << "wait-for-log \"Sync: started\" 10\n"
                          << "tap name:ProfileButton\nwait 0.2\ntap " << kChartStar << "\n"
                          << "expect-file data/1/data.json json /addedTasksList/1/wednesdayStar true\nquit\n";
    scratch.push_back(script);
    const pid_t pid = TestSupport::Spawn({std::string(LARKSPUR_BINARY_DIR) + "/larkspur", "--headless", "--home",
                                          other.string(), "--script", script.string()},
                                         TestSupport::SpawnOptions{other.string() + ".out", {}, true, false, {}});
    ASSERT_GT(pid, 0);
    scratch.emplace_back(other.string() + ".out");
    // Each of the request's three tries would wait 20 s for an answer: a quit that waited for
    // them would still be running long after this.
    int status = 0;
    bool exited = false;
    for (int i = 0; i < 300 && !exited; ++i) {
        exited = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!exited) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the app was still running 15 s after it was asked to quit during a sync";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_GE(silent.accepted.load(), 1);
    FileDataHandler files(other / "data", "data.json", false);
    const auto chart = files.Load("1", false);
    ASSERT_TRUE(chart.has_value());
    EXPECT_TRUE((*chart->addedTasksList)[1].wednesdayStar);
    const std::string check = kTool + " --home '" + other.string() + "' check >/dev/null 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0);
}

// A home server with a certificate of its own: the panel asks about it, and trusting it there syncs.
class CertificateRefused : public AppSync {
protected:
    void SetUp() override {
        if (const std::string why = DavServer::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        certs = ScratchHome("certs");
        const std::string pem = (certs / "server.pem").string(), key = (certs / "server.key").string();
        const std::string make =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
            "-subj /CN=127.0.0.1 -keyout '" +
            key + "' -out '" + pem + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl could not make a certificate";
        FILE* p = ::popen(("openssl x509 -noout -fingerprint -sha256 -in '" + pem + "'").c_str(), "r");
        char line[256] = {};
        if (p && std::fgets(line, sizeof line, p)) fingerprint = SyncAccount::NormalFingerprint(line).value_or("");
        if (p) ::pclose(p);
        tls = std::make_unique<DavServer>(DavKind::Apache, DavServer::Tls{pem, key});
        fs::copy(fs::path(LARKSPUR_SOURCE_DIR) / "tests/e2e/charts.home", home.path(), fs::copy_options::recursive);
        Connect(home.path(), tls->Url(), DavServer::kPassword);
        SyncService::makeClient = Larkspur::Sync::CurlDavClient::ForSync;
        AppTest::SetUp();  // NOLINT(bugprone-parent-virtual-call)
    }
    fs::path certs;
    std::string fingerprint;
    std::unique_ptr<DavServer> tls;
};

TEST_F(CertificateRefused, ThePanelAsksAboutTheCertificateAndTrustingItSyncs) {
    ASSERT_FALSE(fingerprint.empty());
    Run(kFirstStartToCharts);
    ASSERT_TRUE(Settled());
    const std::string panel = "SettingsCanvas/FamilySharingPanel/Card/";
    const std::string question = panel + "CertificateQuestion/";
    Run(std::string(kToSettings) + "tap SettingsCanvas/Page/FamilySharingButton\nwait 0.3\n" + "expect " + panel +
        "CertificateQuestion shown\n" + "expect " + panel + "UserInput hidden\n" + "expect " + panel +
        "FolderInput hidden\n" + "expect " + panel + "ConnectButton hidden\n" + "expect " + panel +
        "TrustButton/Label text \"Trust this certificate\"\n" + "audit-layout\n");
    EXPECT_EQ(Get<Engine::Text>(question + "FingerprintText").text,
              Larkspur::Info::FamilySharingPanel::FingerprintLines(fingerprint));
    EXPECT_EQ(Get<Engine::Text>(question + "QuestionText").text.rfind(SyncReport::kCertificateRefused, 0), 0u);
    // Another address typed: the fields are back, to connect elsewhere.
    Run("type " + panel + "ServerInput \"https://cloud.example.org\"\n" + "expect " + panel +
        "CertificateQuestion hidden\n" + "expect " + panel + "UserInput shown\n" + "type " + panel + "ServerInput \"" +
        tls->Url() + "\"\n" + "expect " + panel + "CertificateQuestion shown\n");

    Run("tap " + panel + "TrustButton\n" + "wait-for " + panel + "StatusText text \"Synced just now\" 20\n" +
        "expect " + panel + "CertificateQuestion hidden\n" + "expect " + panel + "UserInput shown\n");
    EXPECT_EQ(SyncAccount::Load(home.path())->trustedCertificate, fingerprint);
    EXPECT_TRUE(fs::exists(tls->Root() / "Larkspur" / "1" / "data.json"));
}

}  // namespace
}  // namespace SyncTests
