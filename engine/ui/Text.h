#pragma once
#include <functional>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace Engine {

// A text element: UTF-8 text drawn by the renderer in its rectangle.
class Text : public Graphic {
public:
    std::string text;
    float fontSize = 24;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrapping = true;
    bool bold = false;
    bool italic = false;
    std::string font;  // empty: the renderer's default font

    // The size the text wants: width of its longest line and the height of its lines, wrapped
    // at maxWidth when wrapping (maxWidth <= 0: unbounded). Uses the measurer when the front end
    // has set one, otherwise an estimate from the font size.
    Vector2 PreferredSize(float maxWidth) const;
    // Set by a front end that has real font metrics.
    static std::function<Vector2(const Text&, float maxWidth)> measurer;
};

}  // namespace Engine
