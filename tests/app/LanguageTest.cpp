/*
 * Drives the whole app by scripted taps and checks which language its texts appear in. The choice
 * made in the settings dropdown is stored, takes effect at once and outlives a restart, while
 * older settings files keep working. Default tasks are translated only when displayed, so the
 * saved records keep their English names. The current language is shared by the whole process, so
 * the fixture sets it back to English after each test.
 */
#include <fstream>
#include <string>

#include "ParentAreaTestSupport.h"
#include "app/tasks/GenerateDefaultTasks.h"
#include "engine/locale/Translation.h"
#include "engine/store/Paths.h"
#include "engine/store/Settings.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"

namespace {

using ParentAreaTest::AppTest;

class LanguageTest : public AppTest {
protected:
    void TearDown() override {
        AppTest::TearDown();
        // Without this a test that ends in Spanish would hand that language to the next one, whose
        // checks for English titles would then fail.
        Engine::Translation::Use("en");
    }
    std::string TextOf(const std::string& path) { return Get<Engine::Text>(path).text; }

    // Doubles as an object path for Get and as the target of the script's choose command, so both
    // act on the same dropdown.
    static constexpr const char* kLanguage = "SettingsCanvas/Page/LanguageRow/LanguageDropdown";
    // A chart named "Settings" with the default task "Tidy my room", opened.
    static constexpr const char* kChartWithADefaultTask =
        "tap ProfileCanvas/Page/NewChartButton\n"
        "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"Settings\"\n"
        "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\n"
        "frames 2\n"
        "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame\n"
        "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\n"
        "wait 1\n"
        "tap name:ProfileButton\n"
        "wait 0.5\n"
        "tap StarChartCanvas/TasksButton\n"
        "wait 0.5\n"
        "scroll-to \"ProfileSettingsCanvas/TasksPanel/Card/TaskDrawerView/TaskDrawer/Tidy my room/AddButton\"\n"
        "tap \"ProfileSettingsCanvas/TasksPanel/Card/TaskDrawerView/TaskDrawer/Tidy my room/AddButton\"\n"
        "wait 0.5\n";
};

TEST_F(LanguageTest, TheChoiceInSettingsIsStoredAndTheScreenSpeaksItAtOnce) {
    // The two script pieces are joined into one run. The first is wrapped in std::string because
    // two char pointers can't be added.
    Run(std::string(kFirstStartToCharts) + kToSettings);
    EXPECT_EQ(TextOf("SettingsCanvas/Page/Title"), "Settings");
    EXPECT_EQ(Get<Engine::Dropdown>(kLanguage).value(), 0);  // System

    // C3 B1 is the UTF-8 form of the accented n. The "o" that follows is not a hex digit, so the
    // second escape ends where it should. Here the option is chosen by its label, elsewhere by its
    // index.
    Run(std::string("choose ") + kLanguage + " \"Espa\xC3\xB1ol\"\nwait 0.5\n");
    EXPECT_EQ(Engine::Settings::GetString("language"), "es");
    Run("expect-file settings.json contains \"\\\"language\\\"\"\n");
    EXPECT_EQ(TextOf("SettingsCanvas/Page/Title"), "Ajustes");
    EXPECT_EQ(TextOf("SettingsCanvas/Page/LanguageRow/Label"), "Idioma");
    // Position 2 is Spanish and 0 is the system's language, so the later scripts can say "choose
    // 2" and "choose 0".
    EXPECT_EQ(Get<Engine::Dropdown>(kLanguage).value(), 2);
    // The other screens are built in it too, and a new start keeps it.
    Run("tap NavBar/Bar/ToggleButton\nwait 0.4\ntap NavBar/Bar/ChartsButton\nwait 0.5\n");
    EXPECT_EQ(TextOf("ProfileCanvas/Page/Title"), "Mis tablas de estrellas");
    // The restart drops the running app, so the Spanish title afterwards can only come from the
    // stored choice.
    Restart();
    Run(kLaterStartToCharts);
    EXPECT_EQ(TextOf("ProfileCanvas/Page/Title"), "Mis tablas de estrellas");

    // Back to the system's language, which here is English.
    Run(std::string(kToSettings) + "choose " + kLanguage + " 0\nwait 0.5\n");
    EXPECT_EQ(Engine::Settings::GetString("language", "unset"), "");
    EXPECT_EQ(TextOf("SettingsCanvas/Page/Title"), "Settings");
}

TEST_F(LanguageTest, ASettingsFileFromBeforeTheChoiceLoadsUnchanged) {
    // The running app is ended first, so the file is replaced while no runtime is using it.
    rt.reset();
    { std::ofstream(Engine::Paths::SettingsFile()) << R"({"can_vibrate": {"int": 0}, "MasterVol": {"float": -80}})"; }
    // The stream above is a temporary that closes at the end of its statement, so the whole text
    // is on disk before the new start reads it.
    Boot();
    EXPECT_EQ(Engine::Settings::GetInt("can_vibrate", 1), 0);
    // Loading and booting must not add the key by themselves. An old file simply has no choice,
    // which the dropdown shows as position 0.
    EXPECT_FALSE(Engine::Settings::HasKey("language"));
    Run(std::string(kFirstStartToCharts) + kToSettings);
    EXPECT_EQ(Get<Engine::Dropdown>(kLanguage).value(), 0);
    EXPECT_EQ(Engine::Translation::Current(), "en");
    Run(std::string("choose ") + kLanguage + " 2\nwait 0.5\n");
    // Reading the file again makes the next checks look at what was saved. The two old values must
    // have survived the write that added the language.
    Engine::Settings::Reload();
    EXPECT_EQ(Engine::Settings::GetInt("can_vibrate", 1), 0);
    EXPECT_EQ(Engine::Settings::GetFloat("MasterVol", 0), -80);
    EXPECT_EQ(Engine::Settings::GetString("language"), "es");
}

TEST_F(LanguageTest, DefaultTasksAreShownTranslatedWhileTheRecordsKeepTheirStoredNames) {
    // Stored directly, without the dropdown, so the screens opened by the script are in Spanish
    // from the start.
    Engine::Settings::SetString("language", "es");
    // The script's chart is stored as profile 1 and its single task is the first in
    // addedTasksList, which is why the checks below read data/1 and index 0.
    Run(std::string(kFirstStartToCharts) + kChartWithADefaultTask);
    // The drawer and the chart's row show the Spanish name; the object keeps its English one.
    Run("expect text:\"Ordenar mi cuarto\" shown\n"
        "tap StarChartCanvas/TasksButton\nwait 0.5\n"
        "expect \"ProfileSettingsCanvas/TasksPanel/Card/TaskDrawerView/TaskDrawer/Tidy my room/Name\" text \"Ordenar mi cuarto\"\n"
        "expect-file data/manage/data.json contains \"\\\"Tidy my room\\\"\"\n"
        "expect-file data/1/data.json json /addedTasksList/0/taskName \"Tidy my room\"\n");
    // A chart's name is the parent's own: never translated, though "Settings" is a text of the app.
    EXPECT_EQ(TextOf("StarChartCanvas/Header/Title"), "Estrellas de Settings");
}

TEST_F(LanguageTest, ATaskTypedWithADefaultTasksNameIsShownAsTyped) {
    // Only a default task under its own id is translated; a name typed is the parent's.
    struct Case {
        const char* id;
        const char* name;
        const char* shown;
    };
    // ShownName is called without any screen, so the language is set by hand. In English a
    // translated name and a typed one would look alike.
    Engine::Translation::Use("es");
    // Id and name must both match. The first row has both and is translated, the second has the
    // name under another id, and the third has the default id with a changed name.
    const Case cases[] = {
        {"82d5d8fb-1373-41aa-922a-39eb7e88cf9c", "Tidy my room", "Ordenar mi cuarto"},
        {"00000000-0000-4000-8000-000000000001", "Tidy my room", "Tidy my room"},
        {"82d5d8fb-1373-41aa-922a-39eb7e88cf9c", "Tidy the garden", "Tidy the garden"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Larkspur::Tasks::GenerateDefaultTasks::ShownName(c.id, c.name), c.shown) << c.id << " " << c.name;
}

}  // namespace
