#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/device/LocalDateTime.h"

namespace Engine {

// A channel notifications are posted on, as Android knows them. Properties left alone keep
// their zero value.
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 0;  // 4 is high
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    int lockScreenVisibility = 0;
};

// What a notification says and when it fires.
struct Notification {
    std::string title;
    std::string text;
    // Travels with the notification to the app that is opened by it.
    std::string intentData;
    LocalDateTime fireTime;
    // Seconds between repeats; 0 for a notification that fires once.
    std::int64_t repeatInterval = 0;
    // Whether a tap on it removes it from the tray.
    bool shouldAutoCancel = false;
};

// A notification the scheduler holds.
struct ScheduledNotification {
    int id = 0;
    std::string channelId;
    Notification notification;
    // When it fires next: the first fire time, or the first repeat after the moment it was
    // scheduled when the first fire time had already passed.
    LocalDateTime nextFireTime;
};

enum class NotificationPermission { NotRequested, Granted, Denied };

// The device's scheduler of local notifications: channels, notifications with a first fire time
// and a repeat interval that fire even while the app is closed, cancelling all of the app's,
// and the permission to post them. Current() is the running device's scheduler: on the Android
// device the local stand-in keeps its state under Paths::DeviceDir(); a plain desktop has none.
class NotificationScheduler {
public:
    virtual ~NotificationScheduler() = default;

    // Registering a channel again with the same id replaces its properties.
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    virtual std::vector<NotificationChannel> Channels() const = 0;
    // Returns the new notification's id. Throws std::invalid_argument for a channel that is not
    // registered or a negative interval.
    virtual int Schedule(const Notification& notification, const std::string& channelId) = 0;
    virtual void CancelAll() = 0;
    // In the order they were scheduled.
    virtual std::vector<ScheduledNotification> Scheduled() const = 0;

    virtual NotificationPermission Permission() const = 0;
    // Asks the user; does not wait for the answer.
    virtual void RequestPermission() = 0;

    // Raises OnNotificationDue once for every notification whose next fire time has come by
    // `now` (once, however many repeats were missed), moves a repeating one on to its first
    // repeat after `now` and drops one that fires once.
    virtual void CheckDue(LocalDateTime now) = 0;

    // A notification falling due while the app runs; raised on the thread that checks (the
    // main thread, by NotificationDueSystem). The front end shows it.
    static Event<const ScheduledNotification&> OnNotificationDue;

    // The running device's scheduler, or nothing on a device without one.
    static std::shared_ptr<NotificationScheduler> Current();
    // Whether Current() has a scheduler, without making one (asked at every frame).
    static bool Available();
    // Puts a scheduler of the caller's choice in place (tests); an empty pointer goes back to
    // the device's own.
    static void Use(std::shared_ptr<NotificationScheduler> scheduler);
};

}  // namespace Engine
