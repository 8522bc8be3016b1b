#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

// Resizes its object to the size its content wants (its layout group, or its text), along the
// axes that fit; the UI frame applies it before placing the object.
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void Fit(Vector2 parentSize);
};

}  // namespace Engine
