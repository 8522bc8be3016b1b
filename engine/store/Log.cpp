#include "engine/store/Log.h"

#include <algorithm>
#include <atomic>

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace Engine {
namespace {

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
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::trace);
    return logger;
}

}  // namespace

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
    if (static_cast<int>(level) < s.filter.load()) return;
    std::lock_guard lock(s.mutex);
    if (s.console) {
        if (!s.consoleLogger) s.consoleLogger = MakeConsole();
        s.consoleLogger->log(ToSpd(level), "{}", message);
    }
    if (s.fileLogger) s.fileLogger->log(ToSpd(level), "{}", message);
    Entry e{level, std::string(message)};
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
    if (s.fileLogger && s.filePath == file) return;
    s.fileLogger.reset();
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false);
        s.fileLogger = std::make_shared<spdlog::logger>("file", sink);
        s.fileLogger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        s.fileLogger->set_level(spdlog::level::trace);
        s.fileLogger->flush_on(spdlog::level::trace);
        s.filePath = file;
    } catch (const std::exception& ex) {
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
    s.fileLogger.reset();
    s.filePath.clear();
}

std::filesystem::path Log::FilePath() {
    std::lock_guard lock(State().mutex);
    return State().filePath;
}

void Log::Attach(Capture* c) {
    std::lock_guard lock(State().mutex);
    State().captures.push_back(c);
}

void Log::Detach(Capture* c) {
    std::lock_guard lock(State().mutex);
    auto& v = State().captures;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}

Log::Capture::Capture() { Log::Attach(this); }
Log::Capture::~Capture() { Log::Detach(this); }

void Log::Capture::Add(const Entry& e) {
    std::lock_guard lock(mutex_);
    entries_.push_back(e);
}

std::vector<Log::Entry> Log::Capture::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

bool Log::Capture::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.message.find(text) != std::string::npos; });
}

bool Log::Capture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.level == level && e.message.find(text) != std::string::npos;
    });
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
