/*
 * Pins down two layers of the save format: the JSON text written for an AppData record, and the
 * packed 64-bit date that its lastUpdated can hold. The JSON tests compare the written text
 * literally and parse records back, so member names, order and indentation are part of the
 * contract. The date tests turn a Unix instant into the packed number with FromInstant, then read
 * it through Decode, Format, Encode and UtcTicks. Local time depends on the process-wide TZ
 * setting, so a TimeZone object has to be alive while dates are converted.
 */
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "app/persistence/AppData.h"
#include "app/persistence/PackedDate.h"
#include "engine/store/RecordSerializer.h"

namespace {

using Engine::RecordSerializer;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::DateKind;
using Larkspur::DataPersistence::PackedDate;
using Larkspur::Tasks::Task;

TEST(AppData, NewRecordWritesEmptyTextsAndEmptyListsInTableOrder) {
    EXPECT_EQ(RecordSerializer::ToJson(AppData{}),
              "{\n"
              "    \"lastUpdated\": 0,\n"
              "    \"appVersion\": \"\",\n"
              "    \"loginPin\": \"\",\n"
              "    \"profileId\": \"\",\n"
              "    \"profileName\": \"\",\n"
              "    \"profileIconId\": 0,\n"
              "    \"profileColourId\": \"\",\n"
              "    \"goalReward\": \"\",\n"
              "    \"goalAmount\": 0,\n"
              "    \"addedTasksList\": [],\n"
              "    \"createdTasksList\": [],\n"
              "    \"areDefaultTasksAdded\": false,\n"
              "    \"chartOrder\": 0\n"
              "}");
    // The empty record has to be readable too: an empty text is a value, not a parse failure.
    auto back = RecordSerializer::Parse<AppData>(RecordSerializer::ToJson(AppData{})).value();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->loginPin.empty());
}

TEST(AppData, ChartRowWritesDayFlagsMondayToSunday) {
    AppData data;
    Task row;
    row.taskId = "e016dbcc-7a9e-4b54-a6ba-11075a273d02";
    row.taskName = "Brush teeth";
    row.taskColourId = "14A3FAFF";
    row.taskIconId = 3;
    row.wednesdayStar = true;
    data.addedTasksList = std::make_shared<std::vector<Task>>(std::vector<Task>{row});
    const std::string text = RecordSerializer::ToJson(data);
    const std::string expectedRow =
        "    \"addedTasksList\": [\n"
        "        {\n"
        "            \"taskId\": \"e016dbcc-7a9e-4b54-a6ba-11075a273d02\",\n"
        "            \"taskName\": \"Brush teeth\",\n"
        "            \"taskColourId\": \"14A3FAFF\",\n"
        "            \"taskIconId\": 3,\n"
        "            \"mondayStar\": false,\n"
        "            \"tuesdayStar\": false,\n"
        "            \"wednesdayStar\": true,\n"
        "            \"thursdayStar\": false,\n"
        "            \"fridayStar\": false,\n"
        "            \"saturdayStar\": false,\n"
        "            \"sundayStar\": false,\n"
        "            \"isDefaultTask\": false,\n"
        "            \"isPremiumTask\": false\n"
        "        }\n"
        "    ],\n";
    // The row is searched for as one block, so a changed flag order, indent or default value fails
    // it. The whole text is printed when that happens.
    EXPECT_NE(text.find(expectedRow), std::string::npos) << text;
    auto back = RecordSerializer::Parse<AppData>(text).value();
    ASSERT_TRUE(back && back->addedTasksList);
    // Compares the tasks themselves. Parsing builds a new list, so the two shared pointers differ
    // even when their contents match.
    EXPECT_EQ(*back->addedTasksList, *data.addedTasksList);
}

TEST(AppData, UnknownMemberIsGoneAfterTheNextWrite) {
    auto read = RecordSerializer::Parse<AppData>(
                    R"({"extra":"x","profileName":"Ann","profileId":"1","lastUpdated":-8584911028854775808})")
                    .value();
    ASSERT_TRUE(read);
    // The input has profileName before profileId and a member the record does not know. Writing
    // follows the record's own members, so "extra" is dropped and the order becomes lastUpdated,
    // profileId, profileName.
    const std::string text = RecordSerializer::ToJson(*read);
    EXPECT_EQ(text.find("extra"), std::string::npos);
    EXPECT_LT(text.find("\"lastUpdated\": -8584911028854775808"), text.find("\"profileId\": \"1\""));
    EXPECT_LT(text.find("\"profileId\""), text.find("\"profileName\": \"Ann\""));
}

// Runs a test body under a given TZ and restores the previous one.
class TimeZone {
public:
    explicit TimeZone(const char* tz) {
        // getenv points into the environment, which setenv may change, so the text is copied
        // first. The flag keeps a TZ that was unset apart from one set to an empty text.
        if (const char* old = std::getenv("TZ")) previous_ = old, hadPrevious_ = true;
        setenv("TZ", tz, 1);
        // Makes the C library read TZ again; without it, local time conversions may go on using
        // the earlier zone.
        tzset();
    }
    ~TimeZone() {
        if (hadPrevious_) setenv("TZ", previous_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string previous_;
    bool hadPrevious_ = false;
};

constexpr std::int64_t kTicksPerHour = 3600 * PackedDate::kTicksPerSecond;
// Expected ticks, counted from year 1 in UTC: 1710504000 seconds give 638461008000000000.
std::int64_t UtcTicksOf(std::int64_t unixSeconds) {
    return PackedDate::kUnixEpochTicks + unixSeconds * PackedDate::kTicksPerSecond;
}
std::chrono::system_clock::time_point Instant(std::int64_t unixSeconds) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(unixSeconds));
}

// POSIX zone rules, so the tests need no time zone database.
const char* const kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
// The offset in these rules is what is added to local time to reach UTC, so zones west of
// Greenwich are positive: EST5 is UTC-5. M3.2.0 is the second Sunday in March, and a change falls
// at 02:00 when no time is given.
const char* const kNewYork = "EST5EDT,M3.2.0,M11.1.0";
const char* const kKolkata = "IST-5:30";
// A zone name with digits or signs needs the angle brackets. Daylight time, UTC+13:45, runs from
// the last Sunday in September to the first Sunday in April, so it spans the new year.
const char* const kChatham = "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45";

TEST(PackedDate, StampIsLocalKindHoldingUtcTicksAndNegativeAsSignedNumber) {
    const std::int64_t seconds = 1710504000;  // 2024-03-15 12:00:00 UTC
    for (const char* tz : {"UTC0", kBerlin, kNewYork, kKolkata, kChatham}) {
        TimeZone zone(tz);
        const std::int64_t packed = PackedDate::FromInstant(Instant(seconds));
        // The local kind sets the top bit, so the signed value is 638461008000000000 - 2^63 =
        // -8584911028854775808. It is the same in each zone because the ticks below the kind bits
        // are UTC.
        EXPECT_EQ(packed, -8584911028854775808) << tz;
        EXPECT_EQ(PackedDate::UtcTicks(packed), UtcTicksOf(seconds));
    }
}

TEST(PackedDate, DecodesWithTheOffsetOfThatInstant) {
    struct Case {
        const char* tz;
        std::int64_t unixSeconds;
        const char* local;
    } cases[] = {
        {"UTC0", 1710504000, "2024-03-15 12:00:00"},
        {kNewYork, 1710504000, "2024-03-15 08:00:00"},  // daylight time already
        {kNewYork, 1704110400, "2024-01-01 07:00:00"},  // standard time
        {kBerlin, 1710504000, "2024-03-15 13:00:00"},
        {kBerlin, 1721044800, "2024-07-15 14:00:00"},
        {kKolkata, 1710504000, "2024-03-15 17:30:00"},
        {kChatham, 1710504000, "2024-03-16 01:45:00"},
        {kBerlin, 1729989000, "2024-10-27 02:30:00"},  // 00:30 UTC, first pass through 02:30
        {kBerlin, 1729992600, "2024-10-27 02:30:00"},  // 01:30 UTC, second pass
    };
    // The packed number does not hold a zone, so the offset comes from the TZ in force and the
    // instant itself. For Chatham, 12:00 UTC plus 13:45 is 25:45, which is 01:45 on the next day.
    for (const auto& c : cases) {
        TimeZone zone(c.tz);
        const std::int64_t packed = PackedDate::FromInstant(Instant(c.unixSeconds));
        EXPECT_EQ(PackedDate::Format(packed), c.local) << c.tz << " " << c.unixSeconds;
        EXPECT_EQ(PackedDate::Decode(packed).kind, DateKind::Local);
    }
}

TEST(PackedDate, DecodeThenEncodeGivesBackTheSameValueAcrossDaylightChanges) {
    struct Window {
        const char* tz;
        std::int64_t changeUnixSeconds;
    } windows[] = {
        {kBerlin, 1711846800},   // 2024-03-31 01:00 UTC, clocks forward
        {kBerlin, 1729990800},   // 2024-10-27 01:00 UTC, clocks back
        {kNewYork, 1730613600},  // 2024-11-03 06:00 UTC, clocks back
        {kChatham, 1712412000},  // 2024-04-06 14:00 UTC, clocks back
        {"UTC0", 1700000000},
    };
    for (const auto& w : windows) {
        TimeZone zone(w.tz);
        // Ten-minute steps over three hours on either side, both ends included, give 37 instants
        // per zone. Where clocks go back, two instants share the same local ticks, so the decoded
        // value must also keep which pass it came from, or Encode would be an hour off for one of
        // them.
        for (std::int64_t s = w.changeUnixSeconds - 3 * 3600; s <= w.changeUnixSeconds + 3 * 3600; s += 600) {
            const std::int64_t packed = PackedDate::FromInstant(Instant(s));
            ASSERT_EQ(PackedDate::Encode(PackedDate::Decode(packed)), packed) << w.tz << " " << s;
        }
    }
}

TEST(PackedDate, LaterSaveInTheRepeatedHourCountsAsLater) {
    TimeZone zone(kBerlin);
    // These are 00:50 and 01:10 UTC, twenty minutes apart, though the local clock reads 02:50 and
    // then 02:10. Which save is newer must therefore be decided by UtcTicks, not by decoded ticks.
    const std::int64_t first = PackedDate::FromInstant(Instant(1729989000 + 1200));   // 02:50 summer time
    const std::int64_t second = PackedDate::FromInstant(Instant(1729992600 - 1200));  // 02:10 winter time
    EXPECT_GT(PackedDate::Decode(first).ticks, PackedDate::Decode(second).ticks);     // local clock went back
    EXPECT_GT(PackedDate::UtcTicks(second), PackedDate::UtcTicks(first));
}

TEST(PackedDate, OtherKindsAndZeroKeepTheirTicks) {
    TimeZone zone(kBerlin);
    // Zero has no kind bits set, so no offset is applied even with Berlin in force.
    EXPECT_EQ(PackedDate::Decode(0), (Larkspur::DataPersistence::DecodedDate{0, DateKind::Unspecified, false}));
    EXPECT_EQ(PackedDate::Format(0), "0001-01-01 00:00:00");
    // Bit 62 alone marks the UTC kind; the ticks fill the 62 bits below it.
    const std::int64_t utc = static_cast<std::int64_t>((std::uint64_t{1} << 62) | 638461008000000000ULL);
    EXPECT_EQ(PackedDate::Decode(utc).kind, DateKind::Utc);
    EXPECT_EQ(PackedDate::Decode(utc).ticks, 638461008000000000);
    EXPECT_EQ(PackedDate::Encode(PackedDate::Decode(utc)), utc);
    // A moment just before year 1 in UTC is stored wrapped and comes back as a small local value.
    const std::int64_t early = PackedDate::Encode({30 * 60 * PackedDate::kTicksPerSecond, DateKind::Local, false});
    // Berlin's winter hour taken from 00:30 leaves minus thirty minutes. UtcTicks has to return
    // that negative number, not the huge positive one that the low 62 bits would read as.
    EXPECT_EQ(PackedDate::UtcTicks(early), 30 * 60 * PackedDate::kTicksPerSecond - kTicksPerHour);
    EXPECT_EQ(PackedDate::Decode(early).ticks, 30 * 60 * PackedDate::kTicksPerSecond);
}

}  // namespace
