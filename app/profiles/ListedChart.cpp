/*
 * Copies the profile dictionary into plain records, in its order, for the lists to keep, compare
 * and bind to their buttons; a missing handler or dictionary gives an empty list.
 */
#include "app/profiles/ListedChart.h"

#include "app/persistence/AppDataDictionaryHandler.h"
#include "app/presentation/IconManager.h"

namespace Larkspur::Profiles {

std::vector<ListedChart> ListedCharts(const Icons::IconManager* icons) {
    std::vector<ListedChart> charts;
    auto* handler = DataPersistence::AppDataDictionaryHandler::Instance.get();
    const auto dictionary = handler ? handler->GetDictionary() : nullptr;
    if (!dictionary) return charts;
    charts.reserve(dictionary->Count());
    for (const auto& [key, record] : *dictionary) {
        // The filter reads the record's own id, not its key.
        if (record.profileId == "manage" || record.profileId.empty()) continue;
        ListedChart chart{record.profileId, record.profileName, record.profileColourId, record.profileIconId, nullptr};
        // Icon ids below 1 are not looked up, and their picture stays null.
        if (icons && record.profileIconId >= 1) icons->TryGetIconSprite(record.profileIconId, chart.iconSprite);
        charts.push_back(std::move(chart));
    }
    return charts;
}

}  // namespace Larkspur::Profiles
