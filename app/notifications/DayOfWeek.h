#pragma once

namespace Larkspur::Notifications {

// Days as the reminders count them: Sunday 0 to Saturday 6.
enum class DayOfWeek : int { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

}  // namespace Larkspur::Notifications
