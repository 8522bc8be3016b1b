#include "desktop/TextRenderer.h"

#include "desktop/SurfaceTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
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

// An RGBA surface scaled down by averaging the source pixels under each target pixel, with
// alpha weighting so edges do not darken. Much cleaner than the renderer's bilinear filter
// for the large emoji bitmaps.
SDL_Surface* Downscale(SDL_Surface* src, int w, int h, bool tintable) {
    SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) return nullptr;
    w = std::max(1, w);
    h = std::max(1, h);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    SDL_LockSurface(s);
    SDL_LockSurface(out);
    const auto* sp = static_cast<const Uint8*>(s->pixels);
    auto* dp = static_cast<Uint8*>(out->pixels);
    const float fx = static_cast<float>(s->w) / static_cast<float>(w);
    const float fy = static_cast<float>(s->h) / static_cast<float>(h);
    float brightest = 0;
    std::vector<float> lum;
    if (tintable) lum.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const int y0 = static_cast<int>(std::floor(static_cast<float>(y) * fy));
        const int y1 = std::max(y0 + 1, std::min(s->h, static_cast<int>(std::ceil(static_cast<float>(y + 1) * fy))));
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(std::floor(static_cast<float>(x) * fx));
            const int x1 = std::max(x0 + 1, std::min(s->w, static_cast<int>(std::ceil(static_cast<float>(x + 1) * fx))));
            float r = 0, g = 0, b = 0, a = 0;
            int n = 0;
            for (int yy = y0; yy < y1; ++yy) {
                const Uint8* row = sp + yy * s->pitch;
                for (int xx = x0; xx < x1; ++xx) {
                    const Uint8* p = row + xx * 4;
                    const float pa = p[3] / 255.0f;
                    r += p[0] * pa;
                    g += p[1] * pa;
                    b += p[2] * pa;
                    a += pa;
                    ++n;
                }
            }
            Uint8* d = dp + y * out->pitch + x * 4;
            if (a > 0) {
                r /= a;
                g /= a;
                b /= a;
            }
            const float alpha = n ? a / static_cast<float>(n) : 0;
            if (tintable) {
                const float l = (0.30f * r + 0.59f * g + 0.11f * b) / 255.0f;
                lum[static_cast<std::size_t>(y) * w + x] = l;
                if (alpha > 0.5f) brightest = std::max(brightest, l);
            }
            d[0] = static_cast<Uint8>(std::lround(r));
            d[1] = static_cast<Uint8>(std::lround(g));
            d[2] = static_cast<Uint8>(std::lround(b));
            d[3] = static_cast<Uint8>(std::lround(alpha * 255.0f));
        }
    }
    if (tintable) {
        // Shading kept, hue dropped, the brightest part white: the colour drawn with is the
        // colour seen.
        const float norm = brightest > 0 ? 1.0f / brightest : 1.0f;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Uint8* d = dp + y * out->pitch + x * 4;
                const float l = std::min(1.0f, lum[static_cast<std::size_t>(y) * w + x] * norm);
                const auto v = static_cast<Uint8>(std::lround((0.35f + 0.65f * l) * 255.0f));
                d[0] = d[1] = d[2] = v;
            }
    }
    SDL_UnlockSurface(out);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return out;
}

}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

TextRenderer::~TextRenderer() {
    for (auto& [key, t] : textures_)
        if (t.texture) SDL_DestroyTexture(t.texture);
}

void TextRenderer::SetPixelScale(float scale) {
    if (scale <= 0) scale = 1;
    if (std::fabs(scale - scale_) > 1e-4f) layouts_.clear();
    scale_ = scale;
}

float TextRenderer::EmojiScale(int pixelSize) const {
    return static_cast<float>(pixelSize) / static_cast<float>(FontSet::kEmojiSize);
}

std::vector<TextRenderer::Run> TextRenderer::Segment(const std::string& text, Face primary) {
    std::vector<Run> runs;
    const Face textFace = IsEmojiFace(primary) ? Face::Body : primary;
    bool afterJoiner = false;
    for (char32_t c : Utf8::Decode(text)) {
        Face f;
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

float TextRenderer::RunWidth(const Run& run, int pixelSize) {
    TTF_Font* font = fonts_.Get(run.face, pixelSize);
    if (!font || run.text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, run.text.c_str(), &w, &h) != 0) return 0;
    return IsEmojiFace(run.face) ? static_cast<float>(w) * EmojiScale(pixelSize) : static_cast<float>(w);
}

float TextRenderer::Width(const std::string& text, Face primary, int pixelSize) {
    float w = 0;
    for (const Run& r : Segment(text, primary)) w += RunWidth(r, pixelSize);
    return w;
}

TextRenderer::Layout TextRenderer::Build(const std::string& text, Face primary, int pixelSize, float maxWidthPx) {
    Layout layout;
    layout.pixelSize = pixelSize;
    if (TTF_Font* font = fonts_.Get(primary, pixelSize)) {
        layout.lineHeight = static_cast<float>(TTF_FontLineSkip(font));
        if (IsEmojiFace(primary)) layout.lineHeight *= EmojiScale(pixelSize);
    } else {
        layout.lineHeight = static_cast<float>(pixelSize) * 1.2f;
    }
    const bool wrap = maxWidthPx > 0;
    for (const std::string& paragraph : Utf8::SplitLines(text)) {
        if (!wrap) {
            AddLine(layout, paragraph, primary);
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
            if (Width(candidate, primary, pixelSize) <= maxWidthPx) {
                current = std::move(candidate);
                continue;
            }
            if (!current.empty()) {
                AddLine(layout, current, primary);
                current.clear();
            }
            // A word wider than the line is broken between code points.
            while (!word.empty() && Width(word, primary, pixelSize) > maxWidthPx) {
                const auto cps = Utf8::Decode(word);
                std::size_t fit = 1;
                while (fit < cps.size() &&
                       Width(Utf8::Encode(std::vector<char32_t>(cps.begin(), cps.begin() + static_cast<long>(fit + 1))),
                             primary, pixelSize) <= maxWidthPx)
                    ++fit;
                AddLine(layout, Utf8::Encode(std::vector<char32_t>(cps.begin(), cps.begin() + static_cast<long>(fit))),
                        primary);
                word = Utf8::Encode(std::vector<char32_t>(cps.begin() + static_cast<long>(fit), cps.end()));
            }
            current = std::move(word);
        }
        AddLine(layout, current, primary);
    }
    return layout;
}

void TextRenderer::AddLine(Layout& layout, const std::string& text, Face primary) {
    Line line;
    line.runs = Segment(text, primary);
    float x = 0;
    for (Run& r : line.runs) {
        r.x = x;
        r.width = RunWidth(r, layout.pixelSize);
        x += r.width;
    }
    line.width = x;
    layout.width = std::max(layout.width, x);
    layout.lines.push_back(std::move(line));
}

const TextRenderer::Layout& TextRenderer::LayoutOf(const Engine::Text& text, float maxWidth) {
    const Face face = FontSet::FaceFor(text.font, text.bold, text.italic);
    const int px = std::max(1, static_cast<int>(std::lround(text.fontSize * scale_)));
    const float wrapPx = text.wrapping && maxWidth > 0 ? std::floor(maxWidth * scale_ + 0.5f) : 0;
    std::string key;
    key.reserve(text.text.size() + 24);
    key += std::to_string(static_cast<int>(face));
    key += '|';
    key += std::to_string(px);
    key += '|';
    key += std::to_string(static_cast<int>(wrapPx));
    key += '|';
    key += text.text;
    auto it = layouts_.find(key);
    if (it == layouts_.end()) it = layouts_.emplace(key, CachedLayout{Build(text.text, face, px, wrapPx), 0}).first;
    it->second.lastUsed = frame_;
    return it->second.layout;
}

Engine::Vector2 TextRenderer::Measure(const Engine::Text& text, float maxWidth) {
    const Layout& l = LayoutOf(text, maxWidth);
    // A hair more than the pixels, so a box sized by this never wraps the text again.
    return {std::ceil(l.width) / scale_ + 0.5f, l.height() / scale_};
}

const TextRenderer::Texture* TextRenderer::RunTexture(const Run& run, int pixelSize) {
    std::string key = std::to_string(static_cast<int>(run.face));
    key += '|';
    key += std::to_string(pixelSize);
    key += '|';
    key += run.text;
    auto it = textures_.find(key);
    if (it == textures_.end()) {
        Texture t;
        if (TTF_Font* font = fonts_.Get(run.face, pixelSize)) {
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, run.text.c_str(), SDL_Color{255, 255, 255, 255})) {
                SDL_Surface* use = s;
                if (IsEmojiFace(run.face)) {
                    const float k = EmojiScale(pixelSize);
                    use = Downscale(s, static_cast<int>(std::lround(s->w * k)), static_cast<int>(std::lround(s->h * k)), false);
                    SDL_FreeSurface(s);
                }
                t.texture = TextureFromSurface(renderer_, use, t.w, t.h);
            }
        }
        it = textures_.emplace(std::move(key), t).first;
    }
    it->second.lastUsed = frame_;
    return &it->second;
}

SDL_Texture* TextRenderer::Emoji(const std::string& emoji, int pixelHeight, bool tintable, int* w, int* h) {
    // Sizes are rounded up to a few steps so that animated sizes share textures.
    int px = std::max(4, pixelHeight);
    if (px > 48) px = (px + 7) / 8 * 8;
    else if (px > 16) px = (px + 3) / 4 * 4;
    std::string key = tintable ? "emoji-tint|" : "emoji|";
    key += std::to_string(px);
    key += '|';
    key += emoji;
    auto it = textures_.find(key);
    if (it == textures_.end()) {
        Texture t;
        if (TTF_Font* font = fonts_.Get(Face::Emoji, FontSet::kEmojiSize)) {
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, emoji.c_str(), SDL_Color{255, 255, 255, 255})) {
                const float k = static_cast<float>(px) / static_cast<float>(s->h);
                SDL_Surface* use = Downscale(s, static_cast<int>(std::lround(s->w * k)), px, tintable);
                SDL_FreeSurface(s);
                t.texture = TextureFromSurface(renderer_, use, t.w, t.h);
            }
        }
        it = textures_.emplace(std::move(key), t).first;
    }
    it->second.lastUsed = frame_;
    if (w) *w = it->second.w;
    if (h) *h = it->second.h;
    return it->second.texture;
}

void TextRenderer::Draw(Painter& painter, const Engine::Text& text, const Engine::Rect& local,
                        const Engine::Matrix2D& world, Engine::Color color) {
    if (text.text.empty() || color.a <= 0) return;
    const Layout& layout = LayoutOf(text, local.width);
    const float s = scale_;
    const float lineH = layout.lineHeight / s;
    const float blockH = lineH * static_cast<float>(layout.lines.size());
    const float fx = Engine::AnchorFractionX(text.alignment);
    const float fTop = Engine::AnchorFractionFromTop(text.alignment);
    const float top = local.y + local.height - fTop * (local.height - blockH);
    const Engine::Color emojiColor{1, 1, 1, color.a};
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const Line& line = layout.lines[i];
        const float lineTop = top - static_cast<float>(i) * lineH;
        const float left = local.x + fx * (local.width - line.width / s);
        for (const Run& run : line.runs) {
            const Texture* t = RunTexture(run, layout.pixelSize);
            if (!t || !t->texture) continue;
            const float w = static_cast<float>(t->w) / s, h = static_cast<float>(t->h) / s;
            // Runs sit centred on the line, so emoji line up with the letters beside them.
            const float y = lineTop - (lineH - h) / 2 - h;
            const bool emoji = IsEmojiFace(run.face);
            painter.Texture(t->texture, {left + run.x / s, y, w, h}, world, emoji ? emojiColor : color, {0, 0, 1, 1},
                            !emoji);
        }
    }
}

void TextRenderer::EndFrame() {
    ++frame_;
    // Keep what was drawn in the last few seconds; sweep now and then, not every frame.
    if (frame_ % 120 != 0) return;
    constexpr std::uint64_t kKeepFrames = 600;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) it = layouts_.erase(it);
        else ++it;
    }
}

}  // namespace Desktop
