/*
 * Pins down the merging of two devices' copies of a chart record and of its past weeks. Record
 * tests build a common base, apply one edit per side, stamp the sides with different save times
 * and pass them to MergeRecords as base, ours, theirs; with no base, std::nullopt takes its place.
 * Week tests do the same with MergeWeeks, which takes no base, and compare histories by their
 * serialized text. Many checks swap the sides or merge a result in again, because devices sync in
 * no fixed order and may repeat a sync. Record lists are held by shared pointers, so a record must
 * get lists of its own before it is edited.
 */
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "app/sync/RecordMerge.h"
#include "sync/SyncHomes.h"

namespace SyncTests {
namespace {

using Larkspur::Sync::MergeRecords;
using Edit = std::function<void(AppData&)>;

// Gives the ids in list order, so comparisons check the order of rows as well as which are there.
// A null list gives no ids, the same as an empty one.
std::vector<std::string> Ids(const std::shared_ptr<std::vector<Task>>& list) {
    std::vector<std::string> ids;
    if (list)
        for (const Task& t : *list) ids.push_back(t.taskId);
    return ids;
}

// Stamps a copy with a save time, so the caller's record keeps its own. The copy still points to
// the same task lists, which is fine here because only lastUpdated is written.
AppData At(AppData d, std::int64_t second) {
    // Only the distance between stamps matters: 10 and 20 become 1'700'000'010 and 1'700'000'020,
    // so the second is the later save.
    d.lastUpdated = PackedDate::FromInstant(
        std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000 + second)));
    return d;
}

// The id is captured by value because the returned edit runs after the argument is gone. The
// record must have an addedTasksList, which is dereferenced unchecked; an id that is not in it
// removes nothing.
Edit RemoveRow(const std::string& id) {
    return [id](AppData& d) { std::erase_if(*d.addedTasksList, [&](const Task& t) { return t.taskId == id; }); };
}

// One row of the table below. The edits change a side in place and must leave lastUpdated to the
// loop, which stamps the sides after both edits have run.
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
             // Besides the rows, this checks the star on bed, day 2, which the loop puts in the
             // common base: a star neither side touched must come through, and none may appear on
             // brush.
             EXPECT_EQ(m.profileName, "Ann");
             EXPECT_EQ(Ids(m.addedTasksList), (std::vector<std::string>{"brush", "bed", "read"}));
             EXPECT_TRUE(Star(m, "bed", 2));
             EXPECT_FALSE(Star(m, "brush", 0));
         }},
        {"star on the same day", [](AppData& d) { SetStar(d, "brush", 0); }, [](AppData& d) { SetStar(d, "brush", 0); },
         [](const AppData& m) { EXPECT_TRUE(Star(m, "brush", 0)); }},
        {"stars on different days", [](AppData& d) { SetStar(d, "brush", 0); },
         [](AppData& d) { SetStar(d, "brush", 1); },
         [](const AppData& m) {
             // Both stars sit in the same row, so taking the whole row from the later save would
             // lose day 0. The merge has to work day by day.
             EXPECT_TRUE(Star(m, "brush", 0));
             EXPECT_TRUE(Star(m, "brush", 1));
         }},
        {"star taken back here, given on another row there", [](AppData& d) { SetStar(d, "bed", 2, false); },
         [](AppData& d) { SetStar(d, "read", 2); }, [](const AppData& m) { EXPECT_TRUE(Star(m, "read", 2)); }},
        {"rename here, colour there", [](AppData& d) { d.profileName = "Annie"; },
         [](AppData& d) { d.profileColourId = "FF0000"; },
         [](const AppData& m) {
             EXPECT_EQ(m.profileName, "Annie");
             EXPECT_EQ(m.profileColourId, "FF0000");
         }},
        {"same field on both: the later save", [](AppData& d) { d.goalAmount = 5; },
         [](AppData& d) { d.goalAmount = 7; }, [](const AppData& m) { EXPECT_EQ(m.goalAmount, 7); }},
        {"PIN hash changed on both: the later one", [](AppData& d) { d.loginPin = "hash-here"; },
         [](AppData& d) { d.loginPin = "hash-there"; }, [](const AppData& m) { EXPECT_EQ(m.loginPin, "hash-there"); }},
        {"a row added on each side", [](AppData& d) { d.addedTasksList->push_back(Row("a", "A")); },
         [](AppData& d) { d.addedTasksList->push_back(Row("b", "B")); },
         [](const AppData& m) {
             // The order is part of the expectation: the shared rows first, then the row added by
             // theirs, then the one added by ours.
             EXPECT_EQ(Ids(m.addedTasksList), (std::vector<std::string>{"brush", "bed", "read", "b", "a"}));
         }},
        {"a row removed here, unchanged there: it goes", RemoveRow("bed"), [](AppData& d) { SetStar(d, "read", 1); },
         [](const AppData& m) {
             // The other side did save later, but its change was to read. Only a change to bed
             // itself would keep bed.
             EXPECT_EQ(Ids(m.addedTasksList), (std::vector<std::string>{"brush", "read"}));
         }},
        {"a row removed here, starred there: it stays", RemoveRow("bed"), [](AppData& d) { SetStar(d, "bed", 1); },
         [](const AppData& m) {
             // A change to the row outweighs its removal, although the removing side no longer has
             // it. The row also comes back in its old place, between brush and read, not at the
             // end.
             EXPECT_EQ(Ids(m.addedTasksList), (std::vector<std::string>{"brush", "bed", "read"}));
             EXPECT_TRUE(Star(m, "bed", 1));
         }},
        {"a row renamed here, starred there", [](AppData& d) { (*d.addedTasksList)[0].taskName = "Teeth"; },
         [](AppData& d) { SetStar(d, "brush", 6); },
         [](const AppData& m) {
             // The name comes from the earlier save. Save time decides only where both sides
             // changed the same thing; here theirs still has the base's name, so ours is the only
             // change.
             EXPECT_EQ((*m.addedTasksList)[0].taskName, "Teeth");
             EXPECT_TRUE(Star(m, "brush", 6));
         }},
        {"catalogue: a task made on each side, one deleted here",
         [](AppData& d) {
             d.createdTasksList->push_back(Row("c1", "Feed the cat"));
             std::erase_if(*d.createdTasksList, [](const Task& t) { return t.taskId == "old"; });
         },
         [](AppData& d) { d.createdTasksList->push_back(Row("c2", "Water plants")); },
         [](const AppData& m) {
             // Theirs still holds "old", yet it must not return: the base had it too, so its
             // absence from ours is a deletion and not an addition by theirs.
             EXPECT_EQ(Ids(m.createdTasksList), (std::vector<std::string>{"c2", "c1"}));
         }},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        AppData b = base;
        // Copying the record copies only the pointers to its lists. Without fresh vectors here and
        // for both sides below, an edit to ours would also show in theirs and in the base, and
        // would leak into the cases that follow.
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
        // The merged record carries the later of the two save times, 20, and not the time of the
        // merge.
        EXPECT_EQ(merged.lastUpdated, At(theirs, 20).lastUpdated);
        // Merging from either side gives the same content (but for the row order a device keeps).
        const AppData mirrored = MergeRecords(b, At(theirs, 20), At(ours, 10));
        // The save times travel with their records, so swapping the arguments must not change who
        // wins a clash: goalAmount 7, saved at 20, beats 5 from either position.
        EXPECT_EQ(mirrored.profileName, merged.profileName);
        EXPECT_EQ(mirrored.goalAmount, merged.goalAmount);
        EXPECT_EQ(mirrored.loginPin, merged.loginPin);
        // Once merged, merging the result in again changes nothing (a sync cut short and run
        // again does not flip anything back).
        EXPECT_TRUE(Larkspur::Sync::SameRecord(MergeRecords(b, At(ours, 10), merged), merged));
    }
}

// Two records are the same when the save file would hold the same: any one member, a row's or a
// made task's included, tells them apart; a list that is not there is an empty one.
TEST(RecordMerge, RecordsAreTheSameOnlyWhenEveryMemberIs) {
    AppData base = Chart("1", "Mia");
    // The made task has to be there: the edits below call back() on this list, and dropping an
    // empty list would not count as a difference.
    base.createdTasksList = std::make_shared<std::vector<Task>>(std::vector<Task>{Row("made", "Made")});
    const std::vector<std::pair<const char*, Edit>> differences = {
        {"lastUpdated", [](AppData& d) { d.lastUpdated += 1; }},
        {"appVersion", [](AppData& d) { d.appVersion = "2"; }},
        {"loginPin", [](AppData& d) { d.loginPin = "hash"; }},
        {"profileId", [](AppData& d) { d.profileId = "2"; }},
        {"profileName", [](AppData& d) { d.profileName = "Max"; }},
        {"profileIconId", [](AppData& d) { d.profileIconId = 3; }},
        {"profileColourId", [](AppData& d) { d.profileColourId = "000000"; }},
        {"goalReward", [](AppData& d) { d.goalReward = "Park"; }},
        {"goalAmount", [](AppData& d) { d.goalAmount = 11; }},
        {"areDefaultTasksAdded", [](AppData& d) { d.areDefaultTasksAdded = !d.areDefaultTasksAdded; }},
        {"chartOrder", [](AppData& d) { d.chartOrder = 7; }},
        {"a star of the last row", [](AppData& d) { d.addedTasksList->back().sundayStar = true; }},
        {"a row's name", [](AppData& d) { d.addedTasksList->front().taskName = "Brush"; }},
        {"a row fewer", [](AppData& d) { d.addedTasksList->pop_back(); }},
        {"a made task's icon", [](AppData& d) { d.createdTasksList->back().taskIconId = 9; }},
        {"no made task", [](AppData& d) { d.createdTasksList.reset(); }},
    };
    for (const auto& [what, change] : differences) {
        // Several edits reach through the list pointers, so each one starts from its own copy and
        // must leave the base as it was for the next.
        AppData other = CopyOf(base);
        change(other);
        EXPECT_FALSE(Larkspur::Sync::SameRecord(base, other)) << what;
    }
    EXPECT_TRUE(Larkspur::Sync::SameRecord(base, CopyOf(base)));
    AppData empty = CopyOf(base), none = CopyOf(base);
    empty.createdTasksList->clear();
    none.createdTasksList.reset();
    EXPECT_TRUE(Larkspur::Sync::SameRecord(empty, none));
}

// With no common base a star missing on one side cannot be told from one taken back, so stars of
// both sides are kept. The PIN can hold only one value and goes to the later save, "hash-b" at 20.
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

// The union of two sides' past weeks: the same whichever side is which, and merging the result
// with either side again changes nothing, so devices that merge in any order settle on one
// history. Weeks are kept by their end, a calendar week reset on both sides apart is one week,
// and the union keeps the archive's cap.
TEST(WeekMerge, TheUnionIsTheSameFromEitherSideAndSettles) {
    using Engine::LocalDateTime;
    using Larkspur::Sync::MergeWeeks;
    // Builds a week of seven days up to its end, adding a task's row at its first star. Each pair
    // adds one to starsGiven, so a list must not name the same star twice, and the day must be a
    // valid index into the row's days.
    auto week = [](LocalDateTime ended, const std::vector<std::pair<std::string, int>>& stars) {
        ArchivedWeek w;
        w.ended = ended;
        w.began = ended.AddDays(-7);
        w.goalAmount = 2;
        for (const auto& star : stars) {
            const std::string& task = star.first;  // a lambda cannot capture a structured binding with clang 14
            const int day = star.second;
            auto it = std::find_if(w.rows.begin(), w.rows.end(), [&](const auto& r) { return r.taskId == task; });
            if (it == w.rows.end()) it = w.rows.insert(w.rows.end(), {task, task, 1, "FFAA00", {}});
            it->days[static_cast<std::size_t>(day)] = true;
            ++w.starsGiven;
        }
        return w;
    };
    const LocalDateTime mon14 = LocalDateTime::FromParts(2026, 12, 14, 8), mon21 = mon14.AddDays(7);
    // Sunday 20 December at 21:00 is eleven hours before mon21 and stands for the same week reset
    // earlier on another device. Tuesday the 22nd is a day after mon21 and stands for a further
    // reset. In the last case sun20 therefore joins mon21, giving 1 + 1 = 2 stars, while tue22
    // stays a week of its own with 1.
    const LocalDateTime sun20 = mon21.AddHours(-11), tue22 = mon21.AddDays(1);
    struct Case {
        const char* name;
        WeekHistory ours, theirs;
        // Joined weeks take the later end and the union of stars: {a0, b2} ending on Sunday and
        // {a0, c4} ending on Monday give a0, b2 and c4, so 3 stars at mon21, with a0 counted once.
        std::vector<std::pair<LocalDateTime, int>> expected;  // end and stars of each week kept
    };
    const Case cases[] = {
        {"one side only", {std::nullopt, {week(mon14, {{"a", 0}})}}, {}, {{mon14, 1}}},
        {"the same week on both",
         {std::nullopt, {week(mon14, {{"a", 0}})}},
         {std::nullopt, {week(mon14, {{"a", 0}})}},
         {{mon14, 1}}},
        {"weeks apart",
         {std::nullopt, {week(mon14, {{"a", 0}})}},
         {std::nullopt, {week(mon21, {{"b", 1}})}},
         {{mon14, 1}, {mon21, 1}}},
        {"one week reset on both, Sunday and Monday",
         {std::nullopt, {week(mon14, {}), week(sun20, {{"a", 0}, {"b", 2}})}},
         {std::nullopt, {week(mon14, {}), week(mon21, {{"a", 0}, {"c", 4}})}},
         {{mon14, 0}, {mon21, 3}}},
        {"reset on both, and again on one",
         {std::nullopt, {week(mon21, {{"a", 0}}), week(tue22, {{"a", 1}})}},
         {std::nullopt, {week(sun20, {{"b", 0}})}},
         {{mon21, 2}, {tue22, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WeekHistory m = MergeWeeks(c.ours, c.theirs);
        EXPECT_EQ(WeekArchive::Serialize(m), WeekArchive::Serialize(MergeWeeks(c.theirs, c.ours)));
        EXPECT_EQ(WeekArchive::Serialize(MergeWeeks(m, c.ours)), WeekArchive::Serialize(m));
        EXPECT_EQ(WeekArchive::Serialize(MergeWeeks(c.theirs, m)), WeekArchive::Serialize(m));
        // Stops here on a different size, since the loop below indexes both lists together.
        ASSERT_EQ(m.weeks.size(), c.expected.size());
        for (std::size_t i = 0; i < m.weeks.size(); ++i) {
            EXPECT_EQ(m.weeks[i].ended, c.expected[i].first) << i;
            EXPECT_EQ(m.weeks[i].starsGiven, c.expected[i].second) << i;
        }
    }

    // Past the cap the oldest go, as when the archive itself reads a longer history.
    WeekHistory older, newer;
    // The two histories interleave: older ends 2800, 2798, ... 2 weeks before mon14, newer 2799,
    // 2797, ... 1 week before. No end is shared, so the union has 2800 weeks before the cap and
    // the dropped ones come from both sides.
    older.since = mon14.AddDays(-7 * 2801);
    newer.since = mon14.AddDays(-7 * 2800);
    for (int i = 0; i < 1400; ++i) older.weeks.push_back(week(mon14.AddDays(-7 * (2800 - 2 * i)), {}));
    for (int i = 0; i < 1400; ++i) newer.weeks.push_back(week(mon14.AddDays(-7 * (2799 - 2 * i)), {}));
    const WeekHistory capped = MergeWeeks(older, newer);
    ASSERT_EQ(capped.weeks.size(), WeekArchive::kMaxWeeks);
    EXPECT_EQ(capped.weeks.back().ended, newer.weeks.back().ended);
    // The earlier start date survives even though the weeks nearest to it were cut by the cap.
    EXPECT_EQ(capped.since, older.since);
}

// Differs from the clash of two PINs, where the later save wins: here one side has none, and an
// empty PIN must not replace a set one just because it is newer. Both argument orders are tried,
// as the new device may be either side.
TEST(RecordMerge, ADeviceNewToTheFamilyKeepsTheFamilysPinWhateverSideIsNewer) {
    // The new device's own manage record, made at its first start, has no PIN and is newer.
    AppData family = At(Chart("manage", ""), 10), fresh = At(Chart("manage", ""), 20);
    family.loginPin = "hash-family";
    for (const bool freshIsOurs : {true, false}) {
        const AppData m = freshIsOurs ? MergeRecords(std::nullopt, fresh, family)
                                      : MergeRecords(std::nullopt, family, fresh);
        EXPECT_EQ(m.loginPin, "hash-family") << (freshIsOurs ? "fresh here" : "fresh on the server");
    }
}

}  // namespace
}  // namespace SyncTests

namespace SyncTests {
namespace {

// A server's file of 2600 weeks dated years ahead does not push the family's real past weeks
// out of the union: past the cap, the weeks that end after tomorrow go first.
TEST(WeekMerge, WeeksAfterTodayDoNotPushOlderOnesOut) {
    using Engine::LocalDateTime;
    using Larkspur::DataPersistence::ArchivedWeek;
    using Larkspur::DataPersistence::WeekArchive;
    using Larkspur::DataPersistence::WeekHistory;
    auto week = [](LocalDateTime ended) {
        ArchivedWeek w;
        w.ended = ended;
        w.began = ended.AddDays(-7);
        return w;
    };
    // Counted back from the clock, so both of our weeks have ended whenever the test runs. They
    // are seven days apart and so cannot be taken for one week reset twice.
    const LocalDateTime lastMonday = LocalDateTime::Now().AddDays(-3);
    WeekHistory ours;
    ours.weeks = {week(lastMonday.AddDays(-7)), week(lastMonday)};
    WeekHistory future;
    const LocalDateTime in2031 = LocalDateTime::FromParts(2031, 1, 6, 8);
    // These weeks fill the cap by themselves, so adding our two puts the union two over. Dropping
    // the oldest first would remove exactly the two real weeks.
    for (std::size_t i = 0; i < WeekArchive::kMaxWeeks; ++i)
        future.weeks.push_back(week(in2031.AddDays(7 * static_cast<int>(i))));
    for (const auto& merged : {Larkspur::Sync::MergeWeeks(ours, future), Larkspur::Sync::MergeWeeks(future, ours)}) {
        ASSERT_EQ(merged.weeks.size(), WeekArchive::kMaxWeeks);
        EXPECT_EQ(merged.weeks[0].ended, lastMonday.AddDays(-7));
        EXPECT_EQ(merged.weeks[1].ended, lastMonday);
        // The first of the future weeks is still there right after the real ones, so the two that
        // were dropped come from further ahead.
        EXPECT_EQ(merged.weeks[2].ended, in2031);
    }
}

}  // namespace
}  // namespace SyncTests
