/*
 * Keeps a home's sync account on disk and puts what a person types into one kept form. Save writes
 * the settings as JSON and, when asked, the password to a file of its own; Load joins the two
 * again. The checks on address and folder are separate calls that neither Save nor Load makes, so
 * a caller runs them first. Load does put the fingerprint through its normal form again.
 */
#include "app/sync/SyncAccount.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/store/AtomicFile.h"
#include "engine/store/Log.h"

namespace Larkspur::Sync {

namespace fs = std::filesystem;
using Engine::AtomicFile;

namespace {
constexpr std::size_t kMaxAccountFile = 64 * 1024;

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The password file is made with mode 0600 before a byte goes in, then renamed into place, so
// it is never readable by others, not even for a moment.
Engine::Result<void> WritePrivate(const fs::path& file, const std::string& bytes) {
    using Written = Engine::Result<void>;
    // The temporary file sits beside the target, so the rename stays within one file system. One
    // left by a killed write is removed first, since O_EXCL refuses a name that exists.
    const fs::path temp = file.string() + ".tmp";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Written::Failure("cannot create " + temp.string() + ": " + std::strerror(errno));
    ::fchmod(fd, 0600);  // whatever the umask
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // A write may take only part of the bytes: of 10 with 4 taken, p moves on 4 and left becomes
    // 6. An interrupted call is tried again. An empty password skips the loop and leaves an empty
    // file.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            return Written::Failure("cannot write " + temp.string());
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    // The rename replaces the old password in one step; any failure before it leaves the old file
    // as it was.
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return Written::Failure("cannot rename " + temp.string() + ": " + std::strerror(errno));
    }
    return Written::Done();
}
}  // namespace

std::optional<std::string> SyncAccount::CheckServer(const std::string& server) {
    if (server.empty()) return "Enter the server's address.";
    if (server.find_first_of(" \t\r\n") != std::string::npos) return "The server's address cannot hold spaces.";
    if (StartsWith(server, "https://") && server.size() > 8) return std::nullopt;
    if (StartsWith(server, "http://127.0.0.1:") || server == "http://127.0.0.1" ||
        StartsWith(server, "http://127.0.0.1/"))
        return std::nullopt;
    return "The server's address must start with https:// (plain http only to 127.0.0.1).";
}

// Only the ends are trimmed: " /Charts/2024/ " becomes "Charts/2024", and "/ /" becomes the
// default.
std::string SyncAccount::NormalFolder(std::string folder) {
    while (!folder.empty() && (folder.front() == '/' || folder.front() == ' ')) folder.erase(folder.begin());
    while (!folder.empty() && (folder.back() == '/' || folder.back() == ' ')) folder.pop_back();
    if (folder.empty()) folder = kDefaultFolder;
    return folder;
}

std::optional<std::string> SyncAccount::NormalFingerprint(const std::string& text) {
    std::string t = text;
    // Drops a label such as "sha256 Fingerprint=". A label without '=' stays in and fails the hex
    // check below.
    if (const auto eq = t.find('='); eq != std::string::npos) t = t.substr(eq + 1);
    std::string hex;
    for (char c : t) {
        if (c == ':' || c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // SHA-256 is 32 bytes, two digits each. A SHA-1 fingerprint, with 40 digits, is refused here.
    if (hex.size() != 64) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        if (!out.empty()) out += ':';
        out += hex.substr(i, 2);
    }
    return out;
}

fs::path SyncAccount::SyncDir(const fs::path& home) { return home / "sync"; }

std::optional<SyncAccount> SyncAccount::Load(const fs::path& home) {
    const fs::path dir = SyncDir(home);
    // An account that cannot be read is no account, like one that does not parse.
    const Engine::Result<std::optional<std::string>> text = AtomicFile::ReadIfThere(dir / "account.json",
                                                                                    kMaxAccountFile);
    if (!text || !*text) return std::nullopt;
    try {
        const auto json = nlohmann::json::parse(**text);
        SyncAccount account;
        // A missing key takes its default, while a value of the wrong type throws and ends as no
        // account.
        account.server = json.value("server", std::string());
        account.user = json.value("user", std::string());
        account.folder = json.value("folder", std::string(kDefaultFolder));
        // A stored fingerprint that does not parse becomes empty, which means the certificate
        // needs an authority's signature.
        account.trustedCertificate =
            NormalFingerprint(json.value("trustedCertificate", std::string())).value_or(std::string());
        account.caFile = json.value("caFile", std::string());
        // No password file still gives an account, with an empty password; a failed read gives
        // none.
        const Engine::Result<std::optional<std::string>> password = AtomicFile::ReadIfThere(dir / "password",
                                                                                            kMaxAccountFile);
        if (!password) return std::nullopt;
        if (*password) account.password = **password;
        return account;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Engine::Result<void> SyncAccount::Save(const fs::path& home, const SyncAccount& account, bool writePassword) {
    using Saved = Engine::Result<void>;
    const fs::path dir = SyncDir(home);
    // The password is not written through a symbolic link to wherever it leads.
    std::error_code ec;
    // symlink_status looks at the link itself, not its target. A folder not made yet passes and is
    // created below.
    if (fs::is_symlink(fs::symlink_status(dir, ec)))
        return Saved::Failure("The sync's folder " + Engine::Printable(dir.string()) +
                              " is a symbolic link, which Larkspur does not follow.");
    try {
        fs::create_directories(dir);
        nlohmann::json json = {{"server", account.server}, {"user", account.user}, {"folder", account.folder}};
        // Empty optional settings are left out; Load reads their absence as empty.
        if (!account.trustedCertificate.empty()) json["trustedCertificate"] = account.trustedCertificate;
        if (!account.caFile.empty()) json["caFile"] = account.caFile;
        // A failure here returns before the password file is touched.
        if (Saved written = AtomicFile::Write(dir / "account.json", json.dump(4)); !written) return written;
    } catch (const std::exception& ex) {
        // The file library's failure to make the folder, said as it said it.
        return Saved::Failure(ex.what());
    }
    return writePassword ? WritePrivate(dir / "password", account.password) : Saved::Done();
}

}  // namespace Larkspur::Sync
