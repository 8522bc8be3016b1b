#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "desktop/FontSet.h"
#include "engine/ui/TextLayout.h"

namespace Desktop {

// The app's fonts measured with SDL_ttf, at the output's pixel scale: what the window draws
// and what the headless app lays text out with. It needs TTF_Init and no window or renderer,
// so the headless runtime measures text exactly as the window does.
class FontMetrics : public Engine::TextMetrics {
public:
    struct Run {
        std::string text;
        FontSet::Face face;
        float x = 0;      // from the line's start, in output pixels
        float width = 0;  // output pixels
    };

    FontMetrics() = default;
    FontMetrics(const FontMetrics&) = delete;
    FontMetrics& operator=(const FontMetrics&) = delete;

    void SetPixelScale(float scale);
    float pixelScale() const { return scale_; }
    FontSet& fonts() { return fonts_; }

    float Width(const Engine::Text& style, std::string_view text, float fontSize) override;
    float LineHeight(const Engine::Text& style, float fontSize) override;

    // The pixel size a logical font size is rendered at.
    int PixelSize(float fontSize) const;
    // Splits text into runs of one face each, placed from the line's start.
    std::vector<Run> Runs(std::string_view text, FontSet::Face primary, int pixelSize);
    static bool IsEmojiFace(FontSet::Face f) { return f == FontSet::Face::Emoji; }
    static float EmojiScale(int pixelSize);

private:
    std::vector<Run> Segment(std::string_view text, FontSet::Face primary);
    float RunWidth(const Run& run, int pixelSize);

    FontSet fonts_;
    float scale_ = 1;
};

}  // namespace Desktop
