#include <functional>

#include <gtest/gtest.h>

#include "app/sync/RecordMerge.h"
#include "sync/SyncHomes.h"

namespace SyncTests {
namespace {

using Larkspur::Sync::MergeRecords;
using Edit = std::function<void(AppData&)>;

std::vector<std::string> Ids(const std::shared_ptr<std::vector<Task>>& list) {
    std::vector<std::string> ids;
    if (list)
        for (const Task& t : *list) ids.push_back(t.taskId);
    return ids;
}

AppData At(AppData d, std::int64_t second) {
    d.lastUpdated = PackedDate::FromInstant(std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000 + second)));
    return d;
}

Edit RemoveRow(const std::string& id) {
    return [id](AppData& d) {
        std::erase_if(*d.addedTasksList, [&](const Task& t) { return t.taskId == id; });
    };
}

struct MergeCase {
    const char* name;
    Edit ours, theirs;  // applied to the base; ours saved at second 10, theirs at second 20
    std::function<void(const AppData&)> check;
};

// One table: what each side did since they last agreed, and what the merge must hold.
TEST(RecordMerge, EachChangeOfEitherSideIsKeptAndClashesGoToTheLaterSave) {
    const AppData base = At(Chart("1", "Ann"), 0);
    const MergeCase cases[] = {
        {"nothing changed", [](AppData&) {}, [](AppData&) {},
         [](const AppData& m) {
             EXPECT_EQ(m.profileName, "Ann");
             EXPECT_EQ(Ids(m.addedTasksList), (std::vector<std::string>{"brush", "bed", "read"}));
             EXPECT_TRUE(Star(m, "bed", 2));
             EXPECT_FALSE(Star(m, "brush", 0));
         }},
        {"star on the same day", [](AppData& d) { SetStar(d, "brush", 0); }, [](AppData& d) { SetStar(d, "brush", 0); },
         [](const AppData& m) { EXPECT_TRUE(Star(m, "brush", 0)); }},
        {"stars on different days", [](AppData& d) { SetStar(d, "brush", 0); }, [](AppData& d) { SetStar(d, "brush", 1); },
         [](const AppData& m) {
             EXPECT_TRUE(Star(m, "brush", 0));
             EXPECT_TRUE(Star(m, "brush", 1));
         }},
        {"star taken back here, given on another row there", [](AppData& d) { SetStar(d, "bed", 2, false); },
         [](AppData& d) { SetStar(d, "read", 2); },
         [](const AppData& m) { EXPECT_TRUE(Star(m, "read", 2)); }},
        {"rename here, colour there", [](AppData& d) { d.profileName = "Annie"; },
         [](AppData& d) { d.profileColourId = "FF0000"; },
         [](const AppData& m) {
             EXPECT_EQ(m.profileName, "Annie");
             EXPECT_EQ(m.profileColourId, "FF0000");
         }},
        {"same field on both: the later save", [](AppData& d) { d.goalAmount = 5; }, [](AppData& d) { d.goalAmount = 7; },
         [](const AppData& m) { EXPECT_EQ(m.goalAmount, 7); }},
        {"PIN hash changed on both: the later one", [](AppData& d) { d.loginPin = "hash-here"; },
         [](AppData& d) { d.loginPin = "hash-there"; }, [](const AppData& m) { EXPECT_EQ(m.loginPin, "hash-there"); }},
        {"a row added on each side", [](AppData& d) { d.addedTasksList->push_back(Row("a", "A")); },
         [](AppData& d) { d.addedTasksList->push_back(Row("b", "B")); },
         [](const AppData& m) {
             EXPECT_EQ(Ids(m.addedTasksList), (std::vector<std::string>{"brush", "bed", "read", "b", "a"}));
         }},
        {"a row removed here, unchanged there: it goes", RemoveRow("bed"), [](AppData& d) { SetStar(d, "read", 1); },
         [](const AppData& m) { EXPECT_EQ(Ids(m.addedTasksList), (std::vector<std::string>{"brush", "read"})); }},
        {"a row removed here, starred there: it stays", RemoveRow("bed"), [](AppData& d) { SetStar(d, "bed", 1); },
         [](const AppData& m) {
             EXPECT_EQ(Ids(m.addedTasksList), (std::vector<std::string>{"brush", "bed", "read"}));
             EXPECT_TRUE(Star(m, "bed", 1));
         }},
        {"a row renamed here, starred there", [](AppData& d) { (*d.addedTasksList)[0].taskName = "Teeth"; },
         [](AppData& d) { SetStar(d, "brush", 6); },
         [](const AppData& m) {
             EXPECT_EQ((*m.addedTasksList)[0].taskName, "Teeth");
             EXPECT_TRUE(Star(m, "brush", 6));
         }},
        {"catalogue: a task made on each side, one deleted here",
         [](AppData& d) {
             d.createdTasksList->push_back(Row("c1", "Feed the cat"));
             std::erase_if(*d.createdTasksList, [](const Task& t) { return t.taskId == "old"; });
         },
         [](AppData& d) { d.createdTasksList->push_back(Row("c2", "Water plants")); },
         [](const AppData& m) { EXPECT_EQ(Ids(m.createdTasksList), (std::vector<std::string>{"c2", "c1"})); }},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        AppData b = base;
        b.addedTasksList = std::make_shared<std::vector<Task>>(*base.addedTasksList);
        b.createdTasksList = std::make_shared<std::vector<Task>>(std::vector<Task>{Row("old", "Old task")});
        SetStar(b, "bed", 2);
        AppData ours = b, theirs = b;
        ours.addedTasksList = std::make_shared<std::vector<Task>>(*b.addedTasksList);
        ours.createdTasksList = std::make_shared<std::vector<Task>>(*b.createdTasksList);
        theirs.addedTasksList = std::make_shared<std::vector<Task>>(*b.addedTasksList);
        theirs.createdTasksList = std::make_shared<std::vector<Task>>(*b.createdTasksList);
        c.ours(ours);
        c.theirs(theirs);
        const AppData merged = MergeRecords(b, At(ours, 10), At(theirs, 20));
        c.check(merged);
        EXPECT_EQ(merged.lastUpdated, At(theirs, 20).lastUpdated);
        // Merging from either side gives the same content (but for the row order a device keeps).
        const AppData mirrored = MergeRecords(b, At(theirs, 20), At(ours, 10));
        EXPECT_EQ(mirrored.profileName, merged.profileName);
        EXPECT_EQ(mirrored.goalAmount, merged.goalAmount);
        EXPECT_EQ(mirrored.loginPin, merged.loginPin);
        // Once merged, merging the result in again changes nothing (a sync cut short and run
        // again does not flip anything back).
        EXPECT_TRUE(Larkspur::Sync::SameRecord(MergeRecords(b, At(ours, 10), merged), merged));
    }
}

TEST(RecordMerge, RecordsMadeApartMergeFieldByFieldWithStarsFromBoth) {
    AppData ours = At(Chart("manage", ""), 10), theirs = At(Chart("manage", ""), 20);
    ours.loginPin = "hash-a";
    theirs.loginPin = "hash-b";
    SetStar(ours, "brush", 0);
    SetStar(theirs, "bed", 3);
    const AppData m = MergeRecords(std::nullopt, ours, theirs);
    EXPECT_EQ(m.loginPin, "hash-b");
    EXPECT_TRUE(Star(m, "brush", 0));
    EXPECT_TRUE(Star(m, "bed", 3));
}

}  // namespace
}  // namespace SyncTests
