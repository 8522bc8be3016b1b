#pragma once
#include <string>

namespace Desktop {

// Shows a notification on the desktop (org.freedesktop.Notifications, through libnotify loaded on
// the first one): the app's name, the title and the text, its icon and desktop entry named so
// the desktop files it under Larkspur. The call returns at once; the notifications go out in
// order on a thread of their own, so a slow or missing notification service never holds up a
// frame. One that cannot be shown is told in the log.
class DesktopNotifications {
public:
    static void Show(const std::string& title, const std::string& text);
};

}  // namespace Desktop
