/*
 * Measures text through the page, remembers the results, and draws lines the engine has laid out.
 * Measuring and drawing both choose the face through FaceFor, so a line is drawn in the face it
 * was measured in.
 */
#include "web/CanvasText.h"

#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "web/Canvas2D.h"

namespace Web {

// The order of the tests matters: emoji ignores both styles, a heading ignores italic, and an
// unknown role becomes body text.
CanvasText::Face CanvasText::FaceFor(const std::string& role, bool bold, bool italic) {
    if (role == "emoji") return Emoji;
    if (role == "heading") return bold ? HeadingBold : Heading;
    if (bold && italic) return BodyBoldItalic;
    if (bold) return BodyBold;
    if (italic) return BodyItalic;
    return Body;
}

float CanvasText::Width(const Engine::Text& style, std::string_view text, float fontSize) {
    if (text.empty()) return 0;
    const int face = FaceFor(style.font, style.bold, style.italic);
    // The text goes last in the key, so a '|' inside it cannot be confused with a separator: "Hi"
    // in Body at 24 gives "0|24.000000|Hi".
    std::string key = std::to_string(face);
    key += '|';
    key += std::to_string(fontSize);
    key += '|';
    key += text;
    if (auto it = widths_.find(key); it != widths_.end()) return it->second;
    // Bounds the memory by dropping the whole table; later calls simply measure again.
    if (widths_.size() > 50000) widths_.clear();
    const float w = Canvas2D::MeasureWidth(face, fontSize, std::string(text));
    widths_.emplace(std::move(key), w);
    return w;
}

float CanvasText::LineHeight(const Engine::Text& style, float fontSize) {
    const int face = FaceFor(style.font, style.bold, style.italic);
    const std::string key = std::to_string(face) + '|' + std::to_string(fontSize);
    if (auto it = heights_.find(key); it != heights_.end()) return it->second;
    float h = Canvas2D::LineHeight(face, fontSize);
    if (h <= 0) h = fontSize * 1.2f;
    heights_.emplace(key, h);
    return h;
}

float CanvasText::BlockTop(const Engine::Text& text, const Engine::Rect& local, float blockHeight) {
    const float fTop = Engine::AnchorFractionFromTop(text.alignment);
    // The fraction shares out the free height. In a box from 0 to 100, a block of 40 at 0.5 has
    // its top at 70; a block taller than the box sticks out.
    return local.y + local.height - fTop * (local.height - blockHeight);
}

void CanvasText::Draw(const Engine::Text& text, const Engine::Rect& local, Engine::Color color) {
    if (text.text.empty() || color.a <= 0) return;
    const Engine::TextLines& l = Layout(text, {local.width, local.height});
    const int face = FaceFor(text.font, text.bold, text.italic);
    const float fx = Engine::AnchorFractionX(text.alignment);
    const float top = BlockTop(text, local, l.height());
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        // An empty line draws nothing but keeps its index, so the lines below it stay in place.
        if (l.lines[i].empty()) continue;
        const float lineTop = top - static_cast<float>(i) * l.lineHeight;
        const float left = local.x + fx * (local.width - l.widths[i]);
        Canvas2D::Text(face, l.fontSize, l.lines[i], left, lineTop, l.lineHeight, color);
    }
}

void CanvasText::Clear() {
    widths_.clear();
    heights_.clear();
    Forget();
}

}  // namespace Web
