// What the page tells the app about writing the home to IndexedDB: a write that failed (the
// browser has no room left, most often) is shown as the failed-save warning once per failing
// spell, and the warning goes again when a later write gets through. The change itself is kept
// in memory and written with the next write (web/page/store.js).
#include <emscripten.h>

#include <string>

#include "app/info/InfoManager.h"
#include "app/info/WarningManager.h"
#include "engine/core/Object.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/ui/Text.h"

namespace {

bool failing = false;
std::string shownText;  // the warning shown for the spell, in the language in use

bool PanelShows(const std::string& text) {
    auto* info = Larkspur::Info::InfoManager::Instance.get();
    return info && info->infoPanel && info->infoPanel->activeSelf() && info->infoContent &&
           info->infoContent->text == text;
}

}  // namespace

extern "C" {

// full: 1 when the browser's storage is out of room, 0 when the write failed otherwise.
EMSCRIPTEN_KEEPALIVE void larkspur_store_failed(int full) {
    if (failing) return;
    failing = true;
    shownText = full ? Engine::Tr("The change could not be saved: this browser has no room left for Larkspur")
                     : Engine::Tr(
                           "The change could not be saved in this browser. It is kept while the page is open "
                           "and saved again at the next change.");
    Engine::Log::Warning(full ? "The home could not be written to IndexedDB: the browser has no room left"
                              : "The home could not be written to IndexedDB");
    if (auto* warnings = Larkspur::Info::WarningManager::Instance.get()) warnings->DisplayWarning(shownText);
}

EMSCRIPTEN_KEEPALIVE void larkspur_store_written() {
    if (!failing) return;
    failing = false;
    Engine::Log::Info("The home is written to IndexedDB again");
    if (PanelShows(shownText)) Larkspur::Info::InfoManager::Instance->HideInfoPanel();
}

}  // extern "C"
