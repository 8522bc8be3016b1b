#include "engine/device/LocalNotificationScheduler.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/store/AtomicFile.h"
#include "engine/store/Log.h"

namespace Engine {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;

const char* PermissionName(NotificationPermission p) {
    switch (p) {
        case NotificationPermission::Granted: return "granted";
        case NotificationPermission::Denied: return "denied";
        case NotificationPermission::NotRequested: break;
    }
    return "notRequested";
}

NotificationPermission PermissionFrom(const std::string& name) {
    if (name == "granted") return NotificationPermission::Granted;
    if (name == "denied") return NotificationPermission::Denied;
    return NotificationPermission::NotRequested;
}

LocalDateTime TimeFrom(const ordered_json& j) {
    auto t = LocalDateTime::Parse(j.get<std::string>());
    if (!t) throw std::runtime_error("not a date and time: " + j.get<std::string>());
    return *t;
}

}  // namespace

LocalNotificationScheduler::LocalNotificationScheduler(fs::path file, Config config)
    : file_(std::move(file)), config_(config) {
    Load();
}

LocalDateTime LocalNotificationScheduler::NextFireTime(const Notification& n, LocalDateTime now) {
    if (n.fireTime >= now || n.repeatInterval <= 0) return n.fireTime;
    const std::int64_t behind = now.seconds() - n.fireTime.seconds();
    const std::int64_t repeats = (behind + n.repeatInterval - 1) / n.repeatInterval;
    return n.fireTime.AddSeconds(repeats * n.repeatInterval);
}

void LocalNotificationScheduler::RegisterChannel(const NotificationChannel& channel) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channel.id; });
    if (it != channels_.end()) *it = channel;
    else channels_.push_back(channel);
    SaveLocked();
}

std::vector<NotificationChannel> LocalNotificationScheduler::Channels() const {
    std::lock_guard lock(mutex_);
    return channels_;
}

int LocalNotificationScheduler::Schedule(const Notification& notification, const std::string& channelId) {
    const LocalDateTime now = LocalDateTime::Now();
    std::lock_guard lock(mutex_);
    if (std::none_of(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channelId; }))
        throw std::invalid_argument("no notification channel \"" + channelId + "\" is registered");
    if (notification.repeatInterval < 0) throw std::invalid_argument("a repeat interval cannot be negative");
    ScheduledNotification s;
    s.id = nextId_++;
    s.channelId = channelId;
    s.notification = notification;
    s.nextFireTime = NextFireTime(notification, now);
    scheduled_.push_back(s);
    SaveLocked();
    return s.id;
}

void LocalNotificationScheduler::CancelAll() {
    std::lock_guard lock(mutex_);
    if (scheduled_.empty()) return;
    scheduled_.clear();
    SaveLocked();
}

std::vector<ScheduledNotification> LocalNotificationScheduler::Scheduled() const {
    std::lock_guard lock(mutex_);
    return scheduled_;
}

NotificationPermission LocalNotificationScheduler::Permission() const {
    std::lock_guard lock(mutex_);
    return permission_;
}

int LocalNotificationScheduler::permissionRequests() const {
    std::lock_guard lock(mutex_);
    return permissionRequests_;
}

void LocalNotificationScheduler::RequestPermission() {
    std::lock_guard lock(mutex_);
    ++permissionRequests_;
    permission_ = config_.grantOnRequest ? NotificationPermission::Granted : NotificationPermission::Denied;
    SaveLocked();
}

void LocalNotificationScheduler::CheckDue(LocalDateTime now) {
    std::vector<ScheduledNotification> due;
    {
        std::lock_guard lock(mutex_);
        for (auto it = scheduled_.begin(); it != scheduled_.end();) {
            if (it->nextFireTime > now) {
                ++it;
                continue;
            }
            due.push_back(*it);
            if (it->notification.repeatInterval > 0) {
                // The first repeat after now: missed ones are not made up for.
                Notification from = it->notification;
                from.fireTime = it->nextFireTime;
                it->nextFireTime = NextFireTime(from, now.AddSeconds(1));
                ++it;
            } else {
                it = scheduled_.erase(it);
            }
        }
        if (!due.empty()) SaveLocked();
    }
    for (const auto& n : due) OnNotificationDue.Raise(n);
}

void LocalNotificationScheduler::Load() {
    if (file_.empty()) return;
    std::string text;
    try {
        if (!AtomicFile::TryRead(file_, kMaxFileSize, text)) return;
        const auto j = ordered_json::parse(text);
        std::vector<NotificationChannel> channels;
        for (const auto& c : j.at("channels")) {
            NotificationChannel ch;
            ch.id = c.at("id").get<std::string>();
            ch.name = c.value("name", "");
            ch.description = c.value("description", "");
            ch.importance = c.value("importance", 0);
            ch.canBypassDnd = c.value("canBypassDnd", false);
            ch.canShowBadge = c.value("canShowBadge", false);
            ch.enableLights = c.value("enableLights", false);
            ch.enableVibration = c.value("enableVibration", false);
            ch.lockScreenVisibility = c.value("lockScreenVisibility", 0);
            channels.push_back(ch);
        }
        std::vector<ScheduledNotification> scheduled;
        int nextId = j.value("nextId", 1);
        for (const auto& s : j.at("scheduled")) {
            ScheduledNotification n;
            n.id = s.at("id").get<int>();
            n.channelId = s.at("channel").get<std::string>();
            n.notification.title = s.value("title", "");
            n.notification.text = s.value("text", "");
            n.notification.intentData = s.value("intentData", "");
            n.notification.fireTime = TimeFrom(s.at("fireTime"));
            n.notification.repeatInterval = s.value("repeatInterval", std::int64_t{0});
            n.notification.shouldAutoCancel = s.value("shouldAutoCancel", false);
            n.nextFireTime = TimeFrom(s.at("nextFireTime"));
            nextId = std::max(nextId, n.id + 1);
            scheduled.push_back(std::move(n));
        }
        channels_ = std::move(channels);
        scheduled_ = std::move(scheduled);
        nextId_ = nextId;
        permission_ = PermissionFrom(j.value("permission", ""));
        permissionRequests_ = j.value("permissionRequests", 0);
    } catch (const std::exception& ex) {
        const fs::path aside = file_.string() + ".damaged";
        std::error_code ec;
        fs::rename(file_, aside, ec);
        Log::Warning("The notification scheduler's file could not be read and was set aside: " + std::string(ex.what()));
    }
}

void LocalNotificationScheduler::SaveLocked() const {
    if (file_.empty()) return;
    ordered_json j;
    j["permission"] = PermissionName(permission_);
    j["permissionRequests"] = permissionRequests_;
    j["nextId"] = nextId_;
    j["channels"] = ordered_json::array();
    for (const auto& c : channels_) {
        j["channels"].push_back({{"id", c.id},
                                 {"name", c.name},
                                 {"description", c.description},
                                 {"importance", c.importance},
                                 {"canBypassDnd", c.canBypassDnd},
                                 {"canShowBadge", c.canShowBadge},
                                 {"enableLights", c.enableLights},
                                 {"enableVibration", c.enableVibration},
                                 {"lockScreenVisibility", c.lockScreenVisibility}});
    }
    j["scheduled"] = ordered_json::array();
    for (const auto& s : scheduled_) {
        j["scheduled"].push_back({{"id", s.id},
                                  {"channel", s.channelId},
                                  {"title", s.notification.title},
                                  {"text", s.notification.text},
                                  {"intentData", s.notification.intentData},
                                  {"fireTime", s.notification.fireTime.ToString()},
                                  {"repeatInterval", s.notification.repeatInterval},
                                  {"shouldAutoCancel", s.notification.shouldAutoCancel},
                                  {"nextFireTime", s.nextFireTime.ToString()}});
    }
    try {
        std::error_code ec;
        fs::create_directories(file_.parent_path(), ec);
        AtomicFile::Write(file_, j.dump(2) + "\n");
    } catch (const std::exception& ex) {
        Log::Error("The notification scheduler could not write its file: " + std::string(ex.what()));
    }
}

}  // namespace Engine
