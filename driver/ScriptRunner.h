#pragma once
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/ScriptParser.h"

namespace Engine {
class Runtime;
class Object;
}  // namespace Engine

namespace Driver {

struct Options {
    // The frame clock advances by this much per frame the driver runs.
    float frameStep = 1.0f / 60.0f;
    // Started when the runtime has no scene yet.
    int startScene = 0;
    // Takes a screenshot of the window into the file; returns an empty string when it worked,
    // else why not. Unset (headless), a `screenshot` step is skipped with a warning.
    std::function<std::string(const std::filesystem::path&)> screenshot;
    // Called after every frame the driver runs: the window draws and handles its events here.
    std::function<void()> afterFrame;
    // Where `dump`, warnings and the echo go; nullptr for standard output.
    std::ostream* output = nullptr;
    // Prints each step before it runs.
    bool echo = false;
    // The app's home for `expect-file`; empty for Engine::Paths::Home().
    std::filesystem::path home;
};

struct Result {
    bool ok = true;
    // "line 12: tap Main/ChartList/NewChartButton: target not found"; empty when ok.
    std::string message;
    int line = 0;  // the failing line; 0 when ok or when the script could not be read
    int stepsRun = 0;
    bool quit = false;  // the app has quit (a `quit` step, or the app itself)
    std::vector<std::string> warnings;
    int exitCode() const { return ok ? 0 : 1; }
};

// Runs a script of user steps against a runtime, headless or in the window. The first step
// that cannot be done stops the run; the result names its line.
class ScriptRunner {
public:
    explicit ScriptRunner(Engine::Runtime& runtime, Options options = {});
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    Result Run(std::string_view scriptText);
    Result RunFile(const std::filesystem::path& file);
    Result Run(const Script& script);

private:
    class Session;
    Engine::Runtime& runtime_;
    Options options_;
};

Result RunScript(Engine::Runtime& runtime, std::string_view scriptText, Options options = {});
Result RunScriptFile(Engine::Runtime& runtime, const std::filesystem::path& file, Options options = {});

}  // namespace Driver
