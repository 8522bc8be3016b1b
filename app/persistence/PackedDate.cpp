/*
 * Converts between packed stamps, decoded dates and text, taking the system's time zone rules from
 * localtime_r through OffsetAt. FromInstant and Encode pack; Decode and UtcTicks unpack, and
 * Format prints what Decode returns. The hard direction is local time to UTC, since the offset
 * depends on the very moment being sought: LocalToUtcCandidates tries the nearby offsets and keeps
 * those that prove consistent. UtcTicks uses no time zone, so its order does not change with the
 * device's settings.
 */
#include "app/persistence/PackedDate.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include <fmt/format.h>

namespace Larkspur::DataPersistence {
namespace {

// Rounds towards minus infinity where C++ division rounds towards zero: -1 / 10 is 0 there and -1
// here. Moments before 1970 need this to fall in the right second.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

constexpr std::uint64_t kUtcBit = std::uint64_t{1} << 62;
constexpr std::uint64_t kLocalBit = std::uint64_t{1} << 63;

// Every UTC moment that shows the given local time: none in a skipped hour, two in a
// repeated one, in ascending order.
std::vector<std::int64_t> LocalToUtcCandidates(std::int64_t localTicks) {
    std::vector<std::int64_t> result;
    // The local ticks are read as if they were UTC, which is off by less than a day. Looking a day
    // to either side therefore finds the offsets in force before and after a nearby clock change.
    const std::int64_t offsets[] = {PackedDate::OffsetAt(localTicks - PackedDate::kTicksPerDay),
                                    PackedDate::OffsetAt(localTicks),
                                    PackedDate::OffsetAt(localTicks + PackedDate::kTicksPerDay)};
    for (std::int64_t offset : offsets) {
        const std::int64_t utc = localTicks - offset;
        // An offset counts only if it holds at the moment it leads to. With +2 h changing to +1 h
        // at 01:00 UTC, local 02:30 gives 00:30 and 01:30 UTC, and both pass. When the clocks go
        // forward at 01:00 UTC instead, 02:30 gives the same two moments and neither passes.
        // Without a change the offsets agree, and the search drops the repeats.
        if (PackedDate::OffsetAt(utc) == offset && std::find(result.begin(), result.end(), utc) == result.end())
            result.push_back(utc);
    }
    std::sort(result.begin(), result.end());
    return result;
}

std::int64_t LocalToUtc(std::int64_t localTicks, bool daylightOfAmbiguous) {
    const auto candidates = LocalToUtcCandidates(localTicks);
    if (candidates.empty())  // a time the clocks skipped: read it with the offset before the change
        return localTicks - PackedDate::OffsetAt(localTicks - PackedDate::kTicksPerDay);
    if (candidates.size() == 1) return candidates.front();
    // The earlier moment of a repeated hour is the one with the larger (daylight) offset.
    return daylightOfAmbiguous ? candidates.front() : candidates.back();
}

}  // namespace

std::int64_t PackedDate::OffsetAt(std::int64_t utcTicks) {
    const std::int64_t seconds = FloorDiv(utcTicks - kUnixEpochTicks, kTicksPerSecond);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // A moment the C library cannot convert counts as UTC.
    if (localtime_r(&t, &tm) == nullptr) return 0;
    return static_cast<std::int64_t>(tm.tm_gmtoff) * kTicksPerSecond;
}

std::int64_t PackedDate::FromInstant(std::chrono::system_clock::time_point instant) {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
    std::int64_t utc = kUnixEpochTicks + std::chrono::floor<Ticks>(instant.time_since_epoch()).count();
    // A moment before tick 0 wraps to the top of the 62-bit range: -1 is stored as 2^62 - 1.
    // Decode and UtcTicks undo this.
    if (utc < 0) utc += kTicksCeiling;
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(utc) & kTicksMask) | kLocalBit);
}

std::int64_t PackedDate::Now() { return FromInstant(std::chrono::system_clock::now()); }

DecodedDate PackedDate::Decode(std::int64_t packed) {
    const auto bits = static_cast<std::uint64_t>(packed);
    std::int64_t ticks = static_cast<std::int64_t>(bits & kTicksMask);
    if (bits & kLocalBit) {
        // The top day of the range stands for negative ticks, so 2^62 - 1 reads as -1. One day is
        // enough, as a zone's offset is shorter than that.
        if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
        const std::int64_t offset = OffsetAt(ticks);
        std::int64_t local = ticks + offset;
        bool daylight = false;
        const auto candidates = LocalToUtcCandidates(local);
        if (candidates.size() == 2 && candidates.front() == ticks) daylight = true;
        // Keeps the ticks from going negative in zones behind UTC at the very start of year 1; the
        // time of day stays the same.
        if (local < 0) local += kTicksPerDay;
        return {local, DateKind::Local, daylight};
    }
    return {ticks, (bits & kUtcBit) ? DateKind::Utc : DateKind::Unspecified, false};
}

std::int64_t PackedDate::Encode(const DecodedDate& date) {
    if (date.kind == DateKind::Local) {
        std::int64_t utc = LocalToUtc(date.ticks, date.isAmbiguousDaylight);
        // Negative for a local time early in year 1 in a zone ahead of UTC: 00:30 at +1 h is half
        // an hour before tick 0.
        if (utc < 0) utc += kTicksCeiling;
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(utc) & kTicksMask) | kLocalBit);
    }
    const std::uint64_t kind = date.kind == DateKind::Utc ? kUtcBit : 0;
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(date.ticks) & kTicksMask) | kind);
}

std::int64_t PackedDate::UtcTicks(std::int64_t packed) {
    const auto bits = static_cast<std::uint64_t>(packed);
    std::int64_t ticks = static_cast<std::int64_t>(bits & kTicksMask);
    if ((bits & kLocalBit) && ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
    return ticks;
}

std::string PackedDate::Format(std::int64_t packed) {
    const std::int64_t ticks = Decode(packed).ticks;
    const std::int64_t days = FloorDiv(ticks, kTicksPerDay);
    const std::int64_t secondsOfDay = (ticks - days * kTicksPerDay) / kTicksPerSecond;
    // Civil date from a day count (days since 0000-03-01 based algorithm).
    const std::int64_t z = days - 719162 + 719468;  // 0001-01-01 -> days since 1970-01-01 -> shifted
    // 146097 days make one 400-year cycle of the calendar. Years are counted from March, so the
    // leap day is the last of its year. Day 0 gives z = 306, yoe = 0, doy = 306 and mp = 10, hence
    // day 1, month 1 and, with the step for January and February, year 1.
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return fmt::format("{0:04}-{1:02}-{2:02} {3:02}:{4:02}:{5:02}", year, month, day, secondsOfDay / 3600,
                       secondsOfDay / 60 % 60, secondsOfDay % 60);
}

}  // namespace Larkspur::DataPersistence
