/*
 * Plays a seeded random user against the headless app and reports whether it held up. Run prepares
 * the home, log and device, then loops: it launches the app whenever it has quit, Step makes one
 * weighted random action through the event system and runs some frames, and Tally sorts the new
 * log entries into the report. The runtime, the event system pointer and the report are shared by
 * these methods, and events_ is usable only after Launch. At the end, Run judges the logged errors
 * and the growth in resident memory, and prints the result.
 */
#include "Monkey.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <regex>

#include <fmt/format.h>

#include "app/scenes/App.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/device/Device.h"
#include "engine/store/Paths.h"
#include "engine/store/Settings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIFrame.h"

namespace Monkey {

namespace fs = std::filesystem;
using Engine::Key;
using Engine::LogLevel;
using Engine::Vector2;

namespace {

// Errors a random user causes on purpose or by chance, and why each is the app's sound answer.
struct Refusal {
    // Compared with the output of Shape and not with the raw message, so a number in it has to be
    // written as # and a quoted part as "…".
    const char* shape;  // a prefix of the message's shape
    // Also serves as the sign of a match: ExpectedRefusal skips an entry whose reason is null.
    const char* reason;
};
const Refusal kExpectedRefusals[] = {
    {"Could not resolve all Firebase dependencies: ",
     "a device without the push-messaging and analytics services (the plain desktop): the app says it "
     "cannot use them and goes on without them"},
};

// Step 0 is sampled too, so a run of 20000 steps takes 200 samples, the last at step 19900.
constexpr int kSampleEvery = 100;  // steps between memory samples

}  // namespace

// The temp name draws on random_device and not on rng_, so making a home does not shift the
// choices that the seed fixes. The process id and the random number keep parallel runs apart.
MonkeyRun::MonkeyRun(MonkeyOptions options) : options_(std::move(options)), rng_(options_.seed) {
    if (options_.home.empty()) {
        std::random_device rd;
        options_.home = fs::temp_directory_path() / fmt::format("larkspur-monkey-{0}-{1}", ::getpid(), rd());
        ownsHome_ = true;
    }
}

// The runtime goes first, so that no live app is using the home while it is deleted. A home given
// by the caller is left in place, and the error_code overload keeps a failed removal from throwing
// out of the destructor.
MonkeyRun::~MonkeyRun() {
    runtime_.reset();
    if (ownsHome_) {
        std::error_code ec;
        fs::remove_all(options_.home, ec);
    }
}

const char* MonkeyRun::ExpectedRefusal(const std::string& message) {
    const std::string shape = Shape(message);
    // rfind with position 0 can match only at the start, which makes it a test for a prefix.
    for (const Refusal& r : kExpectedRefusals)
        if (r.reason && shape.rfind(r.shape, 0) == 0) return r.reason;
    return nullptr;
}

std::string MonkeyRun::Shape(const std::string& message) {
    static const std::regex quoted("\"[^\"]*\"");
    static const std::regex number("[0-9]+");
    static const std::regex path("(/[^ /\n]+)+");
    std::string s = std::regex_replace(message, quoted, "\"…\"");
    s = std::regex_replace(s, path, "/…");
    s = std::regex_replace(s, number, "#");
    std::replace(s.begin(), s.end(), '\n', ' ');
    // Bounds the report's lines and map keys. Messages that differ only beyond the first 140 bytes
    // count as one shape.
    if (s.size() > 140) s = s.substr(0, 140) + "…";
    return s;
}

// The first two fields of statm are total and resident size in pages, so 25600 resident pages of
// 4096 bytes give 100 MB. Where the file cannot be read, the result is 0.
double MonkeyRun::ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Both ends are included and lo must not exceed hi, so callers check for an empty list before
// drawing an index. Adding, dropping or moving a draw changes everything a given seed does
// afterwards.
int MonkeyRun::Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

void MonkeyRun::Launch() {
    // As a new process of the app would: the settings read afresh, a runtime configured as the app.
    runtime_.reset();
    // Comes after the old runtime is gone, so nothing of the previous launch is still running when
    // the settings are read again.
    Engine::Settings::Reload();
    runtime_ = std::make_unique<Engine::Runtime>();
    Larkspur::Scenes::App::Configure(*runtime_);
    // Fetched again at each launch, since the old pointer belonged to the runtime just destroyed.
    events_ = Engine::EventSystem::Of(*runtime_);
    // Subscribed before Start so that the loading of the first scene can be counted as well.
    runtime_->sceneLoaded.Subscribe([this](Engine::Scene& scene) { ++report_.scenes[scene.name()]; });
    // Includes the first start: a run in which the app never quits reports 1.
    ++report_.launches;
    runtime_->Start(Larkspur::Scenes::kStartScene);
}

// Stops as soon as the app quits, so a wait or a hold may last fewer frames than asked. The quit
// runtime stays alive until the next Launch, which keeps events_ valid for the rest of the step.
void MonkeyRun::RunFrames(int frames) {
    for (int i = 0; i < frames && !runtime_->hasQuit(); ++i) runtime_->Frame();
}

void MonkeyRun::Tally() {
    for (const auto& e : log_.Entries()) {
        if (e.level == LogLevel::Warning) ++report_.warnings[Shape(e.message)];
        if (e.level != LogLevel::Error) continue;
        if (ExpectedRefusal(e.message)) ++report_.allowed[Shape(e.message)];
        else ++report_.errors[Shape(e.message)];
    }
    // Without this, the next Tally would count the same entries again.
    log_.Clear();
}

// A control must pass both its own check and the frame's interactable flag, while a scroll area
// needs neither. The pointers are not owned, and running a frame may destroy what they point to.
std::vector<Engine::Object*> MonkeyRun::Targets() const {
    std::vector<Engine::Object*> out;
    const Engine::UIFrame frame = events_->BuildFrame();
    for (const Engine::UIElement& e : frame.elements()) {
        const bool control = e.selectable && e.selectable->IsInteractable() && e.interactable;
        const bool scroller = e.object->GetComponent<Engine::ScrollRect>() != nullptr;
        if ((control || scroller) && events_->Reaches(*e.object)) out.push_back(e.object);
    }
    return out;
}

std::string MonkeyRun::RandomText() {
    static const char* kTexts[] = {
        "Ava",
        "Ben",
        "",
        " ",
        "1234",
        "0000",
        "98765",
        "Tidy your room before dinner",
        "\xE2\xAD\x90\xF0\x9F\x90\xB1",      // a star and a cat
        "Zo\xC3\xAB",                        // a letter with a diaeresis
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",  // right-to-left letters
        "e\xCC\x81\xCC\x81\xCC\x81",         // combining marks
        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
        "\"quoted\" {json} \\ back/slash",
        "-5",
        "2147483648",
    };
    return kTexts[Uniform(0, static_cast<int>(std::size(kTexts)) - 1)];
}

// Braces evaluate x before y, whereas function arguments have no fixed order; a seed thus gives
// the same point whatever the compiler.
Vector2 MonkeyRun::RandomPoint() {
    return {static_cast<float>(Uniform(0, static_cast<int>(events_->screenSize.x))),
            static_cast<float>(Uniform(0, static_cast<int>(events_->screenSize.y)))};
}

void MonkeyRun::Step(std::ostream& out) {
    // The limits below are cumulative, so each branch's share is the gap to the previous limit:
    // back 6 in 100, typing 10, other keys 3, taps anywhere 4, drags 5, scrolls 3, waits 5 and
    // controls the remaining 64. Without a focused field, rolls 6 to 15 fall through to the other
    // keys, which then get 13.
    const int roll = Uniform(0, 99);
    auto* selected = events_->selectedObject();
    auto* field = selected ? selected->GetComponent<Engine::InputField>() : nullptr;
    std::string what;
    if (roll < 6) {
        events_->PressKey(Key::Back);
        ++report_.backKeys;
        what = "back";
    } else if (roll < 16 && field && field->isFocused()) {
        // Typing: replace or add text, sometimes end with Enter or rub some out.
        const std::string text = RandomText();
        events_->TypeText(text);
        // Backspace comes in one case of three and Enter in one of two, drawn separately, so about
        // one text in six gets both.
        if (Uniform(0, 2) == 0) events_->PressKey(Key::Backspace);
        if (Uniform(0, 1) == 0) events_->PressKey(Key::Enter);
        ++report_.typed;
        what = "type " + text;
    } else if (roll < 19) {
        static const Key kKeys[] = {Key::Enter, Key::Tab, Key::Backspace, Key::Up, Key::Down, Key::Left, Key::Right};
        // The upper bound is the last index of the seven keys and has to follow the table.
        events_->PressKey(kKeys[Uniform(0, 6)]);
        ++report_.keys;
        what = "key";
    } else if (roll < 23) {
        const Vector2 p = RandomPoint();
        events_->Tap(p);
        // Counted here even when the random point happens to lie on a control.
        ++report_.missedTaps;
        what = fmt::format("tap at {0},{1}", p.x, p.y);
    } else if (roll < 28) {
        // A drag from a control or a list, in a few moves.
        const auto targets = Targets();
        // Only the point is kept, because the frames run during the drag may destroy the object.
        const Vector2 from =
            targets.empty() ? RandomPoint()
                            : events_->ScreenCenter(
                                  *targets[static_cast<std::size_t>(Uniform(0, static_cast<int>(targets.size()) - 1))]);
        const Vector2 by{static_cast<float>(Uniform(-300, 300)), static_cast<float>(Uniform(-500, 500))};
        events_->PointerDown(from);
        // Each move covers a quarter of the way, with a frame before it so the app handles them
        // one at a time. From x 100 by 200, the moves land on 150, 200, 250 and 300, and the
        // release is at 300.
        for (int i = 1; i <= 4; ++i) {
            RunFrames(1);
            events_->PointerMove(
                {from.x + by.x * static_cast<float>(i) / 4, from.y + by.y * static_cast<float>(i) / 4});
        }
        RunFrames(1);
        events_->PointerUp({from.x + by.x, from.y + by.y});
        ++report_.drags;
        what = "drag";
    } else if (roll < 31) {
        events_->Scroll(RandomPoint(), static_cast<float>(Uniform(-5, 5)));
        ++report_.scrolls;
        what = "scroll";
    } else if (roll < 36) {
        // Waiting: the animations, pop-ups and delayed calls run their course.
        const int frames = Uniform(20, 180);
        RunFrames(frames);
        ++report_.waits;
        what = fmt::format("wait {0} frames", frames);
    } else {
        const auto targets = Targets();
        if (targets.empty()) {
            RunFrames(10);
            ++report_.nothingToTap;
            what = "nothing to tap";
        } else {
            Engine::Object* target =
                targets[static_cast<std::size_t>(Uniform(0, static_cast<int>(targets.size()) - 1))];
            // The frames of a hold may destroy the target: it is not touched after them.
            const std::string path = target->path();
            what = "tap " + path;
            if (Uniform(0, 9) == 0) {
                // A hold, for the controls that act on a long press.
                const Vector2 at = events_->ScreenCenter(*target);
                events_->PointerDown(at);
                RunFrames(Uniform(30, 150));
                events_->PointerUp(at);
                what = "hold " + path;
            } else {
                events_->Tap(events_->ScreenCenter(*target));
            }
            ++report_.taps;
        }
    }
    if (options_.verbose) out << report_.steps << ": " << what << '\n';
    // Gives the app time to react before Run tallies the log and the next step looks for targets.
    RunFrames(Uniform(1, 8));
}

// Meant for one call per object, as the counts in report_ are not reset.
MonkeyReport MonkeyRun::Run(std::ostream& out) {
    const auto began = std::chrono::steady_clock::now();
    // The home has to be set before the data path is asked for, and the directory made before the
    // log is opened in it. In a temp home, the log file is deleted along with the run.
    Engine::Paths::SetHome(options_.home);
    fs::create_directories(Engine::Paths::PersistentDataPath());
    Engine::Log::SetConsole(false);
    Engine::Log::OpenFile(Engine::Paths::PersistentDataPath() / "Player.log");
    Engine::Device::Select(options_.device);
    out << fmt::format("larkspur-monkey: seed {0}, {1} steps, device {2}, home {3}\n", options_.seed, options_.steps,
                       options_.device, options_.home.string());
    // Shows the seed at once, so that even a run that crashes can be repeated.
    out.flush();

    std::vector<std::pair<double, double>> samples;  // step, resident MB
    report_.startMb = ResidentMb();
    Launch();
    for (report_.steps = 0; report_.steps < options_.steps; ++report_.steps) {
        // A quit during the previous step is noticed only here, after its log was tallied.
        if (runtime_->hasQuit()) Launch();
        Step(out);
        Tally();
        if (report_.steps % kSampleEvery == 0) {
            const double mb = ResidentMb();
            samples.emplace_back(report_.steps, mb);
            report_.peakMb = std::max(report_.peakMb, mb);
        }
    }
    if (!runtime_->hasQuit()) {
        // Done before the last Tally so that errors logged while quitting still count.
        runtime_->Quit();
        RunFrames(1);
    }
    Tally();
    runtime_.reset();
    Engine::Log::CloseFile();
    report_.endMb = ResidentMb();
    report_.peakMb = std::max(report_.peakMb, report_.endMb);
    report_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    // Memory after the warm-up: the slope by least squares and the growth from first to last.
    std::vector<std::pair<double, double>> kept;
    // With 20000 steps this keeps the 180 samples from step 2000 on. Runs of 200 steps or fewer
    // keep at most one, so slope and growth stay 0.
    for (const auto& s : samples)
        if (s.first >= options_.steps / 10.0) kept.push_back(s);
    if (kept.size() >= 2) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& [x, y] : kept) {
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double n = static_cast<double>(kept.size());
        const double denominator = n * sxx - sx * sx;
        // Turns MB per step into KB per 1000 steps. Samples of 50 MB at step 100 and 50.1 MB at
        // step 200 give 10 / 10000 = 0.001 MB per step, hence 1024. The slope is only reported;
        // the growth decides the result.
        if (denominator > 0) report_.slopeKbPer1000Steps = (n * sxy - sx * sy) / denominator * 1024.0 * 1000.0;
        report_.growthMb = kept.back().second - kept.front().second;
    }

    if (!report_.errors.empty()) {
        report_.ok = false;
        report_.failures.emplace_back("errors in the log that are no expected refusal");
    }
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory in its quarantine, so resident memory says nothing
    // about the app here; its leak check at exit stands in.
    constexpr bool kMemoryIsMeaningful = false;
#else
    constexpr bool kMemoryIsMeaningful = true;
#endif
    if (kMemoryIsMeaningful && report_.growthMb > options_.maxGrowthMb) {
        report_.ok = false;
        report_.failures.push_back(fmt::format("resident memory grew by {0:.1f} MB after the warm-up (limit {1} MB)",
                                               report_.growthMb, options_.maxGrowthMb));
    }

    out << fmt::format(
        "steps {0}: {1} taps on controls, {2} taps anywhere, {3} back keys, {4} texts typed, {5} other "
        "keys, {6} drags, {7} scrolls, {8} waits, {9} with no control to tap; {10} launches; {11:.1f} s\n",
        report_.steps, report_.taps, report_.missedTaps, report_.backKeys, report_.typed, report_.keys, report_.drags,
        report_.scrolls, report_.waits, report_.nothingToTap, report_.launches, report_.seconds);
    out << "scenes loaded:";
    for (const auto& [name, count] : report_.scenes) out << fmt::format(" {0} {1}", name, count);
    out << '\n';
    out << fmt::format(
        "memory: start {0:.1f} MB, peak {1:.1f} MB, end {2:.1f} MB, slope {3:.1f} KB per 1000 steps, "
        "growth after warm-up {4:.1f} MB\n",
        report_.startMb, report_.peakMb, report_.endMb, report_.slopeKbPer1000Steps, report_.growthMb);
    if (!kMemoryIsMeaningful) out << "memory: not checked under AddressSanitizer (its quarantine keeps freed memory)\n";
    auto list = [&](const char* title, const std::map<std::string, int>& counts) {
        int total = 0;
        for (const auto& [_, c] : counts) total += c;
        out << fmt::format("{0}: {1}\n", title, total);
        for (const auto& [shape, c] : counts) out << fmt::format("  {0:>6}  {1}\n", c, shape);
    };
    list("errors", report_.errors);
    list("expected refusals", report_.allowed);
    // The keys are shapes already, and shaping them again leaves the prefix that is matched
    // unchanged.
    for (const auto& [shape, _] : report_.allowed)
        if (const char* why = ExpectedRefusal(shape)) out << "    (" << why << ")\n";
    list("warnings", report_.warnings);
    out << (report_.ok ? "result: passed\n" : "result: FAILED\n");
    for (const auto& f : report_.failures) out << "  " << f << '\n';
    return report_;
}

}  // namespace Monkey
