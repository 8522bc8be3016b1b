/*
 * Turns the dictionary of all profiles into a sorted list of charts for display. Small keys are
 * sorted instead of the charts, and each key remembers where its chart was put; without a handler
 * or dictionary the list is empty.
 */
#include "app/profiles/ListedChart.h"

#include <algorithm>

#include "app/icons/IconManager.h"
#include "app/persistence/AppDataDictionaryHandler.h"
#include "app/persistence/ChartOrder.h"

namespace Larkspur::Profiles {

std::vector<ListedChart> ListedCharts(const Icons::IconManager* icons) {
    std::vector<ListedChart> charts;
    auto* handler = DataPersistence::AppDataDictionaryHandler::Instance.get();
    const auto dictionary = handler ? handler->GetDictionary() : nullptr;
    if (!dictionary) return charts;
    charts.reserve(dictionary->Count());
    std::vector<DataPersistence::ChartOrder::Key> keys;
    keys.reserve(dictionary->Count());
    for (const auto& [key, record] : *dictionary) {
        if (record.profileId == "manage" || record.profileId.empty()) continue;
        ListedChart chart{record.profileId, record.profileName, record.profileColourId, record.profileIconId, nullptr};
        // An icon id below 1 is not looked up, so such a chart keeps a null picture.
        if (icons && record.profileIconId >= 1) icons->TryGetIconSprite(record.profileIconId, chart.iconSprite);
        // The size before the push is the index this chart is about to get.
        keys.push_back({record.chartOrder, record.profileId, charts.size()});
        charts.push_back(std::move(chart));
    }
    // In the order the charts were made, not the order the directories happen to be listed in.
    std::sort(keys.begin(), keys.end(), DataPersistence::ChartOrder::Before);
    std::vector<ListedChart> sorted;
    sorted.reserve(charts.size());
    // Each index occurs in one key, so no chart is moved from twice.
    for (const auto& k : keys) sorted.push_back(std::move(charts[k.listed]));
    return sorted;
}

}  // namespace Larkspur::Profiles
