/*
 * Drives the persistence manager through a running scene and files on disk, then checks three
 * traces: the journal of participant calls, the log, and the saved records. Profiles needed at
 * start-up are written before Start, because the scene load already loads the manage profile.
 * Start builds the scene and leaves pointers to the manager and to participant a. From there a
 * test changes the held record, through the participant's hook or its list, and saves. TakeJournal
 * empties the journal where start-up entries would blur the calls under test.
 */
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "PersistenceTestSupport.h"
#include "app/persistence/PackedDate.h"
#include "engine/Version.h"
#include "support/Spawn.h"

namespace {

using namespace PersistenceTest;
using Engine::LogLevel;
using Engine::Object;
using Engine::Scene;
using Larkspur::DataPersistence::DateKind;
using Larkspur::DataPersistence::PackedDate;

// One scene: a "Managers" object with the manager (configured before its set-up), a participant
// "a" beside it, and whatever the test adds.
class DataPersistenceManagerTest : public ::testing::Test, public SceneFixture {
protected:
    // Both pointers are filled by the scene builder, so they are null until Start has run.
    DataPersistenceManager* manager = nullptr;
    Participant* a = nullptr;

    // The configure callback runs straight after the manager is added, in time for settings that
    // its set-up reads; more adds objects after participant a, so they come later in creation
    // order.
    void Start(const std::function<void(DataPersistenceManager&)>& configure = {},
               const std::function<void(Scene&)>& more = {}) {
        runtime->sceneManager().AddScene("Start", [this, configure, more](Scene& s) {
            auto& managers = s.CreateObject("Managers");
            manager = &managers.AddComponent<DataPersistenceManager>();
            if (configure) configure(*manager);
            a = &AddParticipant(s.CreateObject("A"), "a");
            if (more) more(s);
        });
        runtime->Start();
    }
    // Reads through the file layer, not the manager, so it shows what was written and not what the
    // manager holds in memory. Empty when the profile has no file.
    std::optional<AppData> OnDisk(const std::string& id) { return Files().Load(id, false); }
};

TEST_F(DataPersistenceManagerTest, FirstStartWithoutFilesSelectsManageWarnsAndCallsNoParticipant) {
    Start();
    EXPECT_EQ(DataPersistenceManager::Instance.get(), manager);
    EXPECT_EQ(manager->GetSelectedprofileID(), "manage");
    EXPECT_FALSE(manager->HasAppData());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Data Encryption: Off"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Selected profile: profile manage"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "No data was found. A New App needs to be started before data can be loaded."));
    EXPECT_TRUE(journal.empty());

    log.Clear();
    manager->SaveApp();
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "No data was found. A New App needs to be started before data can be saved."));
    EXPECT_FALSE(OnDisk("manage"));
}

TEST_F(DataPersistenceManagerTest, InitializeDataIfNullHandsAFreshRecordAndWritesNothingUntilSaved) {
    Start([](DataPersistenceManager& m) { m.initializeDataIfNull = true; });
    // A fresh record leaves the part after the colon empty, where one loaded from disk gives
    // manage.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a.load:"}));
    EXPECT_TRUE(log.Contains("New app created"));
    EXPECT_TRUE(log.Contains("Loaded app data for profile manage"));
    EXPECT_FALSE(std::filesystem::exists(home.data() / "manage"));
    manager->SaveApp();
    EXPECT_TRUE(OnDisk("manage"));
    EXPECT_TRUE(log.Contains("Saved app"));
}

// Participants on inactive objects and on objects kept across loads take part; the order is
// creation order, the kept ones (made in an earlier scene) first.
TEST_F(DataPersistenceManagerTest, SceneLoadScansEveryParticipantActiveOrNotInCreationOrder) {
    WriteProfile("manage", PackedDate::Now());
    runtime->sceneManager().AddScene("Start", [this](Scene& s) {
        s.CreateObject("Managers").AddComponent<DataPersistenceManager>();
        auto& kept = s.CreateObject("Kept");
        AddParticipant(kept, "kept");
        // Carries the object and its participant into the Main scene; the manager created beside
        // it has no such mark.
        kept.KeepAcrossLoads();
    });
    runtime->sceneManager().AddScene("Main", [this](Scene& s) {
        AddParticipant(s.CreateObject("First"), "first");
        auto& hidden = s.CreateObject("Hidden");
        hidden.SetActive(false);
        // The participant sits on a child of the inactive object, so the scan has to go down
        // through inactive parents too.
        AddParticipant(hidden.AddChild("Inner"), "hidden");
        // Stands before Last in creation order, so last.load below shows that the scan comes after
        // the whole scene is built.
        manager = &s.CreateObject("Managers").AddComponent<DataPersistenceManager>();
        AddParticipant(s.CreateObject("Last"), "last");
    });
    runtime->Start();
    runtime->Frame();
    TakeJournal();

    runtime->LoadScene(1);
    EXPECT_EQ(DataPersistenceManager::Instance.get(), manager) << "the new scene's manager is the instance";
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"kept.load:manage", "first.load:manage", "hidden.load:manage",
                                                       "last.load:manage"}));
    manager->SaveApp();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"kept.save:manage", "first.save:manage", "hidden.save:manage",
                                                       "last.save:manage"}));
}

TEST_F(DataPersistenceManagerTest, ParticipantMadeAfterTheScanJoinsOnlyAfterAnotherScan) {
    WriteProfile("manage", PackedDate::Now());
    Start();
    runtime->Frame();
    TakeJournal();
    Object* parent = runtime->FindObject("A");
    // A child made while the scene runs: the manager's list still comes from the scan at scene
    // load, so the first LoadApp reaches only a.
    runtime->Instantiate([this](Object& o) { AddParticipant(o, "late"); }, *parent, "Late");
    manager->LoadApp();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a.load:manage"}));
    manager->UpdateDataPersistenceObjectsList();
    manager->LoadApp();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a.load:manage", "late.load:manage"}));
}

// A participant keeps the loaded record's list and changes it in place; the next save writes the
// change. A reload hands out a new list and leaves the kept one out of the record.
TEST_F(DataPersistenceManagerTest, ListKeptFromTheLoadedRecordAndChangedInPlaceIsWhatTheNextSaveWrites) {
    WriteProfile("manage", PackedDate::Now());
    WriteProfile("1", PackedDate::Now(), "Ada");
    Start();
    manager->ChangeSelectedProfileId("1", true);
    ASSERT_TRUE(a->rows);
    // Compares the pointers: participant and record share one list, so the row added next needs no
    // hand-over before the save.
    EXPECT_EQ(a->rows, manager->appData->addedTasksList);
    a->rows->push_back(Row("e016dbcc-7a9e-4b54-a6ba-11075a273d02", "Go to bed on time"));
    a->rows->front().wednesdayStar = true;
    manager->SaveApp();

    auto saved = OnDisk("1");
    ASSERT_TRUE(saved && saved->addedTasksList);
    ASSERT_EQ(saved->addedTasksList->size(), 1u);
    EXPECT_TRUE(saved->addedTasksList->front().wednesdayStar);
    EXPECT_EQ(saved->profileName, "Ada");

    // Keeps the old list alive past the reload. Clearing it must not reach the file: were it still
    // part of the record, the save would leave 0 rows and not 1.
    auto before = a->rows;
    manager->LoadApp();
    EXPECT_NE(a->rows, before) << "a reload replaces the record and its lists";
    before->clear();
    manager->SaveApp();
    EXPECT_EQ(OnDisk("1")->addedTasksList->size(), 1u);
}

TEST_F(DataPersistenceManagerTest, SaveStampsTimeAndVersionAfterTheParticipants) {
    WriteProfile("manage", 0);
    Start();
    // The hook sets three fields. The reward survives while the time and version are overwritten,
    // which shows that the stamps come after the participants.
    a->onSave = [](AppData& d) {
        d.lastUpdated = 5;
        d.appVersion = "0.0.1";
        d.goalReward = "Ice cream";
    };
    // Two readings around the save give a range for the stamp without a fixed clock. Both are
    // turned into UTC ticks, as the packed values also carry the kind and cannot be compared as
    // plain times.
    const auto before = PackedDate::UtcTicks(PackedDate::Now());
    manager->SaveApp();
    const auto after = PackedDate::UtcTicks(PackedDate::Now());

    auto saved = OnDisk("manage");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->goalReward, "Ice cream");
    EXPECT_EQ(saved->appVersion, Engine::kAppVersion);
    EXPECT_LT(saved->lastUpdated, 0) << "the local kind sets the top bit";
    EXPECT_EQ(PackedDate::Decode(saved->lastUpdated).kind, DateKind::Local);
    EXPECT_GE(PackedDate::UtcTicks(saved->lastUpdated), before);
    EXPECT_LE(PackedDate::UtcTicks(saved->lastUpdated), after);
}

// Part of creating a chart: select the new id without loading, start a new record, save.
TEST_F(DataPersistenceManagerTest, SelectingWithoutLoadingSavesTheHeldRecordUnderTheNewId) {
    WriteProfile("manage", PackedDate::Now(), "manage");
    Start();
    // With false only the id changes, so the next save takes the record of manage to the folder of
    // 2.
    manager->ChangeSelectedProfileId("2", false);
    EXPECT_EQ(manager->appData->profileId, "manage") << "the previous record stays in memory";
    a->onSave = [](AppData& d) { d.profileId = "2"; };
    manager->SaveApp();
    auto saved = OnDisk("2");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->profileId, "2");
    EXPECT_EQ(saved->profileName, "manage");
    EXPECT_EQ(OnDisk("manage")->profileId, "manage");

    manager->ChangeSelectedProfileId("3", false);
    manager->NewApp();
    manager->SaveApp();
    EXPECT_EQ(OnDisk("3")->profileName, "") << "a new app is empty";
}

TEST_F(DataPersistenceManagerTest, DisabledPersistenceNeitherLoadsNorSaves) {
    WriteProfile("manage", PackedDate::Now());
    Start([](DataPersistenceManager& m) { m.disableDataPersistence = true; });
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Data Persistence is currently disabled!"));
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(manager->HasAppData());
    manager->NewApp();
    log.Clear();
    manager->ChangeSelectedProfileId("7", false);
    // Drops whatever the selection logged, so that only SaveApp is judged. The empty log also
    // rules out the no-data warning: a disabled save says nothing at all.
    log.Clear();
    manager->SaveApp();
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(std::filesystem::exists(home.data() / "7"));
}

TEST_F(DataPersistenceManagerTest, QuittingSavesTheSelectedProfile) {
    WriteProfile("manage", PackedDate::Now());
    WriteProfile("1", PackedDate::Now());
    Start();
    manager->ChangeSelectedProfileId("1", true);
    a->onSave = [](AppData& d) { d.goalAmount = 12; };
    runtime->Frame();
    // No SaveApp is called here, so the 12 can reach the disk only through Quit, and only in the
    // profile selected at that moment.
    runtime->Quit();
    EXPECT_TRUE(runtime->hasQuit());
    EXPECT_EQ(OnDisk("1")->goalAmount, 12);
    EXPECT_EQ(OnDisk("manage")->goalAmount, 0);
}

// A file's bytes and the moment it was last written.
std::pair<std::string, std::int64_t> BytesAndTime(const std::filesystem::path& file) {
    // The time shows a rewrite with the same bytes, which the contents alone would hide. When stat
    // fails the result is an empty string and 0, so two absent files compare equal.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return {TestSupport::ReadBytes(file), std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// A save that would change nothing leaves the file and its backup as they are; a change made by
// a participant or in a list held, and a file another version wrote, are written.
TEST_F(DataPersistenceManagerTest, ASaveThatWouldChangeNothingWritesNothing) {
    WriteProfile("manage", PackedDate::Now());
    Start();
    const auto file = Files().SaveFilePath("manage");
    const auto backup = Files().BackupFilePath("manage");
    const auto olderVersions = BytesAndTime(file);
    // This first save settles the file on the current version; only then can an unchanged save be
    // told from a changed one.
    manager->SaveApp();
    EXPECT_EQ(OnDisk("manage")->appVersion, Engine::kAppVersion) << "written by another version: saved";
    const auto saved = BytesAndTime(file);
    const auto savedBackup = BytesAndTime(backup);
    EXPECT_NE(saved, olderVersions);

    // The first round saves the record already held, the second one read back from the file, which
    // must also count as unchanged. The "Saved app" line comes either way, so it does not prove a
    // write.
    for (const bool reload : {false, true}) {
        if (reload) manager->LoadApp();
        log.Clear();
        manager->SaveApp();
        EXPECT_EQ(BytesAndTime(file), saved) << reload;
        EXPECT_EQ(BytesAndTime(backup), savedBackup) << reload;
        EXPECT_TRUE(log.Contains("Saved app")) << reload;
    }

    // The hook runs in both saves below. The goal goes from 0 to 4 in the first and is 4 already
    // in the second, which leaves the file alone.
    a->onSave = [](AppData& d) { d.goalAmount = 4; };
    manager->SaveApp();
    EXPECT_EQ(OnDisk("manage")->goalAmount, 4);
    const auto changed = BytesAndTime(file);
    EXPECT_NE(changed, saved);
    manager->SaveApp();
    EXPECT_EQ(BytesAndTime(file), changed) << "the same change again is none";

    // With the hook gone, the added row is the only change left for the save on quitting to find.
    a->onSave = {};
    ASSERT_TRUE(a->rows);
    a->rows->push_back(Row("e016dbcc-7a9e-4b54-a6ba-11075a273d02", "Go to bed on time"));
    runtime->Frame();
    runtime->Quit();
    ASSERT_TRUE(OnDisk("manage")->addedTasksList);
    EXPECT_EQ(OnDisk("manage")->addedTasksList->size(), 1u) << "a row added to the list held is saved on quitting";
}

TEST_F(DataPersistenceManagerTest, ASecondManagerInTheSceneDestroysItsObjectAndTheFirstStays) {
    WriteProfile("manage", PackedDate::Now());
    Object* spare = nullptr;
    Start({}, [&](Scene& s) {
        spare = &s.CreateObject("SpareManagers");
        spare->AddComponent<DataPersistenceManager>();
    });
    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "Found more than 1 instance of SpareManagers in the scene. Destroying the newest one."));
    EXPECT_EQ(DataPersistenceManager::Instance.get(), manager);
    // The object is marked destroyed at once, but the lookup by name is checked only after a frame
    // has passed.
    EXPECT_TRUE(spare->isDestroyed());
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a.load:manage"})) << "one manager loads";
    runtime->Frame();
    EXPECT_EQ(runtime->FindObject("SpareManagers"), nullptr);
}

// The start-up selection is the most recently saved profile (or the test id when overridden),
// and a deletion chooses again the same way; the scene load still selects the manage profile.
TEST_F(DataPersistenceManagerTest, StartUpSelectionAndTheSelectionAfterADeletion) {
    const auto now = std::chrono::system_clock::now();
    WriteProfile("manage", PackedDate::FromInstant(now - std::chrono::hours(3)));
    WriteProfile("1", PackedDate::FromInstant(now - std::chrono::hours(2)));
    WriteProfile("2", PackedDate::FromInstant(now - std::chrono::hours(1)));

    std::string atSetUp;
    Start({}, [&](Scene& s) {
        struct Probe : Engine::Component {
            std::string* out = nullptr;
            // Reads the selection during set-up, before the scene load replaces it. The out
            // pointer is assigned after AddComponent returns, so this depends on set-up calls
            // waiting until the builder is done.
            void OnCreate() override { *out = DataPersistenceManager::Instance->GetSelectedprofileID(); }
        };
        s.CreateObject("Probe").AddComponent<Probe>().out = &atSetUp;
    });
    // Profile 2 was saved one hour ago, 1 two hours and manage three, so 2 is the newest.
    EXPECT_EQ(atSetUp, "2");
    EXPECT_EQ(manager->GetSelectedprofileID(), "manage");

    manager->ChangeSelectedProfileId("2", true);
    manager->DeleteProfileData("2");
    EXPECT_TRUE(log.Contains("Deleting profile data: 2"));
    EXPECT_FALSE(OnDisk("2"));
    EXPECT_EQ(manager->GetSelectedprofileID(), "1");
    // The deleted chart's record is gone with it: a save now cannot write it into chart 1.
    EXPECT_FALSE(manager->HasAppData());
    manager->SaveApp();
    EXPECT_EQ(Files().Load("1", false)->profileName, "1");
    EXPECT_FALSE(OnDisk("2"));

    // The override wins over age: by date alone manage would be next, as the last profile left.
    manager->overrideSelectedProfileId = true;
    manager->DeleteProfileData("1");
    EXPECT_EQ(manager->GetSelectedprofileID(), "test");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Overrode selected profile id with test id: test"));
    EXPECT_EQ(manager->GetAllProfilesAppData().Keys(), (std::vector<std::string>{"manage"}));
}

// A participant that fails ends the fan-out: the rest are not called, nothing is stamped or
// written, and the caller sees the failure.
TEST_F(DataPersistenceManagerTest, FailingParticipantEndsTheSaveBeforeAnythingIsWritten) {
    WriteProfile("manage", 0);
    Participant* b = nullptr;
    Start({}, [&](Scene& s) { b = &AddParticipant(s.CreateObject("B"), "b"); });
    TakeJournal();
    a->onSave = [](AppData& d) {
        d.goalAmount = 3;
        throw std::runtime_error("broken");
    };
    log.Clear();
    EXPECT_THROW(manager->SaveApp(), std::runtime_error);
    // The call of a is noted although its hook throws, and b, next in creation order, has no
    // entry.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a.save:manage"}));
    EXPECT_EQ(OnDisk("manage")->lastUpdated, 0);
    EXPECT_FALSE(log.Contains("Saved app"));
}

TEST_F(DataPersistenceManagerTest, ParticipantDestroyedSinceTheScanIsPassedOver) {
    WriteProfile("manage", PackedDate::Now());
    Start({}, [&](Scene& s) { AddParticipant(s.CreateObject("B"), "b"); });
    TakeJournal();
    // The scan's list was made with this participant in it, and no frame or new scan comes between
    // the destruction and the save.
    runtime->Destroy(*runtime->FindObject("A"));
    manager->SaveApp();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"b.save:manage"}));
}

}  // namespace
