#include "web/CanvasText.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/Utf8.h"
#include "web/Canvas2D.h"

namespace Web {

using Engine::Utf8;

CanvasText::Face CanvasText::FaceFor(const std::string& role, bool bold, bool italic) {
    if (role == "emoji") return Emoji;
    if (role == "heading") return bold ? HeadingBold : Heading;
    if (bold && italic) return BodyBoldItalic;
    if (bold) return BodyBold;
    if (italic) return BodyItalic;
    return Body;
}

float CanvasText::Width(int face, float size, const std::string& text) {
    if (text.empty()) return 0;
    std::string key = std::to_string(face);
    key += '|';
    key += std::to_string(size);
    key += '|';
    key += text;
    auto it = widths_.find(key);
    if (it != widths_.end()) return it->second;
    const float w = Canvas2D::MeasureWidth(face, size, text);
    widths_.emplace(std::move(key), w);
    return w;
}

CanvasText::Layout CanvasText::Build(const std::string& text, int face, float size, float maxWidth) {
    Layout layout;
    layout.face = face;
    layout.size = size;
    layout.lineHeight = Canvas2D::LineHeight(face, size);
    if (layout.lineHeight <= 0) layout.lineHeight = size * 1.2f;
    auto add = [&](std::string line) {
        const float w = Width(face, size, line);
        layout.width = std::max(layout.width, w);
        layout.lines.push_back({std::move(line), w});
    };
    const bool wrap = maxWidth > 0;
    for (const std::string& paragraph : Utf8::SplitLines(text)) {
        if (!wrap) {
            add(paragraph);
            continue;
        }
        std::string current;
        std::size_t pos = 0;
        while (pos <= paragraph.size()) {
            std::size_t end = paragraph.find(' ', pos);
            if (end == std::string::npos) end = paragraph.size();
            std::string word = paragraph.substr(pos, end - pos);
            pos = end + 1;
            std::string candidate = current.empty() ? word : current + " " + word;
            if (Width(face, size, candidate) <= maxWidth) {
                current = std::move(candidate);
                continue;
            }
            if (!current.empty()) {
                add(current);
                current.clear();
            }
            // A word wider than the line is broken between code points.
            while (!word.empty() && Width(face, size, word) > maxWidth) {
                const auto cps = Utf8::Decode(word);
                std::size_t fit = 1;
                while (fit < cps.size() &&
                       Width(face, size,
                             Utf8::Encode(std::vector<char32_t>(cps.begin(), cps.begin() + static_cast<long>(fit + 1)))) <=
                           maxWidth)
                    ++fit;
                add(Utf8::Encode(std::vector<char32_t>(cps.begin(), cps.begin() + static_cast<long>(fit))));
                word = Utf8::Encode(std::vector<char32_t>(cps.begin() + static_cast<long>(fit), cps.end()));
            }
            current = std::move(word);
        }
        add(current);
    }
    return layout;
}

const CanvasText::Layout& CanvasText::LayoutOf(const Engine::Text& text, float maxWidth) {
    const int face = FaceFor(text.font, text.bold, text.italic);
    const float size = std::max(1.0f, text.fontSize);
    // Widths a hair apart (a layout pass rounding) share a layout.
    const float wrap = text.wrapping && maxWidth > 0 ? std::floor(maxWidth * 4 + 0.5f) / 4 : 0;
    std::string key = std::to_string(face);
    key += '|';
    key += std::to_string(size);
    key += '|';
    key += std::to_string(wrap);
    key += '|';
    key += text.text;
    auto it = layouts_.find(key);
    if (it == layouts_.end()) it = layouts_.emplace(key, Cached{Build(text.text, face, size, wrap), 0}).first;
    it->second.lastUsed = frame_;
    return it->second.layout;
}

Engine::Vector2 CanvasText::Measure(const Engine::Text& text, float maxWidth) {
    const Layout& l = LayoutOf(text, maxWidth);
    // A hair more than the ink, so a box sized by this never wraps the text again.
    return {std::ceil(l.width * 4) / 4 + 0.5f, l.height()};
}

float CanvasText::BlockTop(const Engine::Text& text, const Engine::Rect& local, float blockHeight) {
    const float fTop = Engine::AnchorFractionFromTop(text.alignment);
    return local.y + local.height - fTop * (local.height - blockHeight);
}

void CanvasText::Draw(const Engine::Text& text, const Engine::Rect& local, Engine::Color color) {
    if (text.text.empty() || color.a <= 0) return;
    const Layout& layout = LayoutOf(text, local.width);
    const float fx = Engine::AnchorFractionX(text.alignment);
    const float top = BlockTop(text, local, layout.height());
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const Line& line = layout.lines[i];
        if (line.text.empty()) continue;
        const float lineTop = top - static_cast<float>(i) * layout.lineHeight;
        const float left = local.x + fx * (local.width - line.width);
        Canvas2D::Text(layout.face, layout.size, line.text, left, lineTop, layout.lineHeight, color);
    }
}

void CanvasText::EndFrame() {
    ++frame_;
    if (frame_ % 120 != 0) return;
    constexpr std::uint64_t kKeepFrames = 600;
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) it = layouts_.erase(it);
        else ++it;
    }
    if (widths_.size() > 20000) widths_.clear();
}

void CanvasText::Clear() {
    layouts_.clear();
    widths_.clear();
}

}  // namespace Web
