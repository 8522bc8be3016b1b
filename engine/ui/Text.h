#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextLayout.h"

namespace Engine {

// A text element: UTF-8 text drawn by the renderer in its rectangle.
class Text : public Graphic {
public:
    std::string text;
    float fontSize = 24;
    // Above 0 (and below fontSize): a text that does not fit its rectangle is drawn smaller,
    // down to this size.
    float minFontSize = 0;
    // What still does not fit ends with an ellipsis on the last line that does.
    bool ellipsis = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrapping = true;
    // A word longer than a line is broken between letters; false (a name): it stays whole, so
    // it shrinks to fit and then ends with an ellipsis like any text that does not fit.
    bool breakWords = true;
    bool bold = false;
    bool italic = false;
    std::string font;  // empty: the renderer's default font

    // The size the text wants at its font size: width of its longest line and the height of its
    // lines, wrapped at maxWidth when wrapping (maxWidth <= 0: unbounded).
    Vector2 PreferredSize(float maxWidth) const;
    // The text as it is drawn in a box of this size (see TextMetrics::Layout).
    const TextLines& Lines(Vector2 box) const;

    // The metrics layout uses: the front end's real font metrics once it has set them (the
    // window, or the headless app with the same fonts), else the estimate. The metrics must
    // outlive their use; nullptr goes back to the estimate.
    static void SetMetrics(TextMetrics* metrics);
    static TextMetrics& Metrics();

    void AddDrawState(DrawStateHash& hash) const override;
};

}  // namespace Engine
