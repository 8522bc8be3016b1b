#include "app/scenes/App.h"

#include "app/info/LanguageChooser.h"
#include "app/info/UndoBar.h"
#include "app/login/ParentLock.h"
#include "app/notifications/DesktopReminders.h"
#include "app/scenes/FallbackScene.h"
#include "app/scenes/MainScene.h"
#include "app/scenes/SettingsScene.h"
#include "app/scenes/StartScene.h"
#include "app/scenes/TaskScene.h"
#include "app/scenes/Theme.h"
#include "app/sync/SyncService.h"
#include "engine/core/Runtime.h"
#include "engine/device/NotificationDueSystem.h"
#include "engine/media/AudioSystem.h"
#include "engine/store/Paths.h"
#include "engine/store/Settings.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UserPreferences.h"

namespace Larkspur::Scenes {

void App::ApplyStoredPreferences() {
    Engine::UserPreferences::SetChosen({Engine::Settings::GetInt(kReducedMotionKey) != 0,
                                        Engine::Settings::GetInt(kHighContrastKey) != 0,
                                        static_cast<float>(Engine::Settings::GetInt(kTextSizeKey, 100)) / 100});
}

namespace {

// A change of the person's preferences reaches the screens on show at once: the palette for
// more contrast is swapped under them (less motion and the text size are read as they are used).
class PreferencesFollower : public Engine::System {
public:
    explicit PreferencesFollower(Engine::Runtime& runtime)
        : changed_(Engine::UserPreferences::changed.SubscribeScoped(
              [&runtime] { Theme::Recolour(runtime, Engine::UserPreferences::HighContrast()); })) {}

private:
    Engine::Subscription changed_;
};

}  // namespace

void App::Configure(Engine::Runtime& runtime) {
    // The parent's lock sees input still queued (a touch keeps it unlocked); then the input, so
    // a tap queued before a frame reaches the components in that frame.
    runtime.AddSystem<Login::ParentLock>(runtime);
    runtime.AddSystem<Engine::EventSystem>(runtime);
    // What was just done to a child's work, offered to be taken back (the undo bar).
    runtime.AddSystem<Info::Undo>(runtime);
    Engine::TweenSystem::Of(runtime);
    Engine::AudioSystem::Of(runtime);
    // Reminders that fall due while the app runs come up through NotificationScheduler::OnNotificationDue.
    runtime.AddSystem<Engine::NotificationDueSystem>();
    // ... and, where the device has no scheduler but shows notifications while the app runs (the
    // desktop), at their moments by the device's clock.
    if (Notifications::DesktopReminders::show) runtime.AddSystem<Notifications::DesktopReminders>();
    // Sharing the charts, where the program has a transport for it.
    if (Sync::SyncService::Available()) runtime.AddSystem<Sync::SyncService>(runtime, Engine::Paths::Home());
    runtime.AddSystem<PreferencesFollower>(runtime);

    Engine::Canvas::screenColor = Theme::background;

    auto& scenes = runtime.sceneManager();
    // Every scene is built in the language stored in the settings store at its load, in the
    // palette the person's contrast preference asks for.
    auto inLanguage = [](void (*build)(Engine::Scene&)) {
        return [build](Engine::Scene& scene) {
            Info::LanguageChooser::ApplyStored();
            ApplyStoredPreferences();
            Theme::UseHighContrast(Engine::UserPreferences::HighContrast());
            Engine::Canvas::screenColor = Theme::background;
            build(scene);
        };
    };
    scenes.AddScene("Start", inLanguage(StartScene::Build));
    scenes.AddScene("Fallback", inLanguage(FallbackScene::Build));
    scenes.AddScene("Main", inLanguage(MainScene::Build));
    scenes.AddScene("Tasks", inLanguage(TaskScene::Build));
    scenes.AddScene("Settings", inLanguage(SettingsScene::Build));
    scenes.fallbackIndex = kFallbackScene;
}

}  // namespace Larkspur::Scenes
