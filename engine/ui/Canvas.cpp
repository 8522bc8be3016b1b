/*
 * Resolves the canvas size; an override with one side at 0, such as 300 by 0, is ignored whole.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Object.h"
#include "engine/ui/RectLayout.h"

namespace Engine {

Color Canvas::screenColor = Color::White();

Vector2 Canvas::size() const {
    if (overrideSize.x > 0 && overrideSize.y > 0) return overrideSize;
    return RectLayout::ScreenSize(object().runtime());
}

}  // namespace Engine
