#pragma once

namespace Engine {
class Runtime;
}

namespace Desktop {

// Settings' "Export the home" and "Import a home" on the desktop: the home's archive is written
// into the documents folder (Documents/Larkspur, where printed charts go too) under the day's
// date, and the parent is told where; the file to import is chosen with the desktop's own file
// chooser (zenity, or kdialog on KDE) and the app starts afresh on the home it holds. A desktop
// without either says how to import with larkspur-data instead. The reminders' calendar file goes
// beside the charts and is opened with the desktop's calendar.
void UseDesktopHomeFiles(Engine::Runtime& runtime);

}  // namespace Desktop
