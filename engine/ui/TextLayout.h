#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class Text;

// A text laid out in a box: the lines as drawn, at the size drawn (a text that shrinks to fit
// may be smaller than its font size), each line's width in logical units.
struct TextLines {
    std::vector<std::string> lines;
    std::vector<float> widths;
    float fontSize = 0;
    float lineHeight = 0;
    bool shortened = false;  // the text did not fit: its last line ends with an ellipsis

    float width() const;
    float height() const { return lineHeight * static_cast<float>(lines.size()); }
};

// What a front end knows of its fonts: how wide a run of text is and how high a line, in
// logical units, for a text's face (its font role, bold, italic) at a size. Layout is the same
// code for every front end and the headless runtime; only the metrics differ. The base class
// keeps the layouts it made, so a steady screen measures nothing.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual float Width(const Text& style, std::string_view text, float fontSize) = 0;
    virtual float LineHeight(const Text& style, float fontSize) = 0;

    // The text laid out in a box of this size: wrapped at the box's width (when the text wraps
    // and the width is above 0) between words, a word longer than a line broken between
    // letters (unless the text keeps its words whole); shrunk a unit at a time down to its minimum size while it does
    // not fit; then, if it asks for one, cut after the last line that fits with an ellipsis. A height of 0 or less is
    // unbounded. atFullSize: neither shrunk nor cut, what the text would like (its preferred size).
    const TextLines& Layout(const Text& text, Vector2 box, bool atFullSize = false);
    // Drops the kept layouts (the metrics changed).
    void Forget() { cache_.clear(); }

private:
    TextLines Build(const Text& text, Vector2 box, bool atFullSize);
    std::vector<std::string> Wrap(const Text& text, float maxWidth, float fontSize);
    std::unordered_map<std::string, TextLines> cache_;
};

// Metrics without fonts: a glyph half the font size wide, a line 1.2 font sizes high. The
// engine's tests and a runtime with no front end lay text out with these.
class EstimatedTextMetrics : public TextMetrics {
public:
    float Width(const Text& style, std::string_view text, float fontSize) override;
    float LineHeight(const Text& style, float fontSize) override;
};

}  // namespace Engine
