#pragma once
#include "app/persistence/AppData.h"

namespace Larkspur::DataPersistence {

// A component that keeps state in a profile's record. The persistence manager hands it the
// selected profile's record when it is loaded and before it is saved. The record is passed by
// reference: a participant may keep the record's lists (they are shared objects) and change them
// in place, and what it writes into the record on a save is what reaches the file. Each
// participant tells for itself whether a record concerns it (its profileId, or "manage").
class IDataPersistence {
public:
    virtual ~IDataPersistence() = default;
    virtual void LoadData(AppData& data) = 0;
    virtual void SaveData(AppData& data) = 0;
};

}  // namespace Larkspur::DataPersistence
