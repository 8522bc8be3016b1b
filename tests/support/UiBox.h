#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace TestSupport {

// A child box with its lower-left corner at (x, y) of its parent and the given size.
inline Engine::Object& Box(Engine::Object& parent, const std::string& name, Engine::Rect r) {
    auto& o = parent.AddChild(name);
    o.rect.anchorMin = o.rect.anchorMax = {0, 0};
    o.rect.pivot = {0, 0};
    o.rect.anchoredPosition = {r.x, r.y};
    o.rect.sizeDelta = {r.width, r.height};
    return o;
}

}  // namespace TestSupport
