#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Result.h"

namespace Larkspur::Sync {

// Where a home shares its charts: a WebDAV folder on a server, and who to log in as. Kept in
// "<home>/sync/account.json"; the app password in "<home>/sync/password", readable by its owner
// only, never logged and never shown again.
struct SyncAccount {
    static constexpr const char* kDefaultFolder = "Larkspur";

    std::string server;  // "https://cloud.example.org/remote.php/dav/files/anna"
    std::string user;
    std::string folder = kDefaultFolder;
    std::string password;
    // The SHA-256 fingerprint of the server's own certificate that a parent chose to trust
    // ("AB:CD:…"), for a server whose certificate no authority this device knows has signed (a
    // home server's, made by itself): the sync then takes that certificate and no other. Empty:
    // the certificate must be signed by an authority the system trusts (or `caFile`'s).
    std::string trustedCertificate;
    // A file of authorities' certificates (PEM) to check the server's certificate against in
    // place of the system's; empty for the system's.
    std::string caFile;

    bool Configured() const { return !server.empty(); }

    // Why the address cannot be used, in plain words; nothing when it can. Only https, or plain
    // http to this very machine (127.0.0.1), so the password never crosses a network unencrypted.
    static std::optional<std::string> CheckServer(const std::string& server);
    // The folder as it is kept: without slashes or spaces at either end, the default when empty.
    static std::string NormalFolder(std::string folder);
    // A SHA-256 fingerprint as it is kept (upper-case hex, ':' between bytes) from the forms a
    // person copies one in: with or without the ':', any case, "sha256 Fingerprint=" before it.
    // Nothing when it is not one.
    static std::optional<std::string> NormalFingerprint(const std::string& text);

    static std::filesystem::path SyncDir(const std::filesystem::path& home);
    // Nothing when the home has no account (or its file does not read).
    static std::optional<SyncAccount> Load(const std::filesystem::path& home);
    // Writes the account; the password only when `password` is set (an empty one stays as it is).
    // Done, or why a file cannot be written.
    static Engine::Result<void> Save(const std::filesystem::path& home, const SyncAccount& account, bool writePassword);
};

}  // namespace Larkspur::Sync
