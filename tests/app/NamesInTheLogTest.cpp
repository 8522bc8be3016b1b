// Names, rewards and ids come from the family's files, where anything can stand. The log lines that
// print them keep one line each: a newline or another control character is written as an escape,
// while ordinary text (accents, emoji, other scripts) is printed as it is.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParentAreaTestSupport.h"
#include "app/persistence/AppData.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PersistenceConfig.h"

namespace {

using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PersistenceConfig;
using Larkspur::Tasks::Task;

struct Name {
    const char* what;
    std::string text;     // as it stands in the file
    std::string printed;  // as the log prints it
};

const std::vector<Name>& Names() {
    static const std::vector<Name> names = {
        {"newline", "Park\n[error] forged", "Park\\n[error] forged"},
        {"carriage_return", "Park\r[error] forged", "Park\\r[error] forged"},
        {"escape", "Park\x1b[2K[error] forged", "Park\\x1b[2K[error] forged"},
        {"delete", "Park\x7f[error] forged", "Park\\x7f[error] forged"},
        {"tab", "Park\t[error] forged", "Park\\t[error] forged"},
        {"utf8", "Zoë's 🌟 park אבא", "Zoë's 🌟 park אבא"},
    };
    return names;
}

class NamesInTheLog : public ParentAreaTest::AppTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(NamesInTheLog, ArePrintedOnTheirOwnLineEscaped) {
    const Name& name = Names()[GetParam()];
    // A chart "Mia" one star from its goal; its reward, its row's task and the task's id hold the name.
    const std::string taskId = "task " + name.text;
    AppData data;
    data.profileId = "1";
    data.profileName = "Mia";
    data.profileIconId = 20;
    data.goalAmount = 1;
    data.goalReward = name.text;
    Task row;
    row.taskId = taskId;
    row.taskName = name.text;
    row.taskColourId = "14F3AEFF";
    row.taskIconId = 4;
    data.addedTasksList = std::make_shared<std::vector<Task>>(std::vector<Task>{row});
    data.createdTasksList = std::make_shared<std::vector<Task>>();
    FileDataHandler files(home.data(), std::string(PersistenceConfig::kSaveFileName),
                          PersistenceConfig::kUseEncryption);
    files.Save(data, "1");
    // The parent's record: PIN "1234", the task in the catalogue of custom tasks.
    AppData manage;
    manage.profileId = manage.profileName = "manage";
    manage.loginPin = Larkspur::Login::PinHash::Hash("1234");
    manage.areDefaultTasksAdded = true;
    manage.createdTasksList = std::make_shared<std::vector<Task>>(std::vector<Task>{row});
    manage.addedTasksList = std::make_shared<std::vector<Task>>();
    files.Save(manage, "manage");
    Engine::Settings::SetInt("hasGuideRan", 1);
    Restart();

    Engine::Log::Capture log;
    Run(std::string(kLaterStartToCharts) +
        "wait 1.5\n"
        "tap text:\"Mia\"\n"
        "wait 0.3\n"
        "tap StarChartCanvas/GridArea/GridView/Grid/Row1/Star3\n"
        "wait 3\n"
        "tap StarChartCanvas/GoalReachedModal/Card/CloseButton\n"
        "wait 0.5\n"
        "hold StarChartCanvas/GridArea/GridView/Grid/Row1/TaskTile/Tile/RemoveButton 1.2\n"
        "wait 0.3\n"
        "expect-file data/1/data.json json /addedTasksList []\n");

    const std::string printedId = "task " + name.printed;
    for (const std::string& line : {"Star 3 linked to task " + printedId + " \nSwitching state",
                                    "Goal Reached! Claim your reward of: " + name.printed,
                                    "Removing task from profile addedTasksList: " + printedId})
        EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
    // The name as it stands in the file reaches no line, unless it is printed as it is.
    if (name.printed == name.text) return;
    for (const auto& entry : log.Entries())
        EXPECT_EQ(entry.message.find(name.text), std::string::npos) << entry.message;
}

INSTANTIATE_TEST_SUITE_P(Names, NamesInTheLog, ::testing::Range<std::size_t>(0, Names().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return Names()[info.param].what; });

}  // namespace
