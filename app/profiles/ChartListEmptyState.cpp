/*
 * Shows an object when the profile dictionary counts no chart and hides it otherwise, once at
 * start and again on each profile change event.
 */
#include "app/profiles/ChartListEmptyState.h"

#include "app/persistence/AppDataDictionaryHandler.h"
#include "engine/core/Object.h"

namespace Larkspur::Profiles {

int ChartListEmptyState::ChartCount() {
    auto* handler = DataPersistence::AppDataDictionaryHandler::Instance.get();
    const auto dictionary = handler ? handler->GetDictionary() : nullptr;
    // A missing handler or dictionary counts as no chart, so the object shows then too.
    if (!dictionary) return 0;
    int charts = 0;
    // Keys "manage", "" and "a1" give a count of 1.
    for (const auto& [id, record] : *dictionary)
        if (id != "manage" && !id.empty()) ++charts;
    return charts;
}

void ChartListEmptyState::OnStart() {
    if (auto* handler = DataPersistence::AppDataDictionaryHandler::Instance.get())
        dictionaryChanged_ = handler->profileChanged.SubscribeScoped([this](const std::string&) { Refresh(); });
    Refresh();
}

void ChartListEmptyState::Refresh() {
    if (auto* empty = emptyStateGO.get()) empty->SetActive(ChartCount() == 0);
}

}  // namespace Larkspur::Profiles
