#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace Larkspur::DataPersistence {

// The whole home in one file, to carry a family's charts to another device or keep a copy:
// every profile's save file (and its past weeks) and the settings, as one JSON document
// {"larkspurHome": 1, "files": {"data/1/data.json": "...", "settings.json": "...", ...}}.
// An import is checked whole before anything changes: each save file must read with the same
// reader as the app's load, the settings must be a JSON object, and every name must be one of
// the home's own files; then the home's data and settings are replaced by the archive's. A
// damaged archive changes nothing.
class HomeArchive {
public:
    static constexpr int kVersion = 1;
    static constexpr std::size_t kMaxArchiveSize = 64u * 1024u * 1024u;
    static constexpr const char* kFileName = "larkspur-home.json";

    // The archive of the home (Engine::Paths::Home() when empty), or why a file of it cannot be
    // read.
    static Engine::Result<std::string> Export(const std::filesystem::path& home = {});
    // Replaces the home's data and settings by the archive's; done, or why not in words a parent
    // understands (and nothing was changed).
    static Engine::Result<void> Import(std::string_view archive, const std::filesystem::path& home = {});

    // Set by a front end that can hand a file to the person (the browser: a download) and pick
    // one (a file chooser, whose choice comes back through ImportChosen). Unset, Settings shows
    // no export or import.
    static std::function<bool(const std::string& fileName, const std::string& bytes)> saver;
    static std::function<void()> picker;
    static bool Available() { return saver && picker; }

    // What Settings' buttons do: hand the archive to the saver; ask the picker for a file.
    static void ExportToDevice();
    static void PickImport();
    // The chosen file's bytes: imported, the person told how it went, the app started afresh
    // on the new home when it worked.
    static void ImportChosen(std::string_view bytes);
    // Raised after an import that worked (the app reloads its scenes then).
    static std::function<void()> onImported;
};

}  // namespace Larkspur::DataPersistence
