/*
 * Draws text and emoji through two caches: layouts_ holds wrapped lines split into runs of one
 * face, textures_ holds a picture for each run and each emoji. Draw asks LayoutOf for the runs,
 * RunTexture for their pictures, and hands these to the painter. Fonts and layouts work in output
 * pixels, rectangles in logical units, so Draw divides by the pixel scale. Each lookup stamps its
 * entry with frame_, which EndFrame advances and compares when it sweeps. What the lookups return
 * belongs to the caches and must not be kept across EndFrame.
 */
#include "desktop/TextRenderer.h"

#include "desktop/SdlLibrary.h"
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

// An RGBA surface scaled down by averaging the source pixels under each target pixel, with
// alpha weighting so edges do not darken. Much cleaner than the renderer's bilinear filter
// for the large emoji bitmaps.
SurfaceHandle Downscale(SDL_Surface* src, int w, int h, bool tintable) {
    // RGBA32 puts the bytes in memory as R, G, B, A on either byte order, so the loops below can
    // index channels 0 to 3 directly.
    SurfaceHandle converted(Sdl().SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0));
    if (!converted) return nullptr;
    // A tiny emoji may round to a width of 0; one pixel is the least a surface and the divisions
    // below can work with.
    w = std::max(1, w);
    h = std::max(1, h);
    SurfaceHandle result(Sdl().SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!result) return nullptr;
    SDL_Surface* s = converted.get();
    SDL_Surface* out = result.get();
    Sdl().SDL_LockSurface(s);
    Sdl().SDL_LockSurface(out);
    const auto* sp = static_cast<const Uint8*>(s->pixels);
    auto* dp = static_cast<Uint8*>(out->pixels);
    const float fx = static_cast<float>(s->w) / static_cast<float>(w);
    const float fy = static_cast<float>(s->h) / static_cast<float>(h);
    float brightest = 0;
    std::vector<float> lum;
    if (tintable) lum.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // Each target pixel averages each source pixel its box touches, even in part, so
        // neighbouring boxes may share some. With 2.5 source pixels per target, pixel 0 reads 0 to
        // 2 and pixel 1 reads 2 to 4. The max keeps at least one source row in the box.
        const int y0 = static_cast<int>(std::floor(static_cast<float>(y) * fy));
        const int y1 = std::max(y0 + 1, std::min(s->h, static_cast<int>(std::ceil(static_cast<float>(y + 1) * fy))));
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(std::floor(static_cast<float>(x) * fx));
            const int x1 = std::max(x0 + 1,
                                    std::min(s->w, static_cast<int>(std::ceil(static_cast<float>(x + 1) * fx))));
            float r = 0, g = 0, b = 0, a = 0;
            int n = 0;
            for (int yy = y0; yy < y1; ++yy) {
                const Uint8* row = sp + yy * s->pitch;
                for (int xx = x0; xx < x1; ++xx) {
                    const Uint8* p = row + xx * 4;
                    const float pa = p[3] / 255.0f;
                    // Colour counts by its alpha: an opaque red pixel beside a transparent black
                    // one gives red 255 at alpha 128, not a dark red.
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
            // Coverage is divided by the number of pixels in the box, transparent ones included,
            // while the colour above was divided by the alpha sum.
            const float alpha = n ? a / static_cast<float>(n) : 0;
            if (tintable) {
                const float l = (0.30f * r + 0.59f * g + 0.11f * b) / 255.0f;
                lum[static_cast<std::size_t>(y) * w + x] = l;
                // Only pixels more than half opaque may set the white point, so a faint edge pixel
                // cannot dim the whole picture.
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
                // Faint pixels left out of brightest can exceed it, hence the cap at 1.
                const float l = std::min(1.0f, lum[static_cast<std::size_t>(y) * w + x] * norm);
                // Brightness is squeezed into 0.35 to 1 so dark parts still show the tint: 0
                // becomes 89, 0.5 becomes 172, 1 becomes 255. Alpha stays as the first pass wrote
                // it.
                const auto v = static_cast<Uint8>(std::lround((0.35f + 0.65f * l) * 255.0f));
                d[0] = d[1] = d[2] = v;
            }
    }
    Sdl().SDL_UnlockSurface(out);
    Sdl().SDL_UnlockSurface(s);
    return result;
}

}  // namespace

// The renderer is borrowed and must outlive this object, whose cached textures are made with it.
TextRenderer::TextRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

TextRenderer::~TextRenderer() = default;

void TextRenderer::SetPixelScale(float scale) {
    // Layouts hold run positions and line heights in output pixels, so a new scale makes them
    // stale. Textures stay, since their keys name the pixel size. The comparison has to come
    // before metrics_ takes the new scale.
    if (std::fabs(scale - metrics_.pixelScale()) > 1e-4f) layouts_.clear();
    metrics_.SetPixelScale(scale);
}

// The reference stays valid until the entry is swept by EndFrame or a scale change clears the
// cache; adding other layouts does not move it.
const TextRenderer::Layout& TextRenderer::LayoutOf(const Engine::Text& text, float maxWidth, float maxHeight) {
    const Engine::TextLines& lines = metrics_.Layout(text, {maxWidth, maxHeight});
    const Face face = FontSet::FaceFor(text.font, text.bold, text.italic);
    const int px = metrics_.PixelSize(lines.fontSize);
    // The key is made from the lines after wrapping, not from the box, so two widths that break
    // the text alike share one entry, and a shrunk or shortened text gets its own.
    std::string key;
    key.reserve(text.text.size() + 24);
    key += std::to_string(static_cast<int>(face));
    key += '|';
    key += std::to_string(px);
    for (const std::string& l : lines.lines) {
        key += '\n';
        key += l;
    }
    auto it = layouts_.find(key);
    if (it == layouts_.end()) {
        Layout layout;
        layout.pixelSize = px;
        layout.lineHeight = lines.lineHeight * metrics_.pixelScale();
        for (const std::string& l : lines.lines) {
            Line line;
            line.runs = metrics_.Runs(l, face, px);
            // Runs carry their own x, so the line is as wide as its furthest right edge.
            for (const Run& r : line.runs) line.width = std::max(line.width, r.x + r.width);
            layout.width = std::max(layout.width, line.width);
            layout.lines.push_back(std::move(line));
        }
        it = layouts_.emplace(std::move(key), CachedLayout{std::move(layout), 0}).first;
    }
    it->second.lastUsed = frame_;
    return it->second.layout;
}

Engine::Vector2 TextRenderer::Measure(const Engine::Text& text, float maxWidth) {
    // As Engine::Text::PreferredSize gives it with these metrics.
    const Engine::TextLines& l = metrics_.Layout(text, {maxWidth, 0}, true);
    // Rounds up and adds half a unit, so a width of 40.2 becomes 41.5 and the result is always
    // wider than the text. Empty text stays at 0.
    return {std::ceil(l.width()) + (l.width() > 0 ? 0.5f : 0.0f), l.height()};
}

const TextRenderer::Texture* TextRenderer::RunTexture(const Run& run, int pixelSize) {
    std::string key = std::to_string(static_cast<int>(run.face));
    key += '|';
    key += std::to_string(pixelSize);
    key += '|';
    key += run.text;
    auto it = textures_.find(key);
    // A run that cannot be rendered is cached too, with a null texture, so it is not tried again
    // at each draw; callers check for null.
    if (it == textures_.end()) {
        Texture t;
        if (TTF_Font* font = metrics_.fonts().Get(run.face, pixelSize)) {
            if (SurfaceHandle s{Sdl().TTF_RenderUTF8_Blended(font, run.text.c_str(), SDL_Color{255, 255, 255, 255})}) {
                if (IsEmojiFace(run.face)) {
                    const float k = FontMetrics::EmojiScale(pixelSize);
                    // The emoji face is scaled down here to suit the text size. The new surface is
                    // complete before the assignment frees the old one it was read from.
                    s = Downscale(s.get(), static_cast<int>(std::lround(s->w * k)),
                                  static_cast<int>(std::lround(s->h * k)), false);
                }
                t.texture = TextureFromSurface(renderer_, std::move(s), t.w, t.h);
            }
        }
        it = textures_.emplace(std::move(key), std::move(t)).first;
    }
    it->second.lastUsed = frame_;
    return &it->second;
}

SDL_Texture* TextRenderer::Emoji(const std::string& emoji, int pixelHeight, bool tintable, int* w, int* h) {
    // Sizes are rounded up to a few steps so that animated sizes share textures.
    int px = std::max(4, pixelHeight);
    // Up to 16 each size is kept, up to 48 it goes to the next multiple of 4, above that to the
    // next multiple of 8: 17 becomes 20 and 50 becomes 56. Rounding up means the picture is not
    // smaller than asked.
    if (px > 48) px = (px + 7) / 8 * 8;
    else if (px > 16) px = (px + 3) / 4 * 4;
    // Run keys start with a face number, so these prefixes keep emoji entries apart from them in
    // the shared map.
    std::string key = tintable ? "emoji-tint|" : "emoji|";
    key += std::to_string(px);
    key += '|';
    key += emoji;
    auto it = textures_.find(key);
    if (it == textures_.end()) {
        Texture t;
        if (TTF_Font* font = metrics_.fonts().Get(Face::Emoji, FontSet::kEmojiSize)) {
            if (SurfaceHandle s{Sdl().TTF_RenderUTF8_Blended(font, emoji.c_str(), SDL_Color{255, 255, 255, 255})}) {
                // The height is set to px exactly and the width follows the glyph's shape: a 136
                // by 128 glyph at 32 becomes 34 by 32.
                const float k = static_cast<float>(px) / static_cast<float>(s->h);
                t.texture = TextureFromSurface(
                    renderer_, Downscale(s.get(), static_cast<int>(std::lround(s->w * k)), px, tintable), t.w, t.h);
            }
        }
        it = textures_.emplace(std::move(key), std::move(t)).first;
    }
    it->second.lastUsed = frame_;
    if (w) *w = it->second.w;
    if (h) *h = it->second.h;
    return it->second.texture.get();
}

void TextRenderer::Draw(Painter& painter, const Engine::Text& text, const Engine::Rect& local,
                        const Engine::Matrix2D& world, Engine::Color color) {
    if (text.text.empty() || color.a <= 0) return;
    const Layout& layout = LayoutOf(text, local.width, local.height);
    const float s = metrics_.pixelScale();
    const float lineH = layout.lineHeight / s;
    const float blockH = lineH * static_cast<float>(layout.lines.size());
    const float fx = Engine::AnchorFractionX(text.alignment);
    const float fTop = Engine::AnchorFractionFromTop(text.alignment);
    // The y axis points up, so the block hangs from this top edge. In a rectangle from -50 to 50,
    // a block 40 high with fraction 0.5 starts at 50 - 0.5 * 60 = 20 and ends at -20.
    const float top = local.y + local.height - fTop * (local.height - blockH);
    // Emoji keep their own colours and take only the text's alpha.
    const Engine::Color emojiColor{1, 1, 1, color.a};
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const Line& line = layout.lines[i];
        const float lineTop = top - static_cast<float>(i) * lineH;
        const float left = local.x + fx * (local.width - line.width / s);
        for (const Run& run : line.runs) {
            const Texture* t = RunTexture(run, layout.pixelSize);
            // A run without a picture leaves its space empty, since the others are placed by their
            // own x.
            if (!t || !t->texture) continue;
            const float w = static_cast<float>(t->w) / s, h = static_cast<float>(t->h) / s;
            // Runs sit centred on the line, so emoji line up with the letters beside them.
            const float y = lineTop - (lineH - h) / 2 - h;
            const bool emoji = IsEmojiFace(run.face);
            painter.Texture(t->texture.get(), {left + run.x / s, y, w, h}, world, emoji ? emojiColor : color,
                            {0, 0, 1, 1}, !emoji);
        }
    }
}

void TextRenderer::EndFrame() {
    ++frame_;
    // Keep what was drawn in the last few seconds; sweep now and then, not every frame.
    if (frame_ % 120 != 0) return;
    // Sweeps come every 120 frames, so an unused entry goes when it is between 601 and 720 frames
    // old.
    constexpr std::uint64_t kKeepFrames = 600;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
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
