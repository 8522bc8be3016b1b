/*
 * Looks up the libnotify and GLib functions used for notifications by name and shares the filled
 * table through LoadOnce.
 */
#include "desktop/NotifyLibrary.h"

#include "engine/device/LoadedLibrary.h"

namespace Desktop {

// Stops at the first failure, be it opening the file or finding a name; later pointers then stay
// null, so a false result means the table must not be called through.
bool NotifyLibrary::Load(const char* fileName, std::string& error) {
    Engine::LoadedLibrary library;
    // GLib's functions are found through libnotify, which brings GLib with it.
    return library.Open(fileName, error) && library.Find("notify_init", Init, error) &&
           library.Find("notify_notification_new", NewNotification, error) &&
           library.Find("notify_notification_set_hint", SetHint, error) &&
           library.Find("notify_notification_show", Show, error) &&
           library.Find("g_variant_new_string", NewString, error) && library.Find("g_object_unref", Unref, error) &&
           library.Find("g_error_free", FreeError, error);
}

Engine::Result<const NotifyLibrary*> NotifyLibrary::Get() {
    return Engine::LoadOnce<NotifyLibrary>([](NotifyLibrary& library, std::string& why) {
        // On failure the loader's own reason is kept at the end of a message that names the file.
        const bool loaded = library.Load(LARKSPUR_LIBNOTIFY_FILE, why);
        if (!loaded)
            why = std::string("the library for desktop notifications (") + LARKSPUR_LIBNOTIFY_FILE +
                  ") is not available: " + why;
        return loaded;
    });
}

}  // namespace Desktop
