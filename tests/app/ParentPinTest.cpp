#include <cstdlib>
#include <ctime>
#include <fstream>

#include <nlohmann/json.hpp>

#include "ParentAreaTestSupport.h"
#include "app/login/LoginHandler.h"
#include "app/login/PinHash.h"
#include "engine/device/LocalDateTime.h"
#include "engine/store/Settings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace {

using Larkspur::Login::LoginHandler;
using Larkspur::Login::PinHash;
using ParentAreaTest::AppTest;

std::string StoredPin(const TestSupport::TempHome& home) {
    std::ifstream in(home.data() / "manage" / "data.json");
    return nlohmann::json::parse(in).at("loginPin").get<std::string>();
}

// The login canvas up, past the guide, with no PIN typed yet.
constexpr const char* kToLogin =
    "wait 0.5\n"
    "tap Start/Splash/ContinuePanel\n"
    "wait 2\n"
    "tap SetUpGuide/Panel/Card/CloseButton\n"
    "wait 0.4\n";

TEST(PinHash, HashesAreSaltedAndOnlyTheirPinMatches) {
    PinHash::UseFastLimits(true);
    const std::string a = PinHash::Hash("abc1");
    const std::string b = PinHash::Hash("abc1");
    EXPECT_NE(a, b);  // salted
    EXPECT_TRUE(PinHash::IsHashed(a));
    EXPECT_EQ(a.find("abc1"), std::string::npos);
    EXPECT_TRUE(PinHash::Matches(a, "abc1"));
    EXPECT_TRUE(PinHash::Matches(b, "abc1"));
    EXPECT_FALSE(PinHash::Matches(a, "ABC1"));
    EXPECT_FALSE(PinHash::Matches(a, "abc12"));
    // A PIN kept in the clear by an older version, compared exactly; nothing matches no PIN.
    EXPECT_FALSE(PinHash::IsHashed("abcd"));
    EXPECT_TRUE(PinHash::Matches("abcd", "abcd"));
    EXPECT_FALSE(PinHash::Matches("abcd", "abce"));
    EXPECT_FALSE(PinHash::Matches("", ""));
    PinHash::UseFastLimits(false);
}

struct ResetCase {
    const char* name;
    const char* created;  // the PIN made first; "" for none
    const char* oldPin;
    const char* newPin;
    const char* message;
    const char* acceptedAfter;  // a PIN the login takes afterwards
    const char* refusedAfter;
};

class PinResetTest : public AppTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(PinResetTest, TheResetFormTakesTheOldPinAsTheLoginDoesAndANewPinOfFourCharacters) {
    const ResetCase c = GetParam();
    std::string script = kToLogin;
    if (*c.created) script += std::string("type Login/Panel/PinInput \"") + c.created + "\"\n";
    // "Change pin" is offered once a PIN exists; before, the form is there only for code that
    // shows it.
    if (*c.created) script += "tap Login/Panel/ChangePinButton\n";
    else script += "expect Login/Panel/ChangePinButton hidden\n";
    Run(script);
    script.clear();
    if (!*c.created) Find("Login/Panel/ResetPanel").SetActive(true);
    if (*c.oldPin) script += std::string("type Login/Panel/ResetPanel/OldPinInput \"") + c.oldPin + "\"\n";
    script += std::string("type Login/Panel/ResetPanel/NewPinInput \"") + c.newPin + "\"\n";
    script += "tap Login/Panel/ResetPanel/ResetButton\n";
    script += std::string("expect Login/Panel/ResetPanel/ResultText text \"") + c.message + "\"\n";
    script += "expect Login/Panel/ResetPanel/OldPinInput value \"\"\n";
    script += "expect Login/Panel/ResetPanel/NewPinInput value \"\"\n";
    script += "expect Login/Panel/Heading text \"Login\"\n";
    script += std::string("type Login/Panel/PinInput \"") + c.refusedAfter + "\"\n";
    script += "expect Login/Panel/Message text \"Incorrect pin, Please try again!\"\n";
    script += std::string("type Login/Panel/PinInput \"") + c.acceptedAfter + "\"\n";
    script += "expect Login hidden\n";
    Run(script);
    EXPECT_TRUE(PinHash::IsHashed(StoredPin(home)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PinResetTest,
    ::testing::Values(
        ResetCase{"Replaced", "abc1", "abc1", "WXYZ", "Pin successfully reset!", "wxyz", "abc1"},
        ResetCase{"FiveCharactersRefused", "abc1", "abc1", "wxyz5", "Old pin is incorrect. Try again", "abc1", "wxyz"},
        // The old PIN is taken the way the login takes it: a PIN made as "AbCd" opens the app
        // as "AbCd", so the form takes "AbCd" (and "ABCD") as the old PIN too.
        ResetCase{"OldPinAsCreated", "AbCd", "AbCd", "wxyz", "Pin successfully reset!", "WXYZ", "AbCd"},
        ResetCase{"OldPinInOtherCapitals", "AbCd", "ABCD", "wxyz", "Pin successfully reset!", "wxyz", "abcd"},
        ResetCase{"WrongOldPinRefused", "abc1", "abc2", "wxyz", "Old pin is incorrect. Try again", "abc1", "wxyz"},
        // With no PIN yet an empty old PIN is right, and the field logs in from then on.
        ResetCase{"FirstPinFromTheForm", "", "", "QRST", "Pin successfully reset!", "qrst", "abcd"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppTest, APinKeptInTheClearByAnOlderVersionIsAcceptedAndHashedAtTheNextSave) {
    Run(std::string(kFirstStartToCharts) + "quit\n");
    // An older version's record: the PIN as typed.
    {
        std::ifstream in(home.data() / "manage" / "data.json");
        auto j = nlohmann::json::parse(in);
        j["loginPin"] = "oldp";
        std::ofstream(home.data() / "manage" / "data.json") << j.dump(4);
        std::filesystem::remove(home.data() / "manage" / "data.json.bak");
    }
    Restart();
    Engine::Log::Capture log;
    Run("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\ntap ProfileCanvas/Page/LockButton\n"
        "expect Login/Panel/Heading text \"Login\"\n"
        "type Login/Panel/PinInput \"OLDP\"\n"
        "expect Login hidden\n");
    EXPECT_FALSE(log.Contains("oldp"));
    auto* login = rt->FindObjectOfType<LoginHandler>(true);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->loginPin, "oldp");  // as read, until it is saved
    Run("quit\n");
    const std::string stored = StoredPin(home);
    EXPECT_TRUE(PinHash::IsHashed(stored)) << stored;
    EXPECT_TRUE(PinHash::Matches(stored, "oldp"));
    Restart();
    Run("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\ntap ProfileCanvas/Page/LockButton\ntype Login/Panel/PinInput \"oldp\"\nexpect Login hidden\n");
}

TEST_F(AppTest, ThePinIsNeverLoggedAndTheLoginCanvasCoversTheChartList) {
    Engine::Log::Capture log;
    auto reachable = [&] { return Engine::EventSystem::Of(*rt)->Reaches(Find("ProfileCanvas/Page/NewChartButton")); };
    Run(std::string(kToLogin) + "expect Login/Panel/Heading text \"Create login pin\"\n");
    EXPECT_FALSE(reachable());
    Run("type Login/Panel/PinInput \"Kiwi\"\nexpect-log \"Login pin set\"\n");
    EXPECT_FALSE(reachable());
    Run("type Login/Panel/PinInput \"kiwi\"\nexpect-log \"Entered pin correct!\"\n");
    EXPECT_TRUE(reachable());
    EXPECT_FALSE(log.Contains("kiwi"));
    EXPECT_FALSE(log.Contains("Kiwi"));
    EXPECT_TRUE(log.Contains("Playing audio clip: PinRight"));
}

}  // namespace

namespace {

// The login's own guidance: dots with an eye, a button beside Enter, a word for each step.
TEST_F(AppTest, TheLoginGuidesThroughCreatingAndEnteringThePin) {
    Engine::Log::Capture log;
    Run(std::string(kToLogin) +
        "expect Login/Panel/Heading text \"Create login pin\"\n"
        "expect Login/Panel/UnlockButton text \"Next\"\n"
        "expect Login/Panel/ChangePinButton hidden\n"
        "type Login/Panel/PinInput \"AbC\"\n"
        "expect Login/Panel/Message text \"At least 4 letters or digits\"\n"
        "expect Login/Panel/Heading text \"Create login pin\"\n"
        "type Login/Panel/PinInput \"AbCd\"\n"
        "expect Login/Panel/Heading text \"Login\"\n"
        "expect Login/Panel/Message text \"Enter your new PIN again to unlock\"\n"
        "expect Login/Panel/UnlockButton text \"Unlock\"\n"
        "expect Login/Panel/ChangePinButton shown\n"
        "type Login/Panel/PinInput \"ab\"\n"
        "expect Login/Panel/Message text \"At least 4 letters or digits\"\n");
    EXPECT_FALSE(log.Contains("Login pin entered")) << "a short PIN is no try";

    // Typed, the PIN shows as dots until the eye is tapped; tapping the eye submits nothing.
    auto& field = Get<Engine::InputField>("Login/Panel/PinInput");
    auto& shown = Get<Engine::Text>("Login/Panel/PinInput/Text");
    field.SetTextWithoutNotify("abcd");
    EXPECT_EQ(shown.text, "\u2022\u2022\u2022\u2022");
    Run("tap Login/Panel/ShowPinButton\n");
    EXPECT_EQ(shown.text, "abcd");
    EXPECT_FALSE(log.Contains("Login pin entered"));
    Run("tap Login/Panel/ShowPinButton\n");
    EXPECT_EQ(shown.text, "\u2022\u2022\u2022\u2022");
    // The button submits what is typed, as Enter does.
    Run("tap Login/Panel/UnlockButton\nexpect Login hidden\nexpect ProfileCanvas shown\n");
}

// A clock the test moves by hand, for waits that must outlive a restart.
struct HandClock {
    Engine::LocalDateTime now = Engine::LocalDateTime::FromParts(2026, 3, 4, 10, 0, 0);
    HandClock() {
        Engine::LocalDateTime::SetClock([this] { return now; });
    }
    ~HandClock() { Engine::LocalDateTime::ResetClock(); }
};

// The device's time zone, set for a test and put back after it.
struct TimeZone {
    std::string before;
    bool had = false;
    explicit TimeZone(const char* zone) {
        if (const char* tz = std::getenv("TZ")) had = true, before = tz;
        Set(zone);
    }
    ~TimeZone() {
        if (had) ::setenv("TZ", before.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    static void Set(const char* zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
};

// The wait's end is a moment, not a reading of the local clock: moved 14 hours east, where the
// wall clock reads 14 hours later, the wait goes on for what is left of it; and a file written
// before, with the end in local time, is still read.
TEST_F(AppTest, APinWaitHoldsAcrossARestartInAnotherTimeZone) {
    HandClock clock;
    TimeZone zone("UTC0");
    Run(std::string(kToLogin) + "type Login/Panel/PinInput \"kiwi\"\n");
    std::string wrong;
    for (int i = 0; i < 5; ++i) wrong += "type Login/Panel/PinInput \"nope\"\n";
    Run(wrong + "expect Login/Panel/Message text \"Too many wrong tries. Try again in 0:30\"\n");

    TimeZone::Set("<+14>-14");
    clock.now = clock.now.AddHours(14).AddSeconds(20);
    Restart();
    Run("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\ntap ProfileCanvas/Page/LockButton\n"
        "expect Login/Panel/PinInput not-interactable\n");
    EXPECT_EQ(Get<Engine::Text>("Login/Panel/Message").text.rfind("Too many wrong tries. Try again in 0:0", 0), 0u);
    Run("wait-for Login/Panel/Message text \"Please enter pin\" 10\n");

    // The end as an earlier version wrote it: the local time, read on the local clock.
    Engine::Settings::SetString(LoginHandler::kWaitUntilKey, clock.now.AddSeconds(40).ToString());
    Engine::Settings::Save();
    Restart();
    Run("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\ntap ProfileCanvas/Page/LockButton\n"
        "expect Login/Panel/PinInput not-interactable\n");
    EXPECT_EQ(Get<Engine::Text>("Login/Panel/Message").text.rfind("Too many wrong tries. Try again in 0:3", 0), 0u);
}

TEST(PinWait, DoublesFromThirtySecondsAfterTheFifthWrongPinUpToFifteenMinutes) {
    const std::pair<int, int> cases[] = {{0, 0},   {4, 0},    {5, 30},   {6, 60},    {7, 120},
                                         {9, 480}, {10, 900}, {11, 900}, {1000, 900}};
    for (auto [tries, wait] : cases) EXPECT_EQ(LoginHandler::WaitAfter(tries), wait) << tries;
}

TEST_F(AppTest, WrongPinsInARowMakeTheEntryWaitWithACountDownThatARestartDoesNotClear) {
    HandClock clock;
    Run(std::string(kToLogin) + "type Login/Panel/PinInput \"kiwi\"\n");
    std::string wrong;
    for (int i = 0; i < 4; ++i) wrong += "type Login/Panel/PinInput \"nope\"\n";
    Run(wrong +
        "expect Login/Panel/Message text \"Incorrect pin, Please try again!\"\n"
        "expect Login/Panel/PinInput interactable\n"
        "type Login/Panel/PinInput \"nope\"\n"
        "expect Login/Panel/Message text \"Too many wrong tries. Try again in 0:30\"\n"
        "expect Login/Panel/PinInput not-interactable\n"
        "expect Login/Panel/UnlockButton not-interactable\n"
        "wait 10\n"
        "expect Login/Panel/Message text \"Too many wrong tries. Try again in 0:20\"\n");
    // Even the right PIN waits (a script could still submit it): no try is counted either.
    auto& login = *rt->FindObjectOfType<LoginHandler>(true);
    login.OnPinEntered("kiwi");
    Run("expect Login shown\n");
    EXPECT_EQ(Engine::Settings::GetInt(LoginHandler::kFailedTriesKey), 5);

    // Started again 20 s of wall clock later: the wait goes on for the 10 s left of it.
    clock.now = clock.now.AddSeconds(20);
    Restart();
    Run("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\ntap ProfileCanvas/Page/LockButton\n"
        "expect Login/Panel/PinInput not-interactable\n");
    EXPECT_EQ(Get<Engine::Text>("Login/Panel/Message").text.rfind("Too many wrong tries. Try again in 0:0", 0), 0u);
    Run("wait 6\n"
        "expect Login/Panel/PinInput not-interactable\n"
        "wait-for Login/Panel/Message text \"Please enter pin\" 4\n"
        "expect Login/Panel/PinInput interactable\n"
        // The sixth wrong PIN in a row waits twice as long; the old PIN of the change form counts.
        "tap Login/Panel/ChangePinButton\n"
        "type Login/Panel/ResetPanel/OldPinInput \"nope\"\n"
        "type Login/Panel/ResetPanel/NewPinInput \"abcd\"\n"
        "tap Login/Panel/ResetPanel/ResetButton\n"
        "expect Login/Panel/Message text \"Too many wrong tries. Try again in 1:00\"\n"
        "tap Login/Panel/ResetPanel/ResetButton\n"
        "expect Login/Panel/ResetPanel/ResultText text \"Too many wrong tries. Try again in 1:00\"\n"
        "wait 59\n"
        "expect Login/Panel/PinInput not-interactable\n"
        "wait-for Login/Panel/Message text \"Please enter pin\" 2\n"
        // The right PIN clears the count: the next wrong one is only wrong.
        "type Login/Panel/PinInput \"KIWI\"\n"
        "expect Login hidden\n");
    EXPECT_FALSE(Engine::Settings::HasKey(LoginHandler::kFailedTriesKey));
    EXPECT_FALSE(Engine::Settings::HasKey(LoginHandler::kWaitUntilKey));
    Restart();
    Run("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\ntap ProfileCanvas/Page/LockButton\n"
        "type Login/Panel/PinInput \"nope\"\n"
        "expect Login/Panel/Message text \"Incorrect pin, Please try again!\"\n"
        "expect Login/Panel/PinInput interactable\n");
}

}  // namespace
