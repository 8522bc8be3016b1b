#include "desktop/DesktopNotifications.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "desktop/NotifyLibrary.h"
#include "engine/store/Log.h"

namespace Desktop {

namespace {

struct Pending {
    std::string title, text;
};

// The notifications waiting to go out and the thread that sends them. Made once and never
// destroyed: the thread may be in a call to the notification service when the program ends.
struct Sender {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Pending> queue;
    bool started = false;
};

Sender& TheSender() {
    static auto* sender = new Sender;  // NOLINT(cppcoreguidelines-owning-memory): lives as long as its thread
    return *sender;
}

// On the sender's thread: libnotify is used from this thread alone.
void Send(const Pending& p) {
    static bool initialised = false;
    const Engine::Result<const NotifyLibrary*> loaded = NotifyLibrary::Get();
    if (!loaded) {
        Engine::Log::Warning("The reminder cannot be shown as a desktop notification: " + loaded.reason());
        return;
    }
    const NotifyLibrary* notify = *loaded;
    if (!initialised && !(initialised = notify->Init("Larkspur") != 0)) {
        Engine::Log::Warning("The reminder cannot be shown as a desktop notification: libnotify did not start");
        return;
    }
    NotifyNotification* n = notify->NewNotification(p.title.c_str(), p.text.c_str(), LARKSPUR_APP_ID);
    if (!n) return;
    // The desktop files it under the app's entry (its name and icon).
    notify->SetHint(n, "desktop-entry", notify->NewString(LARKSPUR_APP_ID));
    GError* why = nullptr;
    if (notify->Show(n, &why) != 0) {
        Engine::Log::Info("Reminder shown as a desktop notification: " + Engine::Printable(p.title));
    } else {
        Engine::Log::Warning("The reminder could not be shown as a desktop notification: " +
                             std::string(why && why->message ? why->message : "no reason given"));
    }
    if (why) notify->FreeError(why);
    notify->Unref(n);
}

[[noreturn]] void SendForever(Sender& sender) {
    for (;;) {
        Pending next;
        {
            std::unique_lock lock(sender.mutex);
            sender.ready.wait(lock, [&] { return !sender.queue.empty(); });
            next = std::move(sender.queue.front());
            sender.queue.pop_front();
        }
        Send(next);
    }
}

}  // namespace

void DesktopNotifications::Show(const std::string& title, const std::string& text) {
    Sender& sender = TheSender();
    {
        std::lock_guard lock(sender.mutex);
        sender.queue.push_back({title, text});
        if (!sender.started) {
            sender.started = true;
            std::thread([&sender] { SendForever(sender); }).detach();
        }
    }
    sender.ready.notify_one();
}

}  // namespace Desktop
