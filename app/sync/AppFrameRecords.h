#pragma once
#include "app/sync/SyncHandOver.h"

namespace Larkspur::Sync {

// The records of the running app, through the scene's persistence manager: read from its
// listing of the scene (which follows its own saves), written through its own save path so an
// open chart shows a merged record at once.
class AppFrameRecords : public FrameRecords {
public:
    std::optional<std::map<std::string, DataPersistence::AppData>> Snapshot() override;
    Outcome Replace(const std::string& profileId, const std::optional<DataPersistence::AppData>& expected,
                    const std::optional<DataPersistence::AppData>& record) override;
    DataPersistence::WeekHistory LoadWeeks(const std::string& profileId) override;
    bool UpdateWeeks(const std::string& profileId,
                     const std::function<void(DataPersistence::WeekHistory&)>& change) override;
};

}  // namespace Larkspur::Sync
