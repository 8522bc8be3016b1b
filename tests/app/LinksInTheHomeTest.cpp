// Symbolic links and odd names where the file store and the reset expect profile directories:
// nothing is read, written or deleted through a link, and a name that is not a profile id is
// neither listed nor printed raw.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "PersistenceTestSupport.h"
#include "app/persistence/DataManager.h"
#include "app/scenes/SceneHandler.h"
#include "engine/store/RecordSerializer.h"

namespace {

namespace fs = std::filesystem;
using namespace PersistenceTest;
using Engine::LogLevel;
using Engine::RecordSerializer;
using Larkspur::DataPersistence::DataManager;

// Reads the raw bytes without newline translation. A file that cannot be opened gives an empty
// string.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every path and file content under a directory, links as links.
std::set<std::string> Tree(const fs::path& root) {
    // The iterator does not enter directories that are links. Links are tested before regular
    // files because is_regular_file follows a link and would record the target's content instead
    // of the link. Entries hold full paths, so only trees taken from the same root can be
    // compared.
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        out.insert(e.path().string() + "|" +
                   (e.is_symlink()        ? "-> " + fs::read_symlink(e.path()).string()
                    : e.is_regular_file() ? ReadBytes(e.path())
                                          : std::string()));
    return out;
}

// Two default tasks are enough for a chart that saves and loads. Tests tell charts apart by
// profileName, which shows whose file was read.
AppData Chart(const std::string& id, const std::string& name) {
    AppData data;
    data.profileId = id;
    data.profileName = name;
    data.addedTasksList = std::make_shared<std::vector<Task>>(2);
    data.createdTasksList = std::make_shared<std::vector<Task>>();
    return data;
}

// Keeps a real chart outside the home and a record of its tree. Each test that places a link to it
// compares the tree with that record afterwards, so a write or a deletion through the link shows
// up even if the handler reports nothing.
class LinksInTheHome : public ::testing::Test, public SceneFixture {
protected:
    // The record is taken after the save, so it includes the files that the save itself produced
    // for profile 7.
    void SetUp() override {
        // Somewhere else on the disk: a chart's directory with its files, as a link would find it.
        FileDataHandler(outside, "data.json", false).Save(Chart("7", "Outsider"), "7");
        before = Tree(outside);
    }
    void TearDown() override {
        // With an error code, a removal that fails does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(outside, ec);
    }
    FileDataHandler handler{home.data(), "data.json", false};
    // A sibling of the home and not a directory inside it, so the home can reach it only through a
    // link that a test makes.
    const fs::path outside = home.path().string() + "-outside";
    std::set<std::string> before;
};

TEST_F(LinksInTheHome, AProfileDirectoryThatIsALinkIsNotListedReadWrittenOrDeleted) {
    // A real chart beside the link shows that the listing skips the link alone and goes on.
    handler.Save(Chart("1", "Ann"), "1");
    fs::create_directory_symlink(outside / "7", home.data() / "7");

    EXPECT_EQ(handler.LoadAllProfiles().Keys(), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "because it is a symbolic link: 7")) << log.Text();
    EXPECT_FALSE(handler.Load("7", true));
    // Saved under another name, so a write that followed the link would change the recorded tree.
    handler.Save(Chart("7", "Overwritten"), "7");
    handler.Delete("7");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Refused to delete profile data: " + (home.data() / "7").string() +
                                                  " is a symbolic link, which is not followed."))
        << log.Text();
    EXPECT_EQ(Tree(outside), before);
    // The link itself must also remain: the deletion is refused as a whole, not limited to the
    // link.
    EXPECT_TRUE(fs::is_symlink(home.data() / "7"));
    EXPECT_EQ(handler.Load("1", true)->profileName, "Ann");
}

TEST_F(LinksInTheHome, ASaveFileThatIsALinkIsRolledBackFromTheBackupWithoutReadingTheLink) {
    handler.Save(Chart("1", "Ann"), "1");
    const fs::path saveFile = home.data() / "1" / "data.json";
    // Only the save file goes. The backup that the save left still holds Ann, while the link leads
    // to Outsider, so the loaded name tells which of the two was read.
    fs::remove(saveFile);
    fs::create_symlink(outside / "7" / "data.json", saveFile);

    const auto loaded = handler.Load("1", true);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->profileName, "Ann");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "A symbolic link, not followed")) << log.Text();
    // symlink_status looks at the entry itself. A plain status would follow the link and report a
    // regular file even if the link were still there.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(saveFile)));
    EXPECT_EQ(Tree(outside), before);

    // A backup that is a link is replaced by the next save, never written through.
    const fs::path backup = home.data() / "1" / "data.json.bak";
    fs::remove(backup);
    fs::create_symlink(outside / "7" / "data.json.bak", backup);
    handler.Save(Chart("1", "Ann B"), "1");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(backup)));
    // The backup holds the chart just saved, not the one before it.
    EXPECT_EQ(handler.ReadFile(backup).value()->profileName, "Ann B");
    EXPECT_EQ(Tree(outside), before);
}

TEST_F(LinksInTheHome, ADataDirectoryThatIsALinkIsNotUsedAndTheResetDoesNotEmptyItsTarget) {
    // Possible only while the home has no data directory yet, because creating a link fails where
    // something already exists. No chart is saved to the home before this.
    fs::create_directory_symlink(outside, home.data());
    // Chart 7 really is behind the link, so an empty list means that the link was not followed.
    EXPECT_TRUE(handler.LoadAllProfiles().Keys().empty());
    EXPECT_FALSE(handler.Load("7", true));
    // The save would add a directory to the target and the deletion would remove one; the tree
    // comparison catches either.
    handler.Save(Chart("1", "Ann"), "1");
    handler.Delete("7");
    EXPECT_EQ(Tree(outside), before);

    runtime->sceneManager().AddScene("Start", [](Engine::Scene& s) {
        auto& managers = s.CreateObject("Managers");
        managers.AddComponent<DataPersistenceManager>();
        managers.AddComponent<Larkspur::Scenes::SceneHandler>();
        managers.AddComponent<DataManager>();
    });
    runtime->Start();
    // The calls above may have logged too, so the log is emptied to make sure the error below
    // comes from the reset.
    log.Clear();
    DataManager::Instance->ResetApp();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Error occured when trying to delete all persistent data at path: "))
        << log.Text();
    EXPECT_EQ(Tree(outside), before);
    EXPECT_TRUE(fs::is_symlink(home.data()));
}

TEST_F(LinksInTheHome, DirectoriesWhoseNamesAreNoProfileIdAreSkippedAndPrintedEscaped) {
    handler.Save(Chart("1", "Ann"), "1");
    // A line break followed by what looks like a log line, a terminal control sequence, and a byte
    // that is not valid UTF-8.
    const std::string names[] = {"2\n[error] forged", "3\x1b[2J", "4\xff"};
    for (const std::string& name : names) {
        fs::create_directories(home.data() / name);
        // Each directory gets a readable save file, so its name is the only reason left to skip
        // it.
        fs::copy_file(home.data() / "1" / "data.json", home.data() / name / "data.json");
    }
    EXPECT_EQ(handler.LoadAllProfiles().Keys(), (std::vector<std::string>{"1"}));
    for (const char* printed : {"2\\n[error] forged", "3\\x1b[2J", "4\\xff"})
        EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string("its name is not a profile id: ") + printed))
            << log.Text();
    // Looks through every entry, not only the warnings checked above, for a raw escape byte or a
    // line break that would make part of a name look like its own log line.
    for (const auto& e : log.Entries()) {
        EXPECT_EQ(e.message.find('\x1b'), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find("\n[error]"), std::string::npos) << e.message;
    }
    for (const std::string& name : names) EXPECT_FALSE(FileDataHandler::IsValidProfileId(name)) << name;
    // An id need not be a number: words, accented letters and emoji in valid UTF-8 are accepted.
    for (const char* id : {"1", "manage", "Zoë", "🌟"}) EXPECT_TRUE(FileDataHandler::IsValidProfileId(id)) << id;
}

}  // namespace
