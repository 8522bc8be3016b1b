/*
 * Opens the app's details page in Android's settings when the button is clicked, by calling
 * Android's Java classes through the bridge. On other devices, or when a call throws, the parent
 * gets a text through WarningManager, or the log takes it if there is no such instance. OnEnable
 * and OnDisable start and end the click subscription, so clicks count only while the component is
 * enabled.
 */
#include "app/notifications/NotificationButton.h"

#include <stdexcept>

#include "app/info/WarningManager.h"
#include "app/notifications/DesktopReminders.h"
#include "engine/core/Object.h"
#include "engine/device/Device.h"
#include "engine/device/JavaBridge.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/ui/Button.h"

namespace Larkspur::Notifications {

using Engine::Log;

void NotificationButton::OnEnable() {
    button_ = object().GetComponent<Engine::Button>();
    // The handler captures this, so the subscription must not outlive the component; click_ owns
    // it and ends it on Reset.
    if (button_) click_ = button_->onClick.SubscribeScoped([this] { OpenNotificationSettings(); });
}

void NotificationButton::OnDisable() { click_.Reset(); }

void NotificationButton::OpenNotificationSettings() {
    Log::Info("Opening notification settings...");
    auto java = Engine::Device::Java();
    if (!java || !Engine::Device::IsAndroid()) {
        // Nothing of a phone's settings to open here: the parent is told where reminders come from.
        Log::Info("Cannot open notification settings: this device has none");
        // The advice depends on whether DesktopReminders can show reminders here: if so, the
        // calendar is needed only while the app is closed.
        const std::string text =
            DesktopReminders::Available()
                ? Engine::Tr(
                      "This device has no notification settings for Larkspur. While Larkspur is open, this "
                      "computer shows its reminders; while it is closed, your calendar does: open Reminders "
                      "and choose \"Add to my calendar\".")
                : Engine::Tr(
                      "This device has no notification settings for Larkspur. Its reminders come from your "
                      "calendar: open Reminders and choose \"Add to my calendar\".");
        if (Info::WarningManager::Instance) Info::WarningManager::Instance->DisplayWarning(text);
        else Log::Warning(text);
        return;
    }
    // A std::exception from any step skips the rest, so the success line is logged only after
    // startActivity has returned.
    try {
        Engine::JavaObject player = java->FindClass(Engine::JavaBridge::kPlayerClass);
        // The activity supplies the package name and later starts the settings page, so it is
        // fetched first.
        Engine::JavaObject activity = player.GetStaticObject("currentActivity");
        const std::string package = activity.CallString("getPackageName");
        Engine::JavaObject uriClass = java->FindClass("android.net.Uri");
        // Builds a URI of the form package:<name>, which tells the settings page which app to
        // show. The empty JavaRef stands for the fragment, which this URI does not have.
        Engine::JavaObject uri = uriClass.CallStaticObject("fromParts",
                                                           {std::string("package"), package, Engine::JavaRef{}});
        Engine::JavaObject intent = java->NewObject(
            "android.content.Intent", {std::string("android.settings.APPLICATION_DETAILS_SETTINGS"), uri.Ref()});
        intent.CallObject("addCategory", {std::string("android.intent.category.DEFAULT")});
        // Asks Android to open the settings in a task of their own instead of on top of the app's
        // activity.
        intent.CallObject("setFlags", {static_cast<std::int32_t>(kFlagActivityNewTask)});
        activity.CallVoid("startActivity", {intent.Ref()});
        Log::Info("Opened Android Notification Settings");
    } catch (const std::exception& ex) {
        const std::string text = Engine::TrF(
            "Cannot open notification settings. An error has occurred: {0}\nGo to app settings within your device "
            "settings app to configure notifications.",
            ex.what());
        if (Info::WarningManager::Instance) Info::WarningManager::Instance->DisplayWarning(text);
        else Log::Warning(text);
    }
}

}  // namespace Larkspur::Notifications
