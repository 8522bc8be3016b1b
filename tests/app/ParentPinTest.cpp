#include <fstream>

#include <nlohmann/json.hpp>

#include "app/shell/LoginHandler.h"
#include "app/shell/PinHash.h"
#include "engine/ui/EventSystem.h"
#include "ParentAreaTestSupport.h"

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

TEST_P(PinResetTest, TheResetFormChecksTheOldPinAsTypedAndTakesFourCharacters) {
    const ResetCase c = GetParam();
    std::string script = kToLogin;
    if (*c.created) script += std::string("type Login/Panel/PinInput \"") + c.created + "\"\n";
    script += "tap Login/Panel/ChangePinButton\n";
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
        // The old PIN is compared as typed: capitals do not match the lower-cased PIN.
        ResetCase{"OldPinInCapitalsRefused", "abc1", "ABC1", "wxyz", "Old pin is incorrect. Try again", "ABC1", "wxyz"},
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
    Run("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\n"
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
    Run("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\ntype Login/Panel/PinInput \"oldp\"\nexpect Login hidden\n");
}

TEST_F(AppTest, ThePinIsNeverLoggedAndTheLoginCanvasCoversTheChartList) {
    Engine::Log::Capture log;
    auto reachable = [&] {
        return Engine::EventSystem::Of(*rt)->Reaches(Find("ProfileCanvas/Page/NewChartButton"));
    };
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
