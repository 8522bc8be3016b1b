#pragma once
#include <cstdint>
#include <string>
#include <tuple>

#include "engine/store/RecordSerializer.h"

namespace Larkspur::Tasks {

// One task: an entry of the task catalogue (day flags false) or a chart's row carrying that
// chart's stars for Monday to Sunday. Plain data; the member order is the order in the file.
struct Task {
    std::string taskId;
    std::string taskName;
    std::string taskColourId;
    std::int32_t taskIconId = 0;
    bool mondayStar = false;
    bool tuesdayStar = false;
    bool wednesdayStar = false;
    bool thursdayStar = false;
    bool fridayStar = false;
    bool saturdayStar = false;
    bool sundayStar = false;
    bool isDefaultTask = false;
    bool isPremiumTask = false;

    static constexpr auto Fields() {
        using Engine::Field;
        return std::tuple{
            Field("taskId", &Task::taskId),
            Field("taskName", &Task::taskName),
            Field("taskColourId", &Task::taskColourId),
            Field("taskIconId", &Task::taskIconId),
            Field("mondayStar", &Task::mondayStar),
            Field("tuesdayStar", &Task::tuesdayStar),
            Field("wednesdayStar", &Task::wednesdayStar),
            Field("thursdayStar", &Task::thursdayStar),
            Field("fridayStar", &Task::fridayStar),
            Field("saturdayStar", &Task::saturdayStar),
            Field("sundayStar", &Task::sundayStar),
            Field("isDefaultTask", &Task::isDefaultTask),
            Field("isPremiumTask", &Task::isPremiumTask),
        };
    }

    bool operator==(const Task&) const = default;
};

}  // namespace Larkspur::Tasks
