/*
 * Finds the raw image once, then shifts its uvRect by speed times frame time, so the drift keeps
 * its pace at any frame rate.
 */
#include "app/widgets/ScrollingImage.h"

#include "engine/core/Runtime.h"
#include "engine/ui/RawImage.h"

namespace Larkspur::Utility {

void ScrollingImage::OnStart() { scrollImage = GetComponent<Engine::RawImage>(); }

void ScrollingImage::OnUpdate() {
    auto& uv = scrollImage->uvRect;
    const float dt = runtime().time().deltaTime;
    uv.x += scrollSpeed.x * dt;
    uv.y += scrollSpeed.y * dt;
}

}  // namespace Larkspur::Utility
