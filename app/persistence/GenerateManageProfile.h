#pragma once
#include <string>

#include "app/persistence/IDataPersistence.h"
#include "engine/core/Component.h"

namespace Larkspur::DataPersistence {

// Makes sure the manage profile (the parent's: the PIN and the task catalogue) exists: on the
// first start it creates and saves its record. On every load of that record it logs whether the
// app has been updated since the record was last saved.
class GenerateManageProfile : public Engine::Component, public IDataPersistence {
public:
    // Whether a manage record was found on disk at the first-frame step.
    bool HasData = false;

    const std::string& GetProfileId() const { return ProfileId; }

    void OnStart() override;
    void LoadData(AppData& data) override;
    void SaveData(AppData& data) override;
    RecordScope Concerns() const override { return RecordScope::ManageRecord(); }

    // Orders two version texts as text in the user's culture (so "1.10" comes before "1.9"):
    // negative, zero or positive.
    static int CompareVersionText(const std::string& a, const std::string& b);

private:
    const std::string ProfileId = "manage";
};

}  // namespace Larkspur::DataPersistence
