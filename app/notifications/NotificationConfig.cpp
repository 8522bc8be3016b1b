/*
 * Turns a dropdown and two sliders into a day, an hour and a minute, shows the time as text and
 * copies each value into the notifications manager as soon as it changes. Each activation reloads
 * the stored values through LoadCurrent, so choices left unconfirmed are replaced both here and in
 * the manager. The settings are written only when Confirm calls the manager. AddToCalendar takes a
 * separate path: it builds a calendar text from the values shown and saves no settings.
 */
#include "app/notifications/NotificationConfig.h"

#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "app/audio/SoundManager.h"
#include "app/info/InfoManager.h"
#include "app/info/WarningManager.h"
#include "app/notifications/NotificationsManager.h"
#include "app/notifications/ReminderCalendar.h"
#include "app/widgets/PanelOpenCloseAnim.h"
#include "engine/core/Object.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Larkspur::Notifications {

using Engine::Log;

// The reference set in the scene wins over the single instance. Either way the result can be null,
// so callers test it before use.
NotificationsManager* NotificationConfig::Manager() const {
    if (notificationsManager) return notificationsManager.get();
    return NotificationsManager::Instance.get();
}

void NotificationConfig::OnEnable() {
    // The controls drive the panel; wired on each activation, removed on each deactivation.
    if (dayDropdown) dayChanged_ = dayDropdown->onValueChanged.SubscribeScoped([this](int) { GetDropDownOption(); });
    // The slider's argument is ignored: the handler reads the slider itself, which lets
    // LoadCurrent call the same method without an event.
    if (hourSlider) hourChanged_ = hourSlider->onValueChanged.SubscribeScoped([this](float) { UpdateHour(); });
    if (minuteSlider) minuteChanged_ = minuteSlider->onValueChanged.SubscribeScoped([this](float) { UpdateMinute(); });
    LoadCurrent();
}

void NotificationConfig::OnDisable() {
    dayChanged_.Reset();
    hourChanged_.Reset();
    minuteChanged_.Reset();
}

// Both numbers are read before any text is built, so the first UpdateHour already shows the stored
// minute beside the stored hour.
void NotificationConfig::LoadCurrent() {
    hour = Engine::Settings::GetInt("notification_hour", 9);
    minute = Engine::Settings::GetInt("notification_minutes", 0);
    // The slider must be set before UpdateHour, which reads the hour back from it; the other way
    // round, the old slider position would replace the stored hour.
    if (hourSlider) hourSlider->SetValueWithoutNotify(static_cast<float>(hour));
    UpdateHour();
    if (minuteSlider) minuteSlider->SetValueWithoutNotify(static_cast<float>(minute));
    UpdateMinute();
    // The dropdown lists Monday first, as the stored day counts.
    dayOfWeek = NotificationsManager::StoredDayOfWeek();
    // StoredDay gives the row as well as the stored number: Sunday is row 6, Monday row 0.
    if (dayDropdown) dayDropdown->SetValueWithoutNotify(NotificationsManager::StoredDay(dayOfWeek));
    if (auto* m = Manager()) m->dayOfWeek = dayOfWeek;
    Log::Info("Obtained & Loaded current notification config");
}

// The rows start with Monday while DayOfWeek counts from Sunday, so the row is looked up in a
// table instead of being cast. A missing dropdown or a row outside 0 to 6 gives Monday.
void NotificationConfig::GetDropDownOption() {
    static constexpr DayOfWeek kDays[] = {DayOfWeek::Monday,   DayOfWeek::Tuesday, DayOfWeek::Wednesday,
                                          DayOfWeek::Thursday, DayOfWeek::Friday,  DayOfWeek::Saturday,
                                          DayOfWeek::Sunday};
    const int option = dayDropdown ? dayDropdown->value() : 0;
    dayOfWeek = option >= 0 && option < 7 ? kDays[option] : DayOfWeek::Monday;
    if (auto* m = Manager()) m->dayOfWeek = dayOfWeek;
}

void NotificationConfig::UpdateHour() {
    // In the default rounding mode halves go to the even number: 8.5 gives 8 and 9.5 gives 10.
    // Without a slider the hour keeps its value.
    if (hourSlider) hour = static_cast<int>(std::nearbyint(hourSlider->value()));
    if (hourTMPText) hourTMPText->text = std::to_string(hour);
    UpdateTimeText();
    if (auto* m = Manager()) m->hour = hour;
}

void NotificationConfig::UpdateMinute() {
    if (minuteSlider) minute = static_cast<int>(std::nearbyint(minuteSlider->value()));
    if (minuteTMPText) minuteTMPText->text = std::to_string(minute);
    UpdateTimeText();
    if (auto* m = Manager()) m->minutes = minute;
}

void NotificationConfig::UpdateTimeText() {
    // Both parts are padded to two digits, so hour 9 and minute 5 read "09:05", while the separate
    // hour and minute texts show plain 9 and 5.
    timeText = Engine::TrF("Time: {0:02}:{1:02}", hour, minute);
    if (timeTMPText) timeTMPText->text = timeText;
}

void NotificationConfig::Confirm() {
    // No values are passed because each change has already copied them into the manager. Without a
    // manager nothing is stored, yet the panel still closes.
    if (auto* m = Manager()) m->SetNotificationConfig();
    if (confirmClip && Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayAudioClip(confirmClip);
    if (auto* anim = object().GetComponent<PanelOpenCloseAnim>()) anim->PanelFadeOut();
    else object().SetActive(false);
    Log::Info("Updating notification config");
}

void NotificationConfig::AddToCalendar() {
    const std::string text = ReminderCalendar::Make(hour, minute, dayOfWeek, Engine::LocalDateTime::Now());
    Log::Info(fmt::format("Reminders for the calendar at {0:02}:{1:02}, weekly on day {2}", hour, minute,
                          static_cast<int>(dayOfWeek)));
    // Calling an empty std::function would throw, so an unset handOver is turned into a failure
    // that takes the same warning path as a failed hand-over.
    const Engine::Result<std::string> where = ReminderCalendar::handOver
                                                  ? ReminderCalendar::handOver(ReminderCalendar::kFileName, text)
                                                  : Engine::Result<std::string>::Failure("no calendar on this device");
    if (!where) {
        Log::Warning("Cannot add the reminders to the calendar: " + where.reason());
        if (Info::WarningManager::Instance)
            Info::WarningManager::Instance->DisplayWarning(
                Engine::Tr("The reminders could not be handed to a calendar."));
        return;
    }
    if (Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayNormalClip();
    // An empty result means there is no path to name, so the click sound is then the only sign of
    // success.
    if (!where->empty() && Info::InfoManager::Instance)
        Info::InfoManager::Instance->DisplayInfo(
            Engine::TrF("The reminders were saved as {0} and handed to your calendar.", *where),
            Engine::Tr("Add to my calendar"));
}

}  // namespace Larkspur::Notifications
