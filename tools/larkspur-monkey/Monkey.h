#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/store/Log.h"

namespace Engine {
class EventSystem;
class Object;
class Runtime;
}  // namespace Engine

namespace Monkey {

struct MonkeyOptions {
    int steps = 20000;
    std::uint32_t seed = 1;
    std::filesystem::path home;      // a fresh temp home when empty
    std::string device = "desktop";  // or "android", the simulated Android device
    // The run fails when the resident memory grows by more than this over the run (after the
    // first tenth, which warms up the caches).
    double maxGrowthMb = 32;
    bool verbose = false;  // prints every step
};

// What a run saw, for its report.
struct MonkeyReport {
    int steps = 0;
    int taps = 0, missedTaps = 0, backKeys = 0, typed = 0, drags = 0, scrolls = 0, waits = 0, keys = 0;
    int nothingToTap = 0;                // tap steps that found no control within reach
    int launches = 0;                    // the app started again after it quit
    std::map<std::string, int> scenes;   // scene name -> loads seen
    std::map<std::string, int> errors;   // message shape -> count
    std::map<std::string, int> allowed;  // errors passed by the list of expected refusals
    std::map<std::string, int> warnings;
    double startMb = 0, peakMb = 0, endMb = 0;
    double slopeKbPer1000Steps = 0;  // least squares over the samples after the warm-up
    double growthMb = 0;             // the last sample less the first after the warm-up
    double seconds = 0;
    bool ok = true;
    std::vector<std::string> failures;
};

// A random user: taps random visible, interactable controls through the event system, presses
// back, types into focused fields, drags and scrolls, and waits, across every scene the app
// reaches, starting the app again when it quits. The seed fixes every choice.
class MonkeyRun {
public:
    explicit MonkeyRun(MonkeyOptions options);
    ~MonkeyRun();
    MonkeyReport Run(std::ostream& out);

    // An error in the log that a random user is expected to cause, with the reason it is
    // acceptable; nullptr when the message is a fault.
    static const char* ExpectedRefusal(const std::string& message);
    // A message with its numbers and quoted parts blotted out, so repeats count together.
    static std::string Shape(const std::string& message);
    static double ResidentMb();

private:
    void Launch();
    void Step(std::ostream& out);
    void RunFrames(int frames);
    void Tally();
    std::vector<Engine::Object*> Targets() const;
    std::string RandomText();
    Engine::Vector2 RandomPoint();
    int Uniform(int lo, int hi);

    MonkeyOptions options_;
    MonkeyReport report_;
    std::mt19937 rng_;
    std::unique_ptr<Engine::Runtime> runtime_;
    Engine::EventSystem* events_ = nullptr;
    Engine::Log::Capture log_;
    const void* lastScene_ = nullptr;
    bool ownsHome_ = false;
};

}  // namespace Monkey
