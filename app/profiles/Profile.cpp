/*
 * Makes a chart-list button open its chart: a click runs LoadProfile, which gives sound and
 * vibration and raises OnLoadChartEvent with the chart's id. That happens only while hasData_ is
 * true, which OnStart and ShowChart look up in the dictionary. LoadData and SaveData carry the
 * chart's id, name, colour and icon between the button and its record.
 */
#include "app/profiles/Profile.h"

#include "app/audio/SoundManager.h"
#include "app/persistence/AppDataDictionaryHandler.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/vibration/VibrationHandler.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"

namespace Larkspur::Profiles {

using DataPersistence::AppDataDictionaryHandler;
using DataPersistence::DataPersistenceManager;
using Engine::Log;

Engine::Event<std::string> Profile::OnLoadChartEvent;

void Profile::OnEnable() { Register(); }

void Profile::OnDisable() { click_.Reset(); }

// Called from both OnEnable and OnStart, so a held subscription ends it early; a second one would
// open the chart twice for one tap.
void Profile::Register() {
    // The template may leave the button unset; the own button serves from the first activation
    // on, so a button is never left dead until it is next re-activated.
    if (!profileButton) profileButton = GetComponent<Engine::Button>();
    auto* b = profileButton.get();
    if (!b || click_) return;
    click_ = b->onClick.SubscribeScoped([this] { LoadProfile(); });
}

void Profile::OnStart() {
    auto* dictionary = AppDataDictionaryHandler::Instance.get();
    hasData_ = dictionary && dictionary->ContainsKey(profileId);
    AssignVariables();
    if (!profileButton) profileButton = GetComponent<Engine::Button>();
    // A button disabled before its start is left alone here, and OnEnable subscribes it later.
    if (isActiveAndEnabled()) Register();
}

void Profile::ShowChart(const std::string& id, const std::string& name, const std::string& colourId, int iconId,
                        std::shared_ptr<Engine::Sprite> sprite) {
    // When the base class answers false, the earlier lookup stands and the dictionary is not asked
    // again.
    if (!ProfileId::ShowChart(id, name, colourId, iconId, std::move(sprite))) return;
    auto* dictionary = AppDataDictionaryHandler::Instance.get();
    hasData_ = dictionary && dictionary->ContainsKey(profileId);
}

void Profile::LoadProfile() {
    if (!hasData_) {
        Log::Error("No profile found under this profile id:" + Engine::Printable(profileId));
        return;
    }
    // Sound and vibration are extras: without a clip, a manager or permission to vibrate, the
    // chart still opens.
    if (loadProfileAudioClip)
        if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayAudioClip(loadProfileAudioClip);
    if (auto* vibration = Vibration::VibrationHandler::Instance.get(); vibration && vibration->canVibrate)
        vibration->VibrateStandard();
    OnLoadChartEvent.Raise(profileId);
    Log::Info("Loading profile: " + Engine::Printable(profileId));
}

void Profile::LoadData(DataPersistence::AppData& data) {
    Log::Info("Profile ID matches ID on DataPersistentManager. Loading data");
    profileId = data.profileId;
    profileName = data.profileName;
    profileColourId = data.profileColourId;
    profileIconId = data.profileIconId;
    // The button shows what it now holds (a record that came from another device renames it).
    AssignVariables();
}

// Writes just these four fields, so the tasks and the chart's place in the order stay as the
// record has them.
void Profile::SaveData(DataPersistence::AppData& data) {
    Log::Info("Profile ID matches ID on DataPersistentManager. Saving data");
    data.profileId = profileId;
    data.profileName = profileName;
    data.profileColourId = profileColourId;
    data.profileIconId = profileIconId;
}

// Counts the day stars of each task in the record: one task with 3 and another with 4 give 7.
// Without a record or a task list the count is 0, and a button without a name leaves the node as
// it was.
void Profile::DescribeAccessible(Engine::AccessibleNode& node) const {
    if (profileName.empty()) return;
    long stars = 0;
    if (auto* manager = DataPersistence::DataPersistenceManager::Instance.get()) {
        const DataPersistence::AppData* data = manager->SceneProfiles().Find(profileId);
        if (data && data->addedTasksList)
            for (const Tasks::Task& t : *data->addedTasksList)
                for (bool given : {t.mondayStar, t.tuesdayStar, t.wednesdayStar, t.thursdayStar, t.fridayStar,
                                   t.saturdayStar, t.sundayStar})
                    stars += given ? 1 : 0;
    }
    // The count is passed twice, first to choose between singular and plural, then to fill the
    // text after the name.
    node.name = Engine::TrNF("{0}'s chart, {1} star this week", "{0}'s chart, {1} stars this week",
                             static_cast<unsigned long>(stars), profileName, stars);
}

}  // namespace Larkspur::Profiles
