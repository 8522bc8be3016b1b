#pragma once
#include "app/persistence/FileDataHandler.h"
#include "app/sync/LocalRecords.h"

namespace Larkspur::Sync {

// A home's records straight through the file store, as the data tool syncs them (the tool holds
// the home alone, so nothing else writes meanwhile).
class FileLocalRecords : public LocalRecords {
public:
    explicit FileLocalRecords(DataPersistence::FileDataHandler& handler) : handler_(handler) {}

    std::vector<std::string> ListIds() override;
    std::optional<DataPersistence::AppData> Read(const std::string& profileId) override;
    bool Replace(const std::string& profileId, const std::optional<DataPersistence::AppData>& expected,
                 const std::optional<DataPersistence::AppData>& record) override;
    std::optional<Engine::AtomicFile::Identity> SettledFile(const std::string& profileId) override;
    std::filesystem::path ProfileDirectory(const std::string& profileId) override {
        return handler_.ProfileDirectory(profileId);
    }

private:
    DataPersistence::FileDataHandler& handler_;
};

}  // namespace Larkspur::Sync
