#pragma once
#include <functional>
#include <limits>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace Engine {
class Object;
class Runtime;
class Text;
}  // namespace Engine

namespace Larkspur::Info {

// What was just done to a child's work (a task taken off her chart, a star taken back, a new
// week started), offered to be taken back for kSeconds. The offer belongs to the running app,
// not to a screen: going back to the chart list keeps it. A newer offer takes the place of an
// older one, which can then no longer be taken back.
class Undo : public Engine::System {
public:
    static constexpr double kSeconds = 6;

    explicit Undo(Engine::Runtime& runtime) : runtime_(&runtime) {}
    static Undo* Of(const Engine::Runtime& runtime);
    // Offers it in the running app; without one (a tool, a test of a single component) nothing.
    static void Offer(std::string what, std::function<void()> takeBack);

    void Make(std::string what, std::function<void()> takeBack);
    bool offered() const { return static_cast<bool>(takeBack_); }
    const std::string& what() const { return what_; }
    // Which offer it is: each one made has a number of its own.
    unsigned serial() const { return serial_; }
    // What takes the work back, once; the offer ends.
    std::function<void()> Take();
    // Undo pressed: the work taken back now.
    void TakeBackNow();
    // Undo pressed while locked: the offer stands while the login asks for the PIN (the bar's
    // button then takes it back), and for kAfterPin more when the login is cancelled.
    void WaitForPin() { waitsForPin_ = true; }
    static constexpr double kAfterPin = 2;
    // Raised when an offer is made or ends.
    Engine::Event<> OnChanged;

    void EarlyUpdate(Engine::Runtime& runtime) override;
    double NextWakeTime(const Engine::Runtime&) const override {
        return offered() ? endsAt_ : std::numeric_limits<double>::infinity();
    }

private:
    Engine::Runtime* runtime_;
    std::string what_;
    std::function<void()> takeBack_;
    double endsAt_ = 0;  // on the frame clock
    unsigned serial_ = 0;
    bool waitsForPin_ = false;
};

// The bar along the bottom of the screen that shows the offer: what was done and its "Undo".
// It stands aside while a pop-up or a dialog is over the screen (which keeps every tap to
// itself) and comes back when it closes, if the offer still lasts.
class UndoBar : public Engine::Component {
public:
    Engine::Ref<Engine::Object> bar;  // set in the scene
    Engine::Ref<Engine::Text> message;

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void Show();
    // The bar's button: takes the work back (after the PIN while locked).
    void Pressed();

private:
    Engine::Subscription changed_;
    unsigned announced_ = 0;
    bool covered_ = false;
};

}  // namespace Larkspur::Info
