#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>

#include "engine/device/NotificationScheduler.h"

namespace Engine {

struct LocalNotificationSchedulerConfig {
    // What the user answers when asked for the permission.
    bool grantOnRequest = true;
};

// The stand-in for the phone's scheduler: holds the channels, the notifications and the
// permission, and writes them to a JSON file (atomically) after every change, so they outlast
// the app as the phone's would. An empty path keeps everything in memory. A file that cannot be
// read is set aside with a warning and the scheduler starts empty.
class LocalNotificationScheduler : public NotificationScheduler {
public:
    static constexpr const char* kFileName = "notifications.json";
    // The longest repeat interval taken (a hundred years of seconds); longer ones are refused.
    static constexpr std::int64_t kMaxRepeatInterval = std::int64_t{100} * 366 * 86400;

    using Config = LocalNotificationSchedulerConfig;

    explicit LocalNotificationScheduler(std::filesystem::path file = {}, Config config = {});

    const std::filesystem::path& file() const { return file_; }

    void RegisterChannel(const NotificationChannel& channel) override;
    std::vector<NotificationChannel> Channels() const override;
    int Schedule(const Notification& notification, const std::string& channelId) override;
    void CancelAll() override;
    std::vector<ScheduledNotification> Scheduled() const override;
    NotificationPermission Permission() const override;
    void RequestPermission() override;
    void CheckDue(LocalDateTime now) override;

    // How many times the permission was asked for.
    int permissionRequests() const;
    // The first fire time or repeat of a notification not before `now`.
    static LocalDateTime NextFireTime(const Notification& notification, LocalDateTime now);

private:
    void Load();
    void SaveLocked() const;
    int NewIdLocked();

    std::filesystem::path file_;
    Config config_;
    mutable std::mutex mutex_;
    std::vector<NotificationChannel> channels_;
    std::vector<ScheduledNotification> scheduled_;
    NotificationPermission permission_ = NotificationPermission::NotRequested;
    int permissionRequests_ = 0;
    int nextId_ = 1;
};

}  // namespace Engine
