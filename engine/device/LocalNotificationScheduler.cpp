/*
 * Keeps notification channels and scheduled notifications in memory and in a JSON file, and raises
 * an event for those whose time has come. Schedule accepts a notification only for a channel
 * registered before, gives it an id and works out its first time; CheckDue, called with the
 * present time, takes out or moves on what is due and then raises OnNotificationDue. Nothing here
 * runs on a timer of its own. mutex_ guards the whole state, and methods ending in Locked expect
 * it to be held. Load reads back at construction what SaveLocked wrote, so the two must agree on
 * their keys.
 */
#include "engine/device/LocalNotificationScheduler.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/store/AtomicFile.h"
#include "engine/store/Log.h"

namespace Engine {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

constexpr std::size_t kMaxFileSize = 1024 * 1024;

// The permission is stored by name, so the file does not depend on the enum's numbers.
// PermissionFrom must know the same names.
const char* PermissionName(NotificationPermission p) {
    switch (p) {
        case NotificationPermission::Granted: return "granted";
        case NotificationPermission::Denied: return "denied";
        case NotificationPermission::NotRequested: break;
    }
    return "notRequested";
}

// A missing or unknown name counts as not requested, so it does not make the file unreadable.
NotificationPermission PermissionFrom(const std::string& name) {
    if (name == "granted") return NotificationPermission::Granted;
    if (name == "denied") return NotificationPermission::Denied;
    return NotificationPermission::NotRequested;
}

// A whole number from the file, in range: a float (1e300) or a huge number is refused rather than
// converted, which could overflow.
template <typename Int>
Int IntFrom(const ordered_json& j, const char* key, Int fallback) {
    // A missing key gives the fallback, but a key with a bad value throws, which makes Load set
    // the whole file aside.
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    // The JSON parser stores 5 as unsigned and -5 as signed, so each kind is compared in its own
    // 64-bit type. For an int, 3000000000 fails the check and ends in the throw below, as does
    // 1.0, which is a float.
    if (it->is_number_integer() && !it->is_number_unsigned()) {
        const auto v = it->template get<std::int64_t>();
        if (v >= std::numeric_limits<Int>::min() && v <= std::numeric_limits<Int>::max()) return static_cast<Int>(v);
    } else if (it->is_number_unsigned()) {
        const auto v = it->template get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return static_cast<Int>(v);
    }
    throw std::runtime_error(std::string("\"") + key + "\" is not a whole number in range: " + it->dump());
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

// The first time at or after now that lies a whole number of intervals from fireTime. A time still
// to come is returned as it is, and so is a past one without a repeat, which makes it due at the
// next check.
LocalDateTime LocalNotificationScheduler::NextFireTime(const Notification& n, LocalDateTime now) {
    if (n.fireTime >= now || n.repeatInterval <= 0) return n.fireTime;
    // Checked all the way: times and intervals come from a file. A repeat past the last moment
    // the file can hold (the end of the year 9999) is put there: it never comes.
    static const LocalDateTime latest = LocalDateTime::FromParts(9999, 12, 31, 23, 59, 59);
    std::int64_t behind = 0, step = 0, next = 0;
    if (__builtin_sub_overflow(now.seconds(), n.fireTime.seconds(), &behind)) return latest;
    // Rounded up to whole intervals. With a start at 10:00, a repeat of 3600 and now at 12:30,
    // behind is 9000, repeats is 3 and the result 13:00. At 12:00 exactly, repeats is 2 and the
    // result is 12:00 itself.
    const std::int64_t repeats = behind / n.repeatInterval + (behind % n.repeatInterval != 0 ? 1 : 0);
    if (__builtin_mul_overflow(repeats, n.repeatInterval, &step)) return latest;
    if (__builtin_add_overflow(n.fireTime.seconds(), step, &next)) return latest;
    // The cap is the later of latest and fireTime, so the result cannot fall before the
    // notification's own first time.
    return std::min(LocalDateTime::FromSeconds(next), std::max(latest, n.fireTime));
}

// The caller holds mutex_. The largest int is never handed out: as the value of nextId_ it means
// that counting is over, and from then on each call searches for a gap.
int LocalNotificationScheduler::NewIdLocked() {
    // Ids count up; past the largest int (a file may hold any id) the lowest free one is taken.
    if (nextId_ > 0 && nextId_ < std::numeric_limits<int>::max()) return nextId_++;
    int candidate = 1;
    std::vector<int> taken;
    for (const auto& s : scheduled_) taken.push_back(s.id);
    std::sort(taken.begin(), taken.end());
    // Walks the sorted ids to the first gap: with 1, 2 and 4 taken, candidate goes from 1 to 3 and
    // stops at 4. Skipping ids below candidate passes over duplicates, which a file may hold.
    for (int id : taken) {
        if (id < candidate) continue;
        if (id > candidate) break;
        ++candidate;  // scheduled_ is far smaller than the range of ids, so this cannot pass it
    }
    if (candidate == std::numeric_limits<int>::max()) throw std::length_error("every notification id is taken");
    return candidate;
}

// A channel with a known id replaces the old one in its place, so registering the same channels at
// each start does not pile them up.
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
    // Read before mutex_ is taken, so that a clock set by SetClock does not run under this
    // scheduler's lock.
    const LocalDateTime now = LocalDateTime::Now();
    std::lock_guard lock(mutex_);
    // The checks come before NewIdLocked, so a refused notification uses up no id and changes
    // nothing.
    if (std::none_of(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channelId; }))
        throw std::invalid_argument("no notification channel \"" + channelId + "\" is registered");
    if (notification.repeatInterval < 0) throw std::invalid_argument("a repeat interval cannot be negative");
    if (notification.repeatInterval > kMaxRepeatInterval)
        throw std::invalid_argument("a repeat interval cannot be longer than a hundred years");
    ScheduledNotification s;
    s.id = NewIdLocked();
    s.channelId = channelId;
    s.notification = notification;
    // For a repeating notification whose start has passed, this is its next repeat; the original
    // fireTime stays in the notification.
    s.nextFireTime = NextFireTime(notification, now);
    scheduled_.push_back(s);
    SaveLocked();
    return s.id;
}

void LocalNotificationScheduler::CancelAll() {
    std::lock_guard lock(mutex_);
    // With nothing scheduled the file is not written. Channels and nextId_ are kept in either
    // case, so counting goes on from where it was.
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

// The answer is settled at once from the configuration, and a later request may change an earlier
// answer. The counter stops at the largest int, since going past it would be undefined.
void LocalNotificationScheduler::RequestPermission() {
    std::lock_guard lock(mutex_);
    if (permissionRequests_ < std::numeric_limits<int>::max()) ++permissionRequests_;
    permission_ = config_.grantOnRequest ? NotificationPermission::Granted : NotificationPermission::Denied;
    SaveLocked();
}

// Raises each due notification once per call, however many repeats were missed. A time equal to
// now is due.
void LocalNotificationScheduler::CheckDue(LocalDateTime now) {
    std::vector<ScheduledNotification> due;
    {
        std::lock_guard lock(mutex_);
        for (auto it = scheduled_.begin(); it != scheduled_.end();) {
            if (it->nextFireTime > now) {
                ++it;
                continue;
            }
            // Copied before it is moved on, so handlers see the time that has just come due and
            // not the next one.
            due.push_back(*it);
            if (it->notification.repeatInterval > 0) {
                // The first repeat after now: missed ones are not made up for.
                Notification from = it->notification;
                // Counts on from the last planned time and not from now, so a late check does not
                // shift the rhythm.
                from.fireTime = it->nextFireTime;
                // NextFireTime may return now itself, so a notification due at exactly this second
                // would stay due. One second later, a daily one due and checked at 10:00:00 moves
                // on to 10:00:00 tomorrow. The test keeps the addition from overflowing.
                const LocalDateTime after = now.seconds() < std::numeric_limits<std::int64_t>::max() ? now.AddSeconds(1)
                                                                                                     : now;
                it->nextFireTime = NextFireTime(from, after);
                ++it;
            } else {
                it = scheduled_.erase(it);
            }
        }
        // Saved before the event is raised, so a notification already handed out is not due again
        // if the process ends inside a handler.
        if (!due.empty()) SaveLocked();
    }
    // Raised without the lock, since a handler may call Schedule or CancelAll, which take it. One
    // cancelled by an earlier handler in this loop is still raised, as due is a copy.
    for (const auto& n : due) OnNotificationDue.Raise(n);
}

void LocalNotificationScheduler::Load() {
    if (file_.empty()) return;
    try {
        // A file that cannot be read is set aside like one that does not parse (below).
        const Result<std::optional<std::string>> text = AtomicFile::ReadIfThere(file_, kMaxFileSize);
        if (!text) throw std::runtime_error(text.reason());
        if (!*text) return;
        const auto j = ordered_json::parse(**text);
        // Channels and notifications are gathered in locals first, so a bad entry among them
        // throws before channels_, scheduled_ or nextId_ has changed.
        std::vector<NotificationChannel> channels;
        for (const auto& c : j.at("channels")) {
            NotificationChannel ch;
            ch.id = c.at("id").get<std::string>();
            ch.name = c.value("name", "");
            ch.description = c.value("description", "");
            ch.importance = IntFrom(c, "importance", 0);
            ch.canBypassDnd = c.value("canBypassDnd", false);
            ch.canShowBadge = c.value("canShowBadge", false);
            ch.enableLights = c.value("enableLights", false);
            ch.enableVibration = c.value("enableVibration", false);
            ch.lockScreenVisibility = IntFrom(c, "lockScreenVisibility", 0);
            channels.push_back(ch);
        }
        std::vector<ScheduledNotification> scheduled;
        int nextId = IntFrom(j, "nextId", 1);
        for (const auto& s : j.at("scheduled")) {
            ScheduledNotification n;
            // Checked apart from the range below, because the fallback of 0 would otherwise be
            // reported as an id the file never held.
            if (!s.contains("id")) throw std::runtime_error("a scheduled notification has no id");
            n.id = IntFrom(s, "id", 0);
            n.channelId = s.at("channel").get<std::string>();
            n.notification.title = s.value("title", "");
            n.notification.text = s.value("text", "");
            n.notification.intentData = s.value("intentData", "");
            n.notification.fireTime = TimeFrom(s.at("fireTime"));
            n.notification.repeatInterval = IntFrom(s, "repeatInterval", std::int64_t{0});
            // The same limits as in Schedule. NextFireTime divides by the interval and relies on
            // its not being negative.
            if (n.notification.repeatInterval < 0 || n.notification.repeatInterval > kMaxRepeatInterval)
                throw std::runtime_error("the repeat interval " + std::to_string(n.notification.repeatInterval) +
                                         " of notification " + std::to_string(n.id) + " is out of range");
            // NewIdLocked gives out ids from 1 up, and its search for a gap also starts there.
            if (n.id <= 0) throw std::runtime_error("the notification id " + std::to_string(n.id) + " is not positive");
            n.notification.shouldAutoCancel = s.value("shouldAutoCancel", false);
            n.nextFireTime = TimeFrom(s.at("nextFireTime"));
            // Counted in 64 bits: an id of the largest int has no next one (NewIdLocked finds a free one).
            nextId = static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(nextId, std::int64_t{n.id} + 1),
                                                             std::numeric_limits<int>::max()));
            scheduled.push_back(std::move(n));
        }
        channels_ = std::move(channels);
        scheduled_ = std::move(scheduled);
        nextId_ = nextId;
        permission_ = PermissionFrom(j.value("permission", ""));
        permissionRequests_ = IntFrom(j, "permissionRequests", 0);
    } catch (const std::exception& ex) {
        const fs::path aside = file_.string() + ".damaged";
        std::error_code ec;
        // Moved away so that the next save does not overwrite it; the error code keeps a failed
        // rename from throwing out of the constructor.
        fs::rename(file_, aside, ec);
        Log::Warning("The notification scheduler's file could not be read and was set aside: " +
                     std::string(ex.what()));
    }
}

// The caller holds mutex_. Writes the whole state each time and logs a failure without throwing,
// so the change that led here stands in memory and goes out with the next save.
void LocalNotificationScheduler::SaveLocked() const {
    if (file_.empty()) return;
    ordered_json j;
    j["permission"] = PermissionName(permission_);
    j["permissionRequests"] = permissionRequests_;
    j["nextId"] = nextId_;
    // Set as an array from the start, so having no channels is written as [] and not as null.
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
        // Both times are written: fireTime is the start as it was given, nextFireTime is how far
        // the repeats have come, which Load takes over without working it out again.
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
        if (const Result<void> written = AtomicFile::Write(file_, j.dump(2) + "\n"); !written)
            Log::Error("The notification scheduler could not write its file: " + written.reason());
    } catch (const std::exception& ex) {
        // The JSON library's refusal of a text it cannot write.
        Log::Error("The notification scheduler could not write its file: " + std::string(ex.what()));
    }
}

}  // namespace Engine
