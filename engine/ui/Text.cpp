/*
 * Connects text elements to the metrics that lay them out, and feeds the fields that affect their
 * drawing into the frame's hash.
 */
#include "engine/ui/Text.h"

#include <cmath>

namespace Engine {

namespace {
TextMetrics* g_metrics = nullptr;
EstimatedTextMetrics& Estimate() {
    static EstimatedTextMetrics estimate;
    return estimate;
}
}  // namespace

void Text::SetMetrics(TextMetrics* metrics) {
    g_metrics = metrics;
    // Kept layouts are keyed by text, style and box but not by the fonts behind the widths, so old
    // ones could otherwise be returned.
    if (metrics) metrics->Forget();
}

TextMetrics& Text::Metrics() { return g_metrics ? *g_metrics : Estimate(); }

const TextLines& Text::Lines(Vector2 box) const { return Metrics().Layout(*this, box); }

Vector2 Text::PreferredSize(float maxWidth) const {
    // Height 0 means unbounded, and true keeps the text from being shrunk or cut.
    const TextLines& l = Metrics().Layout(*this, {maxWidth, 0}, true);
    // A hair more than the widest line, so a box sized by this never wraps the text again.
    return {std::ceil(l.width()) + (l.width() > 0 ? 0.5f : 0.0f), l.height()};
}

void Text::AddDrawState(DrawStateHash& hash) const {
    Graphic::AddDrawState(hash);
    hash.Add(std::string_view(text));
    hash.Add(std::string_view(font));
    hash.Add(fontSize);
    hash.Add(minFontSize);
    hash.Add(ellipsis);
    hash.Add(static_cast<std::uint64_t>(alignment));
    hash.Add(wrapping);
    hash.Add(breakWords);
    hash.Add(bold);
    hash.Add(italic);
}

}  // namespace Engine
