#pragma once
#include <string>

#include "engine/core/Math.h"

namespace Desktop {

class Painter;
class TextRenderer;

// A notification shown over the app at the top of the window for a few seconds, as a phone
// shows a reminder that falls due: it slides in, stays, and slides away. Timed by the frame
// clock. A newer one replaces the one showing.
class Banner {
public:
    static constexpr float kSeconds = 4;
    static constexpr float kSlide = 0.25f;
    static constexpr float kHeight = 118;

    void Show(std::string title, std::string text, double now, float seconds = kSeconds);
    void Hide() { until_ = 0; }
    bool visible(double now) const { return now >= shown_ && now < until_; }
    const std::string& title() const { return title_; }
    const std::string& text() const { return text_; }
    // How far it is in, 0 (out of sight) to 1.
    float Presence(double now) const;
    // The card's rectangle on the screen (y up) at this moment.
    Engine::Rect CardRect(double now, Engine::Vector2 screenSize) const;

    void Draw(Painter& painter, TextRenderer& text, double now, Engine::Vector2 screenSize);

private:
    std::string title_, text_;
    double shown_ = 0;
    double until_ = 0;
};

}  // namespace Desktop
