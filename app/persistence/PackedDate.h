#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace Larkspur::DataPersistence {

enum class DateKind { Unspecified = 0, Utc = 1, Local = 2 };

// A date and time as ticks of 100 ns since 0001-01-01 00:00:00 with its kind. For the local
// kind the ticks are local time; `isAmbiguousDaylight` tells which of the two moments of a
// repeated hour (clocks going back) it is, so decoding and encoding again is exact.
struct DecodedDate {
    std::int64_t ticks = 0;
    DateKind kind = DateKind::Unspecified;
    bool isAmbiguousDaylight = false;

    bool operator==(const DecodedDate&) const = default;
};

// The packed date form of `lastUpdated`: bits 0-61 the ticks, bits 62-63 the kind (1 UTC,
// 2 local). A local value holds the moment in UTC ticks, so it reads the same after the time
// zone changes; it is converted with the time zone's offset at that very moment.
class PackedDate {
public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerDay = 864'000'000'000;
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
    static constexpr std::int64_t kTicksCeiling = std::int64_t{1} << 62;
    static constexpr std::int64_t kTicksMask = kTicksCeiling - 1;

    // The local-kind stamp of a moment, as a save stamps the current time.
    static std::int64_t FromInstant(std::chrono::system_clock::time_point instant);
    static std::int64_t Now();

    static DecodedDate Decode(std::int64_t packed);
    static std::int64_t Encode(const DecodedDate& date);

    // The moment in UTC ticks (unspecified values count as they stand). Saves are ordered by
    // this, so a save made in the repeated hour after the clocks went back still counts as later.
    static std::int64_t UtcTicks(std::int64_t packed);

    // The decoded value as "YYYY-MM-DD HH:MM:SS" (local time for the local kind).
    static std::string Format(std::int64_t packed);

    // The time zone's UTC offset, in ticks, at a moment given in UTC ticks.
    static std::int64_t OffsetAt(std::int64_t utcTicks);
};

}  // namespace Larkspur::DataPersistence
