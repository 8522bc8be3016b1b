// Records already read are handed out again only while their file is exactly the one they were
// read from.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/persistence/FileDataHandler.h"
#include "engine/store/Log.h"
#include "engine/store/RecordSerializer.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::Tasks::Task;

AppData Chart(const std::string& name) {
    AppData data;
    data.profileId = "1";
    data.profileName = name;
    data.addedTasksList = std::make_shared<std::vector<Task>>(2);
    (*data.addedTasksList)[0].taskName = "Brush teeth";
    return data;
}

class FileStoreCache : public ::testing::Test {
protected:
    TestSupport::TempHome home;
    Engine::Log::Capture log;
    FileDataHandler handler{home.data(), "data.json", false};
    fs::path SaveFile() const { return home.data() / "1" / "data.json"; }

    // Saves the record and lets its file settle, so the next read keeps what it read.
    void SaveSettled(const AppData& data) {
        handler.Save(data, "1");
        std::this_thread::sleep_for(std::chrono::milliseconds(FileDataHandler::kSettledNs / 1'000'000 + 50));
        ASSERT_TRUE(handler.Load("1"));  // read and kept
    }
    std::string Name() {
        auto loaded = handler.Load("1");
        return loaded ? loaded->profileName : "(nothing)";
    }
};

TEST_F(FileStoreCache, EveryLoadHandsOutListsOfItsOwn) {
    SaveSettled(Chart("Ava"));
    auto first = handler.Load("1");
    ASSERT_TRUE(first && first->addedTasksList);
    first->addedTasksList->clear();
    first->profileName = "changed in memory";
    auto second = handler.Load("1");
    ASSERT_TRUE(second && second->addedTasksList);
    EXPECT_EQ(second->profileName, "Ava");
    EXPECT_EQ(second->addedTasksList->size(), 2u);
    EXPECT_NE(second->addedTasksList, first->addedTasksList);
    const auto all = handler.LoadAllProfiles();
    ASSERT_NE(all.Find("1"), nullptr);
    EXPECT_EQ(all.Find("1")->addedTasksList->size(), 2u);
}

TEST_F(FileStoreCache, AChangedFileIsReadAgain) {
    // Written in place with the same length, replaced by another program's save, damaged.
    SaveSettled(Chart("Ava"));
    std::string bytes = Engine::RecordSerializer::ToJson(Chart("Ben"));
    {
        std::fstream f(SaveFile(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(Name(), "Ben");

    SaveSettled(Chart("Cy"));
    FileDataHandler(home.data(), "data.json", false).Save(Chart("Dee"), "1");
    EXPECT_EQ(Name(), "Dee");

    SaveSettled(Chart("Eve"));
    std::ofstream(SaveFile(), std::ios::trunc) << "{\"profileName\": ";
    EXPECT_EQ(Name(), "Eve") << "rolled back from the backup";
    EXPECT_TRUE(log.Contains("Had to roll back to backup file at"));

    SaveSettled(Chart("Fay"));
    handler.Delete("1");
    EXPECT_EQ(Name(), "(nothing)");
}

TEST_F(FileStoreCache, ARecordReadPlainIsNotHandedToAStoreThatScrambles) {
    SaveSettled(Chart("Ava"));
    FileDataHandler scrambling(home.data(), "data.json", true);
    EXPECT_FALSE(scrambling.Load("1", false));
}

}  // namespace

TEST_F(FileStoreCache, AListingLooksAtEachFileFromTheOpenDirectoryAndSeesAChange) {
    SaveSettled(Chart("Ava"));
    auto listed = handler.LoadAllProfiles();
    ASSERT_TRUE(listed.Contains("1"));
    EXPECT_EQ(listed.begin()->second.profileName, "Ava");
    // Written in place with the same length: the same path, a new change time.
    const std::string bytes = Engine::RecordSerializer::ToJson(Chart("Ben"));
    {
        std::fstream f(SaveFile(), std::ios::in | std::ios::out | std::ios::binary);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    listed = handler.LoadAllProfiles();
    ASSERT_TRUE(listed.Contains("1"));
    EXPECT_EQ(listed.begin()->second.profileName, "Ben");
}

TEST_F(FileStoreCache, ListingsShareTheKeptRecordWhileALoadStillGetsListsOfItsOwn) {
    SaveSettled(Chart("Ava"));
    // The first listing keeps what it read; the next hands out the very same lists, so a home's
    // records are held once however often it is listed.
    const auto first = handler.LoadAllProfiles();
    const auto second = handler.LoadAllProfiles();
    ASSERT_TRUE(first.Find("1") && second.Find("1"));
    EXPECT_EQ(first.Find("1")->addedTasksList, second.Find("1")->addedTasksList);
    // A load after a listing changes nothing any listing holds.
    auto loaded = handler.Load("1");
    ASSERT_TRUE(loaded && loaded->addedTasksList);
    EXPECT_NE(loaded->addedTasksList, second.Find("1")->addedTasksList);
    loaded->addedTasksList->clear();
    EXPECT_EQ(second.Find("1")->addedTasksList->size(), 2u);
    EXPECT_EQ(handler.LoadAllProfiles().Find("1")->addedTasksList->size(), 2u);
    EXPECT_EQ(handler.Load("1")->addedTasksList->size(), 2u);
}
