/*
 * Orders charts by the place number in their records and hands out numbers to those without one.
 * Sorted builds a Key for each chart and sorts with Before; AssignMissing starts at the number
 * from Next and saves through the manager. The manage record is left out throughout by IsChart.
 */
#include "app/persistence/ChartOrder.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <tuple>

#include "app/persistence/DataPersistenceManager.h"
#include "engine/store/Log.h"

namespace Larkspur::DataPersistence::ChartOrder {

namespace {
// Both the listing's id and the id inside the record are tested; either one can rule the profile
// out.
bool IsChart(const std::string& id, const AppData& record) {
    return !id.empty() && id != "manage" && record.profileId != "manage";
}
}  // namespace

bool Before(const Key& a, const Key& b) {
    // A place of 0 or less counts as the largest number, which puts charts without a place last.
    constexpr std::int64_t kUnplaced = std::numeric_limits<std::int64_t>::max();
    const std::int64_t x = a.order > 0 ? a.order : kUnplaced;
    const std::int64_t y = b.order > 0 ? b.order : kUnplaced;
    if (x != y) return x < y;
    // The listed position differs for each chart, so ties are settled although std::sort does not
    // keep the order of equal items.
    if (x == kUnplaced) return a.listed < b.listed;
    // Ids as numbers: "2" before "10".
    return std::make_tuple(a.id.size(), std::string_view(a.id), a.listed) <
           std::make_tuple(b.id.size(), std::string_view(b.id), b.listed);
}

std::vector<std::string> Sorted(const ProfileDictionary& profiles) {
    std::vector<Key> charts;
    charts.reserve(profiles.size());
    for (const auto& [id, record] : profiles)
        if (IsChart(id, record)) charts.push_back({record.chartOrder, id, charts.size()});
    std::sort(charts.begin(), charts.end(), Before);
    std::vector<std::string> ids;
    ids.reserve(charts.size());
    for (auto& c : charts) ids.push_back(std::move(c.id));
    return ids;
}

// Gaps are not filled: places 1, 2 and 5 give 6. With no charts, or none placed, the result is 1.
std::int64_t Next(const ProfileDictionary& profiles) {
    std::int64_t last = 0;
    for (const auto& [id, record] : profiles)
        if (IsChart(id, record)) last = std::max(last, record.chartOrder);
    return last + 1;
}

int AssignMissing(DataPersistenceManager& manager) {
    // Ids are copied first, so the listing is not being walked while records are edited.
    std::vector<std::string> missing;
    const ProfileDictionary& profiles = manager.SceneProfiles();
    for (const auto& [id, record] : profiles)
        if (IsChart(id, record) && record.chartOrder <= 0) missing.push_back(id);
    if (missing.empty()) return 0;
    std::int64_t next = Next(profiles);
    int given = 0;
    Engine::Log::Info("Giving {0} charts their place in the list, as listed now", missing.size());
    for (const std::string& id : missing) {
        const std::int64_t place = next;
        const bool saved = manager.TryEditRecord(
            id,
            [place](AppData& data) {
                // The record being edited may have gained a place since it was listed; that place
                // is kept.
                if (data.chartOrder > 0) return false;
                data.chartOrder = place;
                return true;
            },
            false);
        // A number is used up only by a successful save: if the highest is 3 and the second of
        // three saves fails, the others get 4 and 5 and the result is 2.
        if (saved) ++next, ++given;
    }
    return given;
}

}  // namespace Larkspur::DataPersistence::ChartOrder
