/*
 * Measures text by splitting it into runs of one face, measuring each with SDL_ttf at a whole
 * pixel size and adding up the widths. Width and LineHeight divide by the pixel scale to answer in
 * logical units, while Runs keeps output pixels. Segment makes the split for both Width and Runs,
 * so measured and placed text agree.
 */
#include "desktop/FontMetrics.h"

#include <algorithm>
#include <cmath>

#include "desktop/SdlLibrary.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace Desktop {

using Engine::Utf8;
using Face = FontSet::Face;

namespace {

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x00A0; }

// Code points that belong to the emoji (or letter) before them.
bool Joins(char32_t c) {
    return c == 0x200D || c == 0xFE0F || c == 0xFE0E || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F) || (c >= 0x0300 && c <= 0x036F);
}

}  // namespace

void FontMetrics::SetPixelScale(float scale) {
    // Measurements are divided by the scale, so zero or less becomes 1.
    if (scale <= 0) scale = 1;
    if (std::fabs(scale - scale_) > 1e-4f) Forget();
    scale_ = scale;
}

// FontSet opens the emoji face at kEmojiSize whatever size is asked for, so its measurements are
// scaled: at half of kEmojiSize the factor is 0.5.
float FontMetrics::EmojiScale(int pixelSize) {
    return static_cast<float>(pixelSize) / static_cast<float>(FontSet::kEmojiSize);
}

int FontMetrics::PixelSize(float fontSize) const {
    return std::max(1, static_cast<int>(std::lround(fontSize * scale_)));
}

std::vector<FontMetrics::Run> FontMetrics::Segment(std::string_view text, Face primary) {
    std::vector<Run> runs;
    const Face textFace = IsEmojiFace(primary) ? Face::Body : primary;
    bool afterJoiner = false;
    for (char32_t c : Utf8::Decode(text)) {
        Face f;
        // Joined code points stay in the current run even if its face lacks them, so an emoji
        // sequence is not split between fonts.
        if (!runs.empty() && (Joins(c) || afterJoiner)) f = runs.back().face;
        else if (IsSpace(c)) f = runs.empty() || IsEmojiFace(runs.back().face) ? textFace : runs.back().face;
        else if (fonts_.Provides(primary, c)) f = primary;
        else if (!IsEmojiFace(primary) && fonts_.Provides(Face::Emoji, c)) f = Face::Emoji;
        else if (IsEmojiFace(primary) && fonts_.Provides(Face::Body, c)) f = Face::Body;
        else if (fonts_.Provides(Face::Fallback, c)) f = Face::Fallback;
        else f = textFace;
        afterJoiner = c == 0x200D;
        if (runs.empty() || runs.back().face != f) runs.push_back({{}, f, 0, 0});
        runs.back().text += Utf8::Encode(c);
    }
    return runs;
}

float FontMetrics::RunWidth(const Run& run, int pixelSize) {
    TTF_Font* font = fonts_.Get(run.face, pixelSize);
    if (!font || run.text.empty()) return 0;
    int w = 0, h = 0;
    if (Sdl().TTF_SizeUTF8(font, run.text.c_str(), &w, &h) != 0) return 0;
    return IsEmojiFace(run.face) ? static_cast<float>(w) * EmojiScale(pixelSize) : static_cast<float>(w);
}

std::vector<FontMetrics::Run> FontMetrics::Runs(std::string_view text, Face primary, int pixelSize) {
    std::vector<Run> runs = Segment(text, primary);
    float x = 0;
    for (Run& r : runs) {
        r.x = x;
        r.width = RunWidth(r, pixelSize);
        x += r.width;
    }
    return runs;
}

float FontMetrics::Width(const Engine::Text& style, std::string_view text, float fontSize) {
    const int px = PixelSize(fontSize);
    float w = 0;
    for (const Run& r : Segment(text, FontSet::FaceFor(style.font, style.bold, style.italic))) w += RunWidth(r, px);
    return w / scale_;
}

float FontMetrics::LineHeight(const Engine::Text& style, float fontSize) {
    const Face face = FontSet::FaceFor(style.font, style.bold, style.italic);
    const int px = PixelSize(fontSize);
    if (TTF_Font* font = fonts_.Get(face, px)) {
        float h = static_cast<float>(Sdl().TTF_FontLineSkip(font));
        if (IsEmojiFace(face)) h *= EmojiScale(px);
        return h / scale_;
    }
    // Without a font a line still takes room: 20 pixels give 24 at scale 1.
    return static_cast<float>(px) * 1.2f / scale_;
}

}  // namespace Desktop
