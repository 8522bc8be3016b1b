#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// The persistent key-value store of ints, floats and strings, class-wide like the rest of the
// platform. Values live in memory; Save() (and the app's quit) writes them to
// Paths::SettingsFile() atomically, so a crash mid-write leaves the previous file whole.
//
// A key holds one type at a time: setting it with another type replaces the value and its type,
// and reading it as a type it does not hold gives the caller's default.
//
// The store is read from the file on first use. When the app's home changes (tests do this), the
// next access reads the new home's file; Reload() reads the file again, dropping unsaved changes,
// which is what a restart of the app does. A file that cannot be read as a settings file is set
// aside as "settings.json.damaged-<time>" with a warning, and the store starts empty; so is
// one that is not a regular file (a pipe, a device, a symbolic link) or is larger than
// kMaxFileSize, which is never read at all.
class Settings {
public:
    static constexpr std::size_t kMaxFileSize = 1024 * 1024;

    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the store out. False (with an error in the log) when the file could not be written;
    // the values stay in memory and the old file, if any, is untouched. With nothing changed
    // since the file was read or written, the file is left as it is (and written when it is gone).
    static bool Save();
    // Reads the file of the current home again; unsaved changes are lost.
    static void Reload();
    // Whether there are changes that Save() has not written yet.
    static bool HasUnsavedChanges();
    // The file the store was last read from.
    static std::filesystem::path File();
};

}  // namespace Engine
