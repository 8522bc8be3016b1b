#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Text.h"
#include "engine/ui/UserPreferences.h"
#include "engine/ui/Utf8.h"

namespace Engine {

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";
// Layout sizes are compared with this much slack, so a box sized by a measurement holds it.
constexpr float kSlack = 0.5f;
// Enough for every text of a few screens at a few sizes; beyond it the cache starts afresh.
constexpr std::size_t kCacheLimit = 8192;

// Code points that belong to the one before them: joiners, variation selectors, skin tones,
// tags, combining marks. A line is never broken before one.
bool Joins(char32_t c) {
    return c == 0x200D || c == 0xFE0F || c == 0xFE0E || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F) || (c >= 0x0300 && c <= 0x036F);
}

// The code points of a word in pieces that are never split (a letter with its marks, an emoji
// with its joiners).
std::vector<std::string> Clusters(std::string_view word) {
    std::vector<std::string> out;
    bool afterJoiner = false;
    for (char32_t c : Utf8::Decode(word)) {
        if (out.empty() || !(Joins(c) || afterJoiner)) out.emplace_back();
        out.back() += Utf8::Encode(c);
        afterJoiner = c == 0x200D;
    }
    return out;
}

std::string Key(const Text& t, Vector2 box, bool full) {
    std::string key;
    key.reserve(t.text.size() + t.font.size() + 48);
    key += t.font;
    key += '|';
    key += static_cast<char>('@' + (t.bold ? 1 : 0) + (t.italic ? 2 : 0) + (t.wrapping ? 4 : 0) + (t.ellipsis ? 8 : 0) +
                             (full ? 16 : 0) + (t.breakWords ? 0 : 32));
    for (float f : {t.fontSize, t.minFontSize, box.x, box.y, UserPreferences::TextScale()}) {
        key += '|';
        key += std::to_string(std::lround(f * 16));
    }
    key += '|';
    key += t.text;
    return key;
}

}  // namespace

float TextLines::width() const {
    float w = 0;
    for (float x : widths) w = std::max(w, x);
    return w;
}

const TextLines& TextMetrics::Layout(const Text& text, Vector2 box, bool atFullSize) {
    std::string key = Key(text, box, atFullSize);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    if (cache_.size() >= kCacheLimit) cache_.clear();
    return cache_.emplace(std::move(key), Build(text, box, atFullSize)).first->second;
}

std::vector<std::string> TextMetrics::Wrap(const Text& text, float maxWidth, float size) {
    std::vector<std::string> lines;
    for (const std::string& paragraph : Utf8::SplitLines(text.text)) {
        if (maxWidth <= 0) {
            lines.push_back(paragraph);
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
            if (Width(text, candidate, size) <= maxWidth + kSlack) {
                current = std::move(candidate);
                continue;
            }
            if (!current.empty()) {
                lines.push_back(std::move(current));
                current.clear();
            }
            // Only a word longer than a whole line is broken, between letters, where the text
            // allows it; else it stands on its line as it is.
            if (text.breakWords && Width(text, word, size) > maxWidth + kSlack) {
                std::string piece;
                for (std::string& cluster : Clusters(word)) {
                    if (!piece.empty() && Width(text, piece + cluster, size) > maxWidth + kSlack) {
                        lines.push_back(std::move(piece));
                        piece.clear();
                    }
                    piece += cluster;
                }
                word = std::move(piece);
            }
            current = std::move(word);
        }
        lines.push_back(std::move(current));
    }
    return lines;
}

TextLines TextMetrics::Build(const Text& text, Vector2 box, bool atFullSize) {
    const float maxWidth = text.wrapping && box.x > 0 ? box.x : 0;
    const bool boundedHeight = box.y > 0;
    TextLines out;
    // Larger text asked for: every text as large as the person's scale makes it, and where its
    // box has no room for that, smaller again down to the size it was made for (and then to its
    // own smallest), so that a larger text is never cut where the normal one was not.
    const float scale = UserPreferences::TextScale();
    float size = std::max(1.0f, text.fontSize * scale);
    const float ownMin = text.minFontSize > 0 ? std::min(text.minFontSize, text.fontSize)
                                              : std::max(1.0f, text.fontSize);
    const float minSize = atFullSize ? size : (scale > 1 || text.minFontSize > 0 ? std::min(ownMin, size) : size);
    auto lay = [&](float at) {
        out.fontSize = at;
        out.lineHeight = LineHeight(text, at);
        out.lines = Wrap(text, maxWidth, at);
        out.widths.clear();
        for (const std::string& l : out.lines) out.widths.push_back(Width(text, l, at));
    };
    auto fits = [&] {
        return (!boundedHeight || out.height() <= box.y + kSlack) && (box.x <= 0 || out.width() <= box.x + kSlack);
    };
    lay(size);
    while (!fits() && size > minSize) {
        size = std::max(minSize, size - 1);
        lay(size);
    }
    if (fits() || !text.ellipsis || atFullSize) return out;
    // Still too big at the smallest size: keep the lines that fit (at least one) and end the
    // last with an ellipsis, trimmed until it fits the width.
    std::size_t keep = out.lines.size();
    if (boundedHeight && out.lineHeight > 0)
        keep = std::clamp<std::size_t>(static_cast<std::size_t>(std::floor((box.y + kSlack) / out.lineHeight)), 1,
                                       out.lines.size());
    const bool cut = keep < out.lines.size();
    out.lines.resize(keep);
    out.widths.resize(keep);
    for (std::size_t i = 0; i < keep; ++i) {
        const bool last = i + 1 == keep;
        if (box.x <= 0 || (!(last && cut) && out.widths[i] <= box.x + kSlack)) continue;
        std::vector<std::string> clusters = Clusters(out.lines[i]);
        std::string line;
        for (;;) {
            while (!clusters.empty() && clusters.back() == " ") clusters.pop_back();
            line.clear();
            for (const auto& c : clusters) line += c;
            line += kEllipsis;
            if (clusters.empty() || Width(text, line, out.fontSize) <= box.x + kSlack) break;
            clusters.pop_back();
        }
        out.lines[i] = line;
        out.widths[i] = Width(text, line, out.fontSize);
        out.shortened = true;
    }
    return out;
}

float EstimatedTextMetrics::Width(const Text&, std::string_view text, float fontSize) {
    return static_cast<float>(Utf8::CountCodePoints(text)) * fontSize * 0.5f;
}

float EstimatedTextMetrics::LineHeight(const Text&, float fontSize) { return fontSize * 1.2f; }

}  // namespace Engine
