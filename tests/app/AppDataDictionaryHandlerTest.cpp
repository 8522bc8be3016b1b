/*
 * Runs the dictionary handler in a small scene over profile directories in a temporary home. The
 * tests write profiles first and then start the scene, because the handler reads the disk when it
 * is set up. They compare the dictionary with the files before and after a refill, a second
 * handler and a scene load, which shows when its records are fresh and when they are stale.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PersistenceTestSupport.h"
#include "app/persistence/AppDataDictionaryHandler.h"
#include "app/persistence/PackedDate.h"

namespace {

using namespace PersistenceTest;
using Engine::LogLevel;
using Engine::Scene;
using Larkspur::KeyNotFoundError;
using Larkspur::DataPersistence::AppDataDictionaryHandler;
using Larkspur::DataPersistence::PackedDate;

// The scene's "Managers" object: the persistence manager, then the dictionary.
class AppDataDictionaryHandlerTest : public ::testing::Test, public SceneFixture {
protected:
    // Points at the component in the scene built last and owns nothing; the scene's builder sets
    // it.
    AppDataDictionaryHandler* handler = nullptr;

    // The builder holds a copy of the extra step, so it does not depend on the caller's argument.
    // The extra step runs last, when the handler under test is already in the scene.
    void Start(const std::function<void(Scene&)>& more = {}) {
        runtime->sceneManager().AddScene("Start", [this, more](Scene& s) {
            auto& managers = s.CreateObject("Managers");
            managers.AddComponent<DataPersistenceManager>();
            handler = &managers.AddComponent<AppDataDictionaryHandler>();
            if (more) more(s);
        });
        runtime->Start();
    }
    // The profile directories in the order the file system lists them.
    std::vector<std::string> ListedProfiles() const {
        // The listing order of a directory is unspecified, so the expected order is read from the
        // same disk instead of being written into the tests. Directories without a save file are
        // left out.
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(home.data()))
            if (std::filesystem::exists(e.path() / PersistenceConfig::kSaveFileName))
                out.push_back(e.path().filename().string());
        return out;
    }
};

TEST_F(AppDataDictionaryHandlerTest, WithoutProfilesTheDictionaryIsEmptyAndLookUpFails) {
    Start();
    EXPECT_EQ(AppDataDictionaryHandler::Instance.get(), handler);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Updating dictionary from DataPersistenceManager with all AppData"));
    EXPECT_EQ(handler->GetDictionary()->Count(), 0u);
    EXPECT_FALSE(handler->ContainsKey("manage"));
    // Caught by hand, not with EXPECT_THROW, because the message is checked as well; another type
    // of exception still fails the test.
    try {
        handler->GetValue("manage");
        FAIL() << "an absent key must fail";
    } catch (const KeyNotFoundError& e) {
        EXPECT_STREQ(e.what(), "The key was not found in the dictionary.");
    }
}

TEST_F(AppDataDictionaryHandlerTest, HoldsEveryProfileOnDiskInListingOrderAndSkipsDirectoriesWithoutData) {
    // The ids are written neither in numeric nor in alphabetical order, so an accidental sort
    // would tend to show.
    for (const char* id : {"manage", "3", "1", "12", "2"}) WriteProfile(id, PackedDate::Now(), std::string("n") + id);
    std::filesystem::create_directories(home.data() / "notaprofile");
    Start();
    EXPECT_EQ(handler->GetDictionary()->Keys(), ListedProfiles());
    EXPECT_EQ(handler->GetDictionary()->Count(), 5u);
    EXPECT_EQ(handler->GetValue("12").profileName, "n12");
    EXPECT_FALSE(handler->ContainsKey("notaprofile"));
    EXPECT_FALSE(handler->ContainsKey("MANAGE")) << "ids are compared exactly";
}

// A fill puts a new dictionary in place and empties the old one; the records are snapshots that
// stay as they were read until the next fill.
TEST_F(AppDataDictionaryHandlerTest, RefillReplacesTheDictionaryAndSnapshotsGoStaleUntilThen) {
    WriteProfile("manage", PackedDate::Now());
    WriteProfile("1", PackedDate::Now(), "Ada");
    Start();
    // Keeps hold of the first dictionary, so that after the refill it can be seen to be empty and
    // to be a different object.
    auto before = handler->GetDictionary();
    ASSERT_EQ(before->Count(), 2u);

    auto& mgr = *DataPersistenceManager::Instance;
    mgr.ChangeSelectedProfileId("1", true);
    mgr.appData->profileName = "Grace";
    mgr.SaveApp();
    // The save has reached the disk, but the handler still gives the record it read at the start.
    EXPECT_EQ(handler->GetValue("1").profileName, "Ada");

    handler->UpdateDictionary();
    EXPECT_EQ(before->Count(), 0u);
    EXPECT_NE(handler->GetDictionary(), before);
    EXPECT_EQ(handler->GetValue("1").profileName, "Grace");

    // Adding under a key that exists replaces its record, so the count stays at 2; the file on
    // disk still says Grace.
    AppData replacement;
    replacement.profileName = "Other";
    handler->AddToDictionary("1", replacement);
    EXPECT_EQ(handler->GetValue("1").profileName, "Other");
    EXPECT_EQ(handler->GetDictionary()->Count(), 2u);
    EXPECT_EQ(Files().Load("1", false)->profileName, "Grace") << "never written back";
}

TEST_F(AppDataDictionaryHandlerTest, ASecondHandlerDestroysItsObjectAndTheFirstStays) {
    WriteProfile("manage", PackedDate::Now());
    // The spare object is created after the handler under test, which makes it the newest one and
    // so the one to be destroyed.
    Start([](Scene& s) { s.CreateObject("Spare").AddComponent<AppDataDictionaryHandler>(); });
    EXPECT_TRUE(log.Contains("Found more than 1 instance of Spare in the scene. Destroying the newest one."));
    EXPECT_EQ(AppDataDictionaryHandler::Instance.get(), handler);
    EXPECT_TRUE(handler->ContainsKey("manage"));
}

// Each scene's handler fills at its own set-up: a profile deleted in one scene is gone from the
// next scene's dictionary.
TEST_F(AppDataDictionaryHandlerTest, TheNextSceneFillsAfresh) {
    WriteProfile("manage", PackedDate::Now());
    WriteProfile("1", PackedDate::Now());
    runtime->sceneManager().AddScene("Main", [this](Scene& s) {
        auto& managers = s.CreateObject("Managers");
        managers.AddComponent<DataPersistenceManager>();
        handler = &managers.AddComponent<AppDataDictionaryHandler>();
    });
    runtime->Start();
    DataPersistenceManager::Instance->DeleteProfileData("1");
    // Deleting the profile does not touch the dictionary already filled; the key goes only with
    // the next fill.
    EXPECT_TRUE(handler->ContainsKey("1"));
    // Loading the scene runs its builder again, which points handler at the new component; the old
    // pointer must not be used past this line.
    runtime->LoadScene(0);
    EXPECT_EQ(handler->GetDictionary()->Keys(), (std::vector<std::string>{"manage"}));
}

}  // namespace
