/*
 * Keeps one notification and its time span, and draws it as a card that slides over the top edge.
 * Show sets the span; Presence turns the current time into a position, CardRect into a rectangle,
 * and Draw paints the shadow, card, bell and texts from that. No animation state advances between
 * frames: the times passed in decide everything, so they must come from the same clock as the one
 * given to Show.
 */
#include "desktop/Banner.h"

#include <algorithm>

#include "app/scenes/Theme.h"
#include "desktop/Painter.h"
#include "desktop/ShapeMesh.h"
#include "desktop/TextRenderer.h"
#include "engine/ui/Text.h"

namespace Desktop {

using Larkspur::Scenes::Theme;

void Banner::Show(std::string title, std::string text, double now, float seconds) {
    title_ = std::move(title);
    text_ = std::move(text);
    shown_ = now;
    // At least 0.5 seconds, so that the slide in and the slide out both fit.
    until_ = now + std::max(seconds, 2 * kSlide);
}

// The nearer end of the span sets the progress, so one formula serves both slides. Halfway through
// a slide, 0.125 seconds from either end, t is 0.5 and the result 0.75.
float Banner::Presence(double now) const {
    if (!visible(now)) return 0;
    const double in = (now - shown_) / kSlide, out = (until_ - now) / kSlide;
    const float t = static_cast<float>(std::clamp(std::min(in, out), 0.0, 1.0));
    return 1 - (1 - t) * (1 - t);  // eases out
}

Engine::Rect Banner::CardRect(double now, Engine::Vector2 screen) const {
    const float margin = 14;
    // With y up, a presence of 1 puts the top edge 14 below the screen's top. At 0 it is raised by
    // 146, which leaves the card's bottom 14 above the screen.
    const float top = screen.y - margin + (1 - Presence(now)) * (kHeight + 2 * margin);
    return {margin, top - kHeight, screen.x - 2 * margin, kHeight};
}

void Banner::Draw(Painter& painter, TextRenderer& text, double now, Engine::Vector2 screen) {
    if (!visible(now)) return;
    const Engine::Rect card = CardRect(now, screen);
    const Engine::Matrix2D identity;
    ShapeMesh mesh;
    // A soft shadow, the card, and an accent strip down its left side.
    mesh.AddRoundedRect({card.x + 2, card.y - 4, card.width, card.height}, 22, {}, 6);
    painter.Fill(mesh, identity, Larkspur::Scenes::Rgb(0x3D2C2E, 0.18f));
    mesh.Clear();
    mesh.AddRoundedRect(card, 22, {}, painter.pixel());
    painter.Fill(mesh, identity, Theme::surface);
    mesh.Clear();
    mesh.AddRoundedRect({card.x + 16, card.y + 18, 64, card.height - 36}, 18, {}, painter.pixel());
    painter.Fill(mesh, identity, Theme::star);

    Engine::Text icon;
    icon.text = "\xF0\x9F\x94\x94";  // a bell
    icon.font = Theme::emojiFont;
    icon.fontSize = 40;
    icon.alignment = Engine::TextAnchor::MiddleCenter;
    text.Draw(painter, icon, {card.x + 16, card.y + 18, 64, card.height - 36}, identity, Engine::Color::White());

    // The bell's box ends 80 from the card's left edge; the texts start 16 after it and stop 18
    // short of the right edge.
    const float left = card.x + 96, width = card.width - 96 - 18;
    Engine::Text heading;
    heading.text = title_;
    heading.font = Theme::headingFont;
    heading.bold = true;
    heading.fontSize = Theme::bodySize;
    // Keeps a long title on one line, away from the body below it.
    heading.wrapping = false;
    heading.alignment = Engine::TextAnchor::LowerLeft;
    text.Draw(painter, heading, {left, card.y + card.height * 0.56f, width, card.height * 0.34f}, identity, Theme::ink);
    Engine::Text body;
    body.text = text_;
    body.font = Theme::bodyFont;
    body.fontSize = Theme::smallSize;
    body.alignment = Engine::TextAnchor::UpperLeft;
    text.Draw(painter, body, {left, card.y + 10, width, card.height * 0.5f}, identity, Theme::inkSoft);
}

}  // namespace Desktop
