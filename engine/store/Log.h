#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace Engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

// Text from a file (an id, a name) as it may stand in a log line or a tool's output: control
// characters (a newline could forge a line, an escape could drive the terminal) and bytes that are
// not UTF-8 are written as escapes ("\n", "\t", "\r", "\0", "\x1b", "\u{85}"); everything else
// is left as it is.
std::string Printable(std::string_view text);

// Writes bools the way the app's messages spell them.
inline const char* BoolText(bool value) { return value ? "True" : "False"; }

// The platform log. Class-wide: every component writes here. A master switch turns it off
// altogether; the filter lets through only messages at or above a level. Sinks: the console,
// the Player.log file once it is opened, and any live Capture (for tests).
class Log {
public:
    struct Entry {
        LogLevel level;
        std::string message;
    };

    static void Write(LogLevel level, std::string_view message);
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    // Composite formats with numbered places: Log::Info("Loading Scene {0}", index).
    template <typename A0, typename... A>
    static void Info(fmt::format_string<A0, A...> f, A0&& a0, A&&... a) {
        Write(LogLevel::Info, fmt::format(f, std::forward<A0>(a0), std::forward<A>(a)...));
    }
    template <typename A0, typename... A>
    static void Warning(fmt::format_string<A0, A...> f, A0&& a0, A&&... a) {
        Write(LogLevel::Warning, fmt::format(f, std::forward<A0>(a0), std::forward<A>(a)...));
    }
    template <typename A0, typename... A>
    static void Error(fmt::format_string<A0, A...> f, A0&& a0, A&&... a) {
        Write(LogLevel::Error, fmt::format(f, std::forward<A0>(a0), std::forward<A>(a)...));
    }

    // Master switch: when off, nothing reaches any sink.
    static void SetEnabled(bool enabled);
    static bool IsEnabled();
    // Lowest level that passes.
    static void SetFilter(LogLevel lowest);
    static LogLevel Filter();

    static void SetConsole(bool on);
    // Opens (appending) the log file; a second call moves it. The file is never opened through a
    // symbolic link, and it is kept under kMaxFileSize: past it (at the open or while writing) the
    // file is moved aside as "<name>.1", replacing the one before, and started afresh. Anything
    // but a regular file in its place (a link, a pipe) is moved aside the same way.
    static constexpr std::uintmax_t kMaxFileSize = 1024 * 1024;
    static void OpenFile(const std::filesystem::path& file);
    static void CloseFile();
    static std::filesystem::path FilePath();

    // Collects every message that passes while it lives. Several may be live at once.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        std::vector<Entry> Entries() const;
        bool Contains(std::string_view text) const;
        bool Contains(LogLevel level, std::string_view text) const;
        int Count(LogLevel level) const;
        void Clear();
        // Every message, one a line, "[level] text".
        std::string Text() const;

    private:
        friend class Log;
        void Add(const Entry& e);
        mutable std::mutex mutex_;
        std::vector<Entry> entries_;
    };

private:
    static void Attach(Capture* c);
    static void Detach(Capture* c);
};

const char* LogLevelName(LogLevel level);

}  // namespace Engine
