/*
 * Sends each message that passes the switch and the filter to the console, the open log file and
 * the live captures. Log::Write makes both checks on atomics and then delivers under one
 * process-wide mutex, so the sinks see messages in the same order. The console logger is made at
 * its first use, while the file logger lives from OpenFile to CloseFile. A capture has its own
 * mutex, taken inside the process-wide one during delivery. Printable is separate: callers apply
 * it to text before logging it.
 */
#include "engine/store/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace Engine {
namespace {

// enabled and filter are atomic so that a rejected message costs no lock; the other fields are
// read and changed under mutex. The captures are borrowed pointers, which each Capture adds and
// removes itself.
struct LogState {
    std::mutex mutex;
    std::atomic<bool> enabled{true};
    std::atomic<int> filter{static_cast<int>(LogLevel::Info)};
    bool console = true;
    std::shared_ptr<spdlog::logger> consoleLogger;
    std::shared_ptr<spdlog::logger> fileLogger;
    std::filesystem::path filePath;
    std::vector<Log::Capture*> captures;
};

// Built at the first call, which the language makes thread-safe, so logging also works during
// static initialization.
LogState& State() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

std::shared_ptr<spdlog::logger> MakeConsole() {
    auto sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>("console", sink);
    logger->set_pattern("[%l] %v");
    // Lets every level through, since Log::Write has already applied the filter. Flushing from
    // trace up pushes out each line at once.
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::trace);
    return logger;
}

// Moves the log file aside as "<name>.1" (replacing the one before; a link is moved, never
// followed).
void MoveAside(const std::filesystem::path& file) {
    const std::string aside = file.string() + ".1";
    if (::rename(file.c_str(), aside.c_str()) != 0)
        throw std::runtime_error(fmt::format("{0} cannot be moved aside: {1}", file.string(), std::strerror(errno)));
}

// Opens the log file for appending, never through a symbolic link and never blocking; a file
// past `maxSize`, or anything but a regular file in its place, is moved aside and a fresh file
// begun. `note` says what was moved aside, if it was not a full log.
int OpenLogFile(const std::filesystem::path& file, std::uintmax_t maxSize, std::uint64_t& size, std::string& note) {
    // Each pass either returns a descriptor, throws, or moves the obstacle aside and tries again.
    // For a full log the first pass renames it and the second creates an empty file and returns
    // it. The bound ends the loop if something keeps putting an obstacle back.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(file.c_str(),
                              O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
        if (fd < 0) {
            // A directory in the file's place gives EISDIR, which is thrown and not moved aside.
            const int error = errno;
            // A link (ELOOP), or a pipe with no reader (ENXIO): set aside, start afresh.
            if (error != ELOOP && error != ENXIO)
                throw std::runtime_error(fmt::format("{0}: {1}", file.string(), std::strerror(error)));
            MoveAside(file);
            note = fmt::format("{0} was {1}; it was moved aside as {2}.1 and not followed.", file.filename().string(),
                               error == ELOOP ? "a symbolic link" : "not a regular file", file.filename().string());
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int error = errno;
            ::close(fd);
            throw std::runtime_error(fmt::format("{0}: {1}", file.string(), std::strerror(error)));
        }
        // A pipe that has a reader opens without an error, so it is caught here and not above.
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            MoveAside(file);
            note = fmt::format("{0} was not a regular file; it was moved aside as {0}.1.", file.filename().string());
            continue;
        }
        if (static_cast<std::uintmax_t>(st.st_size) >= maxSize) {
            ::close(fd);
            MoveAside(file);
            continue;
        }
        // Counting starts from what the file already holds, so the limit covers earlier runs too.
        size = static_cast<std::uint64_t>(st.st_size);
        return fd;
    }
    throw std::runtime_error(fmt::format("{0} keeps being replaced", file.string()));
}

// The Player.log sink: appends each line with one write, kept under its size by starting afresh.
class BoundedFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // An exception from OpenLogFile passes through to Log::OpenFile, which reports it.
    BoundedFileSink(std::filesystem::path file, std::uintmax_t maxSize, std::string& note)
        : file_(std::move(file)), maxSize_(maxSize) {
        fd_ = OpenLogFile(file_, maxSize_, size_, note);
    }
    ~BoundedFileSink() override {
        if (fd_ >= 0) ::close(fd_);
    }

protected:
    // base_sink calls this with its own mutex held, so fd_ and size_ need no further lock.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        // Checked before writing, so a line is not split between two files. With a limit of
        // 1048576 and 1048500 bytes written, a 76-byte line still fits exactly, while a 77-byte
        // line starts a new file. The size_ > 0 test lets a line longer than the limit go into an
        // empty file, where moving aside would gain nothing.
        if (fd_ >= 0 && size_ > 0 && size_ + line.size() > maxSize_) {
            ::close(fd_);
            fd_ = -1;
            try {
                MoveAside(file_);
                std::string note;
                fd_ = OpenLogFile(file_, maxSize_, size_, note);
            } catch (const std::exception&) {
                fd_ = -1;  // the console still has every line
            }
        }
        // After a failed move or reopen fd_ stays at -1, and this sink skips the lines that
        // follow.
        if (fd_ < 0) return;
        std::size_t done = 0;
        // write may take only part of the line, so the rest is sent again from done. On an error
        // other than EINTR the remainder is given up, and size_ grows only by what was written.
        while (done < line.size()) {
            const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        size_ += done;
    }
    void flush_() override {}  // every line is written at once

private:
    std::filesystem::path file_;
    std::uintmax_t maxSize_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace

// Backslashes already in the text are copied unchanged, so the result is for reading and cannot be
// turned back into the input with certainty.
std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x20 || c == 0x7F) {
            switch (c) {
                case '\n': out += "\\n"; break;
                case '\t': out += "\\t"; break;
                case '\r': out += "\\r"; break;
                case '\0': out += "\\0"; break;
                default: out += fmt::format("\\x{0:02x}", c);
            }
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A UTF-8 sequence: kept when well formed, except the C1 controls (U+0080 to U+009F).
        std::size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        // Takes the payload bits of the lead byte; each continuation byte then adds six more. For
        // C3 A9, cp starts as 3 and becomes (3 << 6) | 0x29 = 0xE9, so both bytes are kept.
        char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // The length test keeps a sequence cut off at the end of the text from being read past it.
        bool ok = len != 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Refuses overlong forms, surrogates and values beyond Unicode: E0 80 80 decodes to 0,
        // which is below 0x800.
        if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                   (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
            ok = false;
        // Only the lead byte is escaped and scanning resumes at the next one, so E2 followed by
        // "A" gives "\xe2A" and the letter survives.
        if (!ok) {
            out += fmt::format("\\x{0:02x}", c);
            ++i;
            continue;
        }
        if (cp >= 0x80 && cp <= 0x9F) out += fmt::format("\\u{{{0:x}}}", static_cast<unsigned>(cp));
        else out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    if (!s.enabled.load()) return;
    // With the filter at Warning (1), Info (0) is dropped and Error (2) passes.
    if (static_cast<int>(level) < s.filter.load()) return;
    std::lock_guard lock(s.mutex);
    if (s.console) {
        if (!s.consoleLogger) s.consoleLogger = MakeConsole();
        // The message is passed as an argument and not as the format, so braces in it are printed
        // as they are.
        s.consoleLogger->log(ToSpd(level), "{}", message);
    }
    if (s.fileLogger) s.fileLogger->log(ToSpd(level), "{}", message);
    Entry e{level, std::string(message)};
    // Runs under the process-wide mutex, so a capture cannot be detached while it is being filled.
    // Code called from Add must not log, as that would lock the same mutex again.
    for (auto* c : s.captures) c->Add(e);
}

void Log::SetEnabled(bool enabled) { State().enabled = enabled; }
bool Log::IsEnabled() { return State().enabled; }
void Log::SetFilter(LogLevel lowest) { State().filter = static_cast<int>(lowest); }
LogLevel Log::Filter() { return static_cast<LogLevel>(State().filter.load()); }

void Log::SetConsole(bool on) {
    std::lock_guard lock(State().mutex);
    State().console = on;
}

void Log::OpenFile(const std::filesystem::path& file) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Opening the same path again keeps the current sink and its byte count.
    if (s.fileLogger && s.filePath == file) return;
    // The old file is closed before the new one is tried, so a failed open leaves no file logger
    // at all.
    s.fileLogger.reset();
    try {
        std::string note;
        auto sink = std::make_shared<BoundedFileSink>(file, kMaxFileSize, note);
        s.fileLogger = std::make_shared<spdlog::logger>("file", sink);
        s.fileLogger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        s.fileLogger->set_level(spdlog::level::trace);
        s.fileLogger->flush_on(spdlog::level::trace);
        s.filePath = file;
        // Delivered to the sinks directly, because Log::Write would lock the mutex already held
        // here.
        if (!note.empty()) {
            s.fileLogger->log(spdlog::level::warn, "{}", note);
            if (s.console) {
                if (!s.consoleLogger) s.consoleLogger = MakeConsole();
                s.consoleLogger->log(spdlog::level::warn, "{}", note);
            }
            for (auto* c : s.captures) c->Add(Entry{LogLevel::Warning, note});
        }
    } catch (const std::exception& ex) {
        // Logger and path are cleared together, so FilePath is empty after a failure and a retry
        // with the same path is not taken for an open file. The error is not thrown on: the
        // program runs without a log file.
        s.fileLogger.reset();
        s.filePath.clear();
        if (s.console) {
            if (!s.consoleLogger) s.consoleLogger = MakeConsole();
            s.consoleLogger->log(spdlog::level::err, "Could not open the log file: {}", ex.what());
        }
    }
}

void Log::CloseFile() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Dropping the logger destroys its sink, whose destructor closes the descriptor.
    s.fileLogger.reset();
    s.filePath.clear();
}

// Returns a copy made under the lock; it is empty when no file is open.
std::filesystem::path Log::FilePath() {
    std::lock_guard lock(State().mutex);
    return State().filePath;
}

void Log::Attach(Capture* c) {
    std::lock_guard lock(State().mutex);
    State().captures.push_back(c);
}

// Waits for a delivery in progress, so once it returns Log::Write no longer uses the pointer.
void Log::Detach(Capture* c) {
    std::lock_guard lock(State().mutex);
    auto& v = State().captures;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}

Log::Capture::Capture() { Log::Attach(this); }
// The destructor's body runs before the members are destroyed, so entries_ and mutex_ still exist
// until the capture is off the list.
Log::Capture::~Capture() { Log::Detach(this); }

void Log::Capture::Add(const Entry& e) {
    // The readers below take only this mutex, so they can run on one thread while another logs.
    std::lock_guard lock(mutex_);
    entries_.push_back(e);
}

std::vector<Log::Entry> Log::Capture::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

// The match is case-sensitive, and an empty text matches any captured entry, so it is false only
// when there are none.
bool Log::Capture::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.message.find(text) != std::string::npos; });
}

bool Log::Capture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.level == level && e.message.find(text) != std::string::npos; });
}

int Log::Capture::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.level == level; }));
}

void Log::Capture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

// A line break inside a message is kept, so one entry may span several lines.
std::string Log::Capture::Text() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& e : entries_) {
        out += '[';
        out += LogLevelName(e.level);
        out += "] ";
        out += e.message;
        out += '\n';
    }
    return out;
}

}  // namespace Engine
