#pragma once
#include <memory>
#include <string>

#include "app/notifications/DayOfWeek.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/locale/Translation.h"

namespace Engine {
class AudioClip;
class Dropdown;
class Slider;
class Text;
}  // namespace Engine

namespace Larkspur::Notifications {

class NotificationsManager;

// The reminder settings panel: the day, the hour and the minute of the daily reminder. Shows
// the stored time each time it opens; Confirm hands the choice to the manager, which stores it
// and schedules both reminders afresh.
class NotificationConfig : public Engine::Component {
public:
    // Set in the scene.
    Engine::Ref<NotificationsManager> notificationsManager;
    Engine::Ref<Engine::Dropdown> dayDropdown;
    Engine::Ref<Engine::Slider> hourSlider;
    Engine::Ref<Engine::Slider> minuteSlider;
    Engine::Ref<Engine::Text> timeTMPText;
    Engine::Ref<Engine::Text> hourTMPText;
    Engine::Ref<Engine::Text> minuteTMPText;
    std::shared_ptr<Engine::AudioClip> confirmClip;

    DayOfWeek dayOfWeek = DayOfWeek::Monday;
    int hour = 0;
    int minute = 0;
    std::string timeText = Engine::TrF("Time: {0:02}:{1:02}", 0, 0);

    void OnEnable() override;
    void OnDisable() override;

    void LoadCurrent();
    void GetDropDownOption();
    void UpdateHour();
    void UpdateMinute();
    void Confirm();
    // "Add to my calendar": the reminders at the time and day shown, as a calendar file handed to
    // the device (where it cannot schedule them itself).
    void AddToCalendar();

private:
    void UpdateTimeText();
    Engine::Subscription dayChanged_, hourChanged_, minuteChanged_;
    NotificationsManager* Manager() const;
};

}  // namespace Larkspur::Notifications
