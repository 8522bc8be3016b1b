#include "app/tasks/TaskList.h"

namespace Larkspur::Tasks {

void TaskList::LoadData(DataPersistence::AppData& data) {
    // A record without a catalogue gets an empty one, so every component shares one list with it.
    if (!data.createdTasksList) data.createdTasksList = std::make_shared<std::vector<Task>>();
    tasksList = data.createdTasksList;
}

void TaskList::SaveData(DataPersistence::AppData&) {}

}  // namespace Larkspur::Tasks
