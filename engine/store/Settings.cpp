#include "engine/store/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Result.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using Value = std::variant<int, float, std::string>;
using json = nlohmann::json;

// Each entry is written as {"<type>": value} so a key's type survives the round trip
// (an int 1 and a float 1.0 are different settings).
constexpr const char* kIntTag = "int";
constexpr const char* kFloatTag = "float";
constexpr const char* kStringTag = "string";

struct SettingsState {
    std::mutex mutex;
    std::map<std::string, Value, std::less<>> values;
    fs::path loadedFrom;
    bool loaded = false;
    bool dirty = false;
};

SettingsState& State() {
    static SettingsState state;
    return state;
}

json FloatToJson(float f) {
    // JSON has no NaN or infinities; keep them readable instead of turning them into null.
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    return static_cast<double>(f);
}

std::optional<float> FloatFromJson(const json& j) {
    if (j.is_number()) return static_cast<float>(j.get<double>());
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    return std::nullopt;
}

using Values = std::map<std::string, Value, std::less<>>;

// The settings in the text, or why the text does not hold them.
Result<Values> Parse(const std::string& text) {
    auto refused = [](std::string why) { return Result<Values>::Failure(std::move(why)); };
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& ex) {
        // The JSON reader's own words for malformed text.
        return refused(ex.what());
    }
    if (!root.is_object()) return refused("the file is not a JSON object");
    Values out;
    for (const auto& [key, entry] : root.items()) {
        if (!entry.is_object() || entry.size() != 1) return refused("the setting \"" + key + "\" is not a typed entry");
        const auto first = entry.begin();
        const std::string& tag = first.key();
        const json& v = first.value();
        if (tag == kIntTag) {
            if (!v.is_number_integer()) return refused("the int setting \"" + key + "\" is not an integer");
            const auto n = v.get<long long>();
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                return refused("the int setting \"" + key + "\" is out of range");
            out.emplace(key, static_cast<int>(n));
        } else if (tag == kFloatTag) {
            const std::optional<float> f = FloatFromJson(v);
            if (!f) return refused("a float setting holds something other than a number");
            out.emplace(key, *f);
        } else if (tag == kStringTag) {
            if (!v.is_string()) return refused("the string setting \"" + key + "\" is not a string");
            out.emplace(key, v.get<std::string>());
        } else {
            return refused("the setting \"" + key + "\" has the unknown type \"" + tag + "\"");
        }
    }
    return out;
}

std::string Serialize(const std::map<std::string, Value, std::less<>>& values) {
    json root = json::object();
    for (const auto& [key, value] : values) {
        json entry = json::object();
        if (const int* i = std::get_if<int>(&value)) entry[kIntTag] = *i;
        else if (const float* f = std::get_if<float>(&value)) entry[kFloatTag] = FloatToJson(*f);
        else entry[kStringTag] = std::get<std::string>(value);
        root[key] = std::move(entry);
    }
    return root.dump(2) + "\n";
}

std::string TimeStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves a file that cannot be read out of the way so that the next save does not overwrite it.
void SetAside(const fs::path& file, const std::string& reason) {
    const std::string base = file.filename().string() + ".damaged-" + TimeStamp();
    fs::path target = file.parent_path() / base;
    std::error_code ec;
    for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n)
        target = file.parent_path() / (base + "-" + std::to_string(n));
    fs::rename(file, target, ec);
    if (ec) {
        Log::Error("The settings file {0} cannot be read ({1}) nor set aside ({2}); the settings start empty.",
                   file.string(), reason, ec.message());
        return;
    }
    Log::Warning("The settings file {0} cannot be read ({1}); it was set aside as {2} and the settings start empty.",
                 file.string(), reason, target.filename().string());
}

// Reads the settings file without blocking and without bound: a pipe, a device, a link or a
// file past the limit is not read (nothing is opened through a symbolic link). Its text, nothing
// when there is no file, or why a file that is there cannot be read.
Result<std::optional<std::string>> ReadSettingsFile(const fs::path& file) {
    using Read = Result<std::optional<std::string>>;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return Read(std::nullopt);
        if (error == ELOOP) return Read::Failure("it is a symbolic link");
        return Read::Failure(std::strerror(error));
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    const std::string tooLarge = fmt::format("it is larger than {0} bytes", Settings::kMaxFileSize);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Read::Failure(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return Read::Failure("it is not a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > Settings::kMaxFileSize) return Read::Failure(tooLarge);
    // Room for the size the file said and one byte more, grown while the file gives more, but
    // never past one byte beyond the limit: a file that grows while it is read is refused too.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t done = 0;
    while (true) {
        if (done == text.size()) {
            if (text.size() > Settings::kMaxFileSize) break;
            text.resize(std::min(text.size() * 2, Settings::kMaxFileSize + 1));
        }
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Read::Failure(std::strerror(errno));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done > Settings::kMaxFileSize) return Read::Failure(tooLarge);
    text.resize(done);
    return Read(std::move(text));
}

void LoadLocked(SettingsState& s, const fs::path& file) {
    s.values.clear();
    s.loadedFrom = file;
    s.loaded = true;
    s.dirty = false;
    const Result<std::optional<std::string>> text = ReadSettingsFile(file);
    if (!text) return SetAside(file, text.reason());
    if (!*text) return;
    Result<Values> values = Parse(**text);
    if (!values) return SetAside(file, values.reason());
    s.values = std::move(values).value();
}

// Every access goes through here: the store follows the app's home.
SettingsState& Current(std::unique_lock<std::mutex>& lock) {
    auto& s = State();
    lock = std::unique_lock(s.mutex);
    const fs::path file = Paths::SettingsFile();
    if (!s.loaded || s.loadedFrom != file) LoadLocked(s, file);
    return s;
}

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Temp file in the same directory, flushed to disk, then renamed over the old file: a reader
// sees either the old settings or the new ones, never half a file.
bool WriteAtomically(const fs::path& file, const std::string& data, std::string& error) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    static std::atomic<unsigned> counter{0};
    const fs::path temp = file.parent_path() / (file.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(counter++));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    if (!ok) error = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself must reach the disk too.
    if (const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

template <typename T>
T Get(std::string_view key, T defaultValue) {
    std::unique_lock<std::mutex> lock;
    auto& s = Current(lock);
    const auto it = s.values.find(key);
    if (it == s.values.end()) return defaultValue;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return defaultValue;
}

void Set(std::string_view key, Value value) {
    std::unique_lock<std::mutex> lock;
    auto& s = Current(lock);
    const auto it = s.values.find(key);
    if (it == s.values.end()) s.values.emplace(std::string(key), std::move(value));
    else it->second = std::move(value);
    s.dirty = true;
}

}  // namespace

int Settings::GetInt(std::string_view key, int defaultValue) { return Get<int>(key, defaultValue); }
float Settings::GetFloat(std::string_view key, float defaultValue) { return Get<float>(key, defaultValue); }
std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
    return Get<std::string>(key, std::string(defaultValue));
}

void Settings::SetInt(std::string_view key, int value) { Set(key, value); }
void Settings::SetFloat(std::string_view key, float value) { Set(key, value); }
void Settings::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool Settings::HasKey(std::string_view key) {
    std::unique_lock<std::mutex> lock;
    auto& s = Current(lock);
    return s.values.find(key) != s.values.end();
}

void Settings::DeleteKey(std::string_view key) {
    std::unique_lock<std::mutex> lock;
    auto& s = Current(lock);
    const auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    s.dirty = true;
}

void Settings::DeleteAll() {
    std::unique_lock<std::mutex> lock;
    auto& s = Current(lock);
    s.values.clear();
    s.dirty = true;
}

bool Settings::Save() {
    std::unique_lock<std::mutex> lock;
    auto& s = Current(lock);
    // Nothing changed since the file was read or written: it holds the store already, and a
    // scene that saves as it loads writes (and flushes to disk) nothing.
    struct stat st {};
    if (!s.dirty && ::lstat(s.loadedFrom.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    std::string error;
    if (!WriteAtomically(s.loadedFrom, Serialize(s.values), error)) {
        Log::Error("The settings could not be written to {0}: {1}", s.loadedFrom.string(), error);
        return false;
    }
    s.dirty = false;
    return true;
}

void Settings::Reload() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    LoadLocked(s, Paths::SettingsFile());
}

bool Settings::HasUnsavedChanges() {
    std::unique_lock<std::mutex> lock;
    return Current(lock).dirty;
}

std::filesystem::path Settings::File() {
    std::unique_lock<std::mutex> lock;
    return Current(lock).loadedFrom;
}

}  // namespace Engine
