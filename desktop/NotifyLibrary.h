#pragma once
#include <libnotify/notify.h>

#include <string>

#include "engine/core/Result.h"

namespace Desktop {

// libnotify, the desktop's library for its notifications (org.freedesktop.Notifications over
// D-Bus), loaded when the first reminder is shown rather than when the program starts: a start
// never maps it nor GLib's D-Bus client and image libraries it brings. Loaded once, by the file
// name of the library the program was built against, and kept for the process.
struct NotifyLibrary {
    decltype(&::notify_init) Init = nullptr;
    decltype(&::notify_notification_new) NewNotification = nullptr;
    decltype(&::notify_notification_set_hint) SetHint = nullptr;
    decltype(&::notify_notification_show) Show = nullptr;
    // GLib's, which libnotify brings.
    decltype(&::g_variant_new_string) NewString = nullptr;
    decltype(&::g_object_unref) Unref = nullptr;
    decltype(&::g_error_free) FreeError = nullptr;

    // The process's library, loaded on the first call; or why not
    // (the library that is missing, the function it lacks).
    static Engine::Result<const NotifyLibrary*> Get();
    // Loads the library of this file name and looks up every function; false with the reason in
    // `error` when something is missing.
    bool Load(const char* fileName, std::string& error);
};

}  // namespace Desktop
