/*
 * Packs a home's settings and its profiles' files into one JSON text, and replaces a home's data
 * from such a text. Export gathers each file under a name, and Import accepts names of that same
 * form. Import works in stages: names and settings are checked in memory, the profile files are
 * written to a staging directory where the save files are read back, and renames then put that
 * directory in place of the data. The device functions wrap the two in hooks a front end sets, and
 * turn a failure into a log line and a warning on screen.
 */
#include "app/persistence/HomeArchive.h"

#include <map>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/info/WarningManager.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PersistenceConfig.h"
#include "engine/locale/Translation.h"
#include "engine/store/AtomicFile.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/Settings.h"

namespace Larkspur::DataPersistence {

namespace fs = std::filesystem;
using Engine::AtomicFile;
using Engine::Log;

// The three hooks start empty, and each call in this file is preceded by a test, so an unset hook
// is passed over.
std::function<bool(const std::string&, const std::string&)> HomeArchive::saver;
std::function<void()> HomeArchive::picker;
std::function<void()> HomeArchive::onImported;

namespace {

// The limit in bytes Export gives for each file it reads: 16 * 1024 * 1024 = 16,777,216. It is
// separate from kMaxArchiveSize, which Import applies to the archive as a whole.
constexpr std::size_t kMaxFile = 16u * 1024u * 1024u;
// The files of a profile's directory an archive carries.
const char* const kProfileFiles[] = {"data.json", "weeks.json"};

fs::path HomeOr(const fs::path& home) { return home.empty() ? Engine::Paths::Home() : home; }

bool IsProfileFile(const std::string& name) {
    for (const char* f : kProfileFiles)
        if (name == f) return true;
    return false;
}

// "settings.json" or "data/<profile id>/<a profile file>".
bool IsArchivedName(const std::string& name, std::string* profileId = nullptr, std::string* file = nullptr) {
    // The out parameters are left as they were for the settings; they are filled in just for an
    // accepted name under data/.
    if (name == "settings.json") return true;
    // A search from the back that starts at position 0 can match there alone, so this is a prefix
    // test.
    if (name.rfind("data/", 0) != 0) return false;
    const std::string rest = name.substr(5);
    // The split is at the first slash after the prefix. "data/7/data.json" gives the id "7" and
    // the leaf "data.json"; "data/7/x/data.json" gives the leaf "x/data.json", which is no profile
    // file, and is refused.
    const auto slash = rest.find('/');
    if (slash == std::string::npos) return false;
    const std::string id = rest.substr(0, slash), leaf = rest.substr(slash + 1);
    if (!FileDataHandler::IsValidProfileId(id) || !IsProfileFile(leaf)) return false;
    if (profileId) *profileId = id;
    if (file) *file = leaf;
    return true;
}

}  // namespace

Engine::Result<std::string> HomeArchive::Export(const fs::path& homeArg) {
    const fs::path home = HomeOr(homeArg);
    // File texts go in as JSON strings, not as nested JSON, so an import can write back the text
    // that was read. The ordered object keeps the order of the add calls, settings first.
    nlohmann::ordered_json files = nlohmann::ordered_json::object();
    // Each file the home holds, under its name in the archive; the first that cannot be read
    // ends the export with its reason.
    std::string refusal;
    auto add = [&](const fs::path& file, const std::string& name) {
        if (!refusal.empty()) return;
        // The result has two layers: a failure is a file that could not be read, an empty optional
        // one that is not there. The second is left out without a refusal, so a profile with no
        // past weeks still exports.
        const Engine::Result<std::optional<std::string>> text = AtomicFile::ReadIfThere(file, kMaxFile);
        if (!text) refusal = text.reason();
        else if (*text) files[name] = **text;
    };
    add(home / "settings.json", "settings.json");
    std::error_code ec;
    // Sorted by id as text ("10" comes before "2"), so the archive's order does not depend on how
    // the file system lists the directories.
    std::map<std::string, fs::path> profiles;
    // A data directory or a profile directory that is a symbolic link is not followed: what it
    // points at is not part of this home.
    const bool dataIsLink = fs::is_symlink(fs::symlink_status(home / "data", ec));
    for (fs::directory_iterator it(home / "data", ec), end; !dataIsLink && !ec && it != end; it.increment(ec))
        if (fs::is_directory(it->symlink_status(ec)) &&
            FileDataHandler::IsValidProfileId(it->path().filename().string()))
            profiles[it->path().filename().string()] = it->path();
    for (const auto& [id, dir] : profiles)
        for (const char* f : kProfileFiles) add(dir / f, "data/" + id + "/" + f);
    if (!refusal.empty()) return Engine::Result<std::string>::Failure(refusal);
    nlohmann::ordered_json archive;
    archive["larkspurHome"] = kVersion;
    archive["files"] = std::move(files);
    return archive.dump(1);
}

Engine::Result<void> HomeArchive::Import(std::string_view bytes, const fs::path& homeArg) {
    using Imported = Engine::Result<void>;
    const fs::path home = HomeOr(homeArg);
    // Tested before the parse, so an oversized input costs no parsing.
    if (bytes.size() > kMaxArchiveSize)
        return Imported::Failure(Engine::N_("The file is too large to be a Larkspur home."));
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    nlohmann::json archive = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (archive.is_discarded() || !archive.is_object() || !archive.contains("larkspurHome") ||
        !archive.contains("files") || !archive["files"].is_object())
        return Imported::Failure(Engine::N_("The file is not a Larkspur home."));
    // The type is tested first because get<int> throws on a value that is not a number. A version
    // written as 1.0 is a float to the parser and is refused too.
    if (!archive["larkspurHome"].is_number_integer() || archive["larkspurHome"].get<int>() != kVersion)
        return Imported::Failure(Engine::N_("The file comes from another version of Larkspur."));

    // Everything is checked before anything is written.
    std::map<std::string, std::string> files;
    bool anyProfile = false;
    for (const auto& [name, value] : archive["files"].items()) {
        std::string id, leaf;
        // One unknown name refuses the whole archive. The names become paths in the staging
        // directory further down, so each has to pass here first.
        if (!IsArchivedName(name, &id, &leaf) || !value.is_string())
            return Imported::Failure("The file holds something that is not part of a Larkspur home (" +
                                     Engine::Printable(name) + ").");
        files[name] = value.get<std::string>();
        if (name == "settings.json") {
            // The text need only be a JSON object; its entries are not looked at.
            const auto settings = nlohmann::json::parse(files[name], nullptr, false);
            if (settings.is_discarded() || !settings.is_object())
                return Imported::Failure(Engine::N_("The settings in the file are damaged."));
        } else if (leaf == "data.json") {
            anyProfile = true;
        }
    }
    // Settings or past weeks alone do not make a home: at least one data.json must be present.
    if (!anyProfile) return Imported::Failure(Engine::N_("The file holds no charts."));

    // The save files are read as the app's load reads them, from a staging directory beside the
    // home's data, which also becomes the new data once every file has passed.
    const fs::path data = home / "data";
    // Staging, old and live data are siblings in the home, so the swap can be done with renames
    // instead of copies.
    const fs::path staging = home / "data.import";
    const fs::path old = home / "data.replaced";
    std::error_code ec;
    // A file left in staging by an interrupted import would otherwise end up in the new data.
    fs::remove_all(staging, ec);
    fs::remove_all(old, ec);
    auto fail = [&](std::string why) {
        fs::remove_all(staging, ec);
        return Imported::Failure(std::move(why));
    };
    try {
        FileDataHandler reader(staging, std::string(PersistenceConfig::kSaveFileName),
                               PersistenceConfig::kUseEncryption);
        for (const auto& [name, text] : files) {
            if (name == "settings.json") continue;
            // "data/7/data.json" relative to "data" is "7/data.json", so the target is
            // data.import/7/data.json in the home.
            const fs::path target = staging / fs::path(name).lexically_relative("data");
            fs::create_directories(target.parent_path());
            if (const Engine::Result<void> written = AtomicFile::Write(target, text); !written) {
                Log::Warning("Import refused: " + written.reason());
                return fail(Engine::N_("A chart in the file is damaged and cannot be read."));
            }
            if (target.filename() == "data.json") {
                const auto record = reader.ReadFile(target);
                if (!record) {
                    Log::Warning("Import refused: " + record.reason());
                    return fail(Engine::N_("A chart in the file is damaged and cannot be read."));
                }
                if (!*record) return fail("A chart in the file is empty (" + name + ").");
                // The backup beside it, as a save leaves one.
                const Engine::Result<void> backup = AtomicFile::Write(
                    reader.BackupFilePath(target.parent_path().filename().string()), text);
                if (!backup) {
                    Log::Warning("Import refused: " + backup.reason());
                    return fail(Engine::N_("A chart in the file is damaged and cannot be read."));
                }
            }
        }
    } catch (const std::exception& ex) {
        // The file library's refusal to make a folder.
        Log::Warning(std::string("Import refused: ") + ex.what());
        return fail(Engine::N_("A chart in the file is damaged and cannot be read."));
    }

    // The log stays with the home it describes.
    if (AtomicFile::FileExists(data / "Player.log")) {
        // This has to come before the swap, which moves the live directory and its log away. The
        // error is dropped, so a log that cannot be copied does not stop the import.
        fs::copy_file(data / "Player.log", staging / "Player.log", fs::copy_options::overwrite_existing, ec);
    }
    try {
        // The live data is moved aside first because a rename onto a directory with files in it
        // fails. It is deleted only after staging has taken its place; until then the handler
        // below can move it back.
        if (fs::exists(data)) fs::rename(data, old);
        fs::rename(staging, data);
        fs::remove_all(old, ec);
    } catch (const std::exception& ex) {
        // Put back what was there.
        if (!fs::exists(data) && fs::exists(old)) fs::rename(old, data, ec);
        fs::remove_all(staging, ec);
        return Imported::Failure(std::string("The home could not be replaced: ") + ex.what());
    }
    // An archive without settings writes an empty object, so the previous home's settings do not
    // stay on beside the imported charts.
    const auto settings = files.find("settings.json");
    if (const Engine::Result<void> written = AtomicFile::Write(home / "settings.json",
                                                               settings != files.end() ? settings->second : "{}");
        !written)
        return Imported::Failure("The home could not be replaced: " + written.reason());
    // Comes after the write above, so that the reload finds the imported file.
    Engine::Settings::Reload();
    Log::Info("Imported a home of " + std::to_string(files.size()) + " files");
    return Imported::Done();
}

void HomeArchive::ExportToDevice() {
    if (!saver) return;
    const Engine::Result<std::string> archive = Export();
    if (!archive) Log::Warning("The home could not be exported: " + archive.reason());
    // The saver is not called for a failed archive. That case and a saver that returns false lead
    // to the same warning; the reason for a failed archive is in the log.
    if (archive && saver(kFileName, *archive)) Log::Info("Exported the home");
    else if (Info::WarningManager::Instance)
        Info::WarningManager::Instance->DisplayWarning(Engine::Tr("The home could not be exported."));
}

void HomeArchive::PickImport() {
    if (picker) picker();
}

void HomeArchive::ImportChosen(std::string_view bytes) {
    const Engine::Result<void> imported = Import(bytes);
    if (!imported) {
        const std::string& error = imported.reason();
        Log::Warning("Import refused: " + Engine::Printable(error));
        // The log keeps the English reason; the parent reads it in the language in use.
        if (Info::WarningManager::Instance)
            Info::WarningManager::Instance->DisplayWarning(
                Engine::TrF("{0} Nothing was changed.", Engine::Tr(error.c_str())));
        return;
    }
    // Reached only after a completed import, so the settings have been reloaded by the time the
    // hook runs.
    if (onImported) onImported();
}

}  // namespace Larkspur::DataPersistence
