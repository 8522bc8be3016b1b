#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/tasks/Task.h"
#include "engine/store/RecordSerializer.h"

namespace Larkspur::DataPersistence {

// The record of one profile and the content of its save file. The manage profile uses the PIN
// and the catalogue; a chart uses the chart fields. Plain data; the member order is the order
// in the file. The lists are shared: components keep the very list of the loaded record and
// change it in place; an empty pointer means "no list".
struct AppData {
    std::int64_t lastUpdated = 0;  // packed date form, see PackedDate
    std::string appVersion;
    std::string loginPin;
    std::string profileId;
    std::string profileName;
    std::int32_t profileIconId = 0;
    std::string profileColourId;
    std::string goalReward;
    std::int32_t goalAmount = 0;
    std::shared_ptr<std::vector<Tasks::Task>> addedTasksList;
    std::shared_ptr<std::vector<Tasks::Task>> createdTasksList;
    bool areDefaultTasksAdded = false;
    // Where a chart stands among the charts: they are listed by it, in the order they were made
    // (1 for the first). 0 in a record an older version wrote, until its first start here.
    std::int64_t chartOrder = 0;

    static constexpr auto Fields() {
        using Engine::Field;
        return std::tuple{
            Field("lastUpdated", &AppData::lastUpdated),
            Field("appVersion", &AppData::appVersion),
            Field("loginPin", &AppData::loginPin),
            Field("profileId", &AppData::profileId),
            Field("profileName", &AppData::profileName),
            Field("profileIconId", &AppData::profileIconId),
            Field("profileColourId", &AppData::profileColourId),
            Field("goalReward", &AppData::goalReward),
            Field("goalAmount", &AppData::goalAmount),
            Field("addedTasksList", &AppData::addedTasksList),
            Field("createdTasksList", &AppData::createdTasksList),
            Field("areDefaultTasksAdded", &AppData::areDefaultTasksAdded),
            Field("chartOrder", &AppData::chartOrder),
        };
    }
};

// A record with lists of its own: what the copy's holder changes in place leaves the original's
// lists alone.
inline AppData CopyOf(const AppData& record) {
    AppData copy = record;
    if (record.addedTasksList) copy.addedTasksList = std::make_shared<std::vector<Tasks::Task>>(*record.addedTasksList);
    if (record.createdTasksList)
        copy.createdTasksList = std::make_shared<std::vector<Tasks::Task>>(*record.createdTasksList);
    return copy;
}

}  // namespace Larkspur::DataPersistence
