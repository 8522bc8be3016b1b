/*
 * Multiplies the speed by the frame time, so the turn doesn't depend on the frame rate.
 */
#include "app/widgets/ImageRotator.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace Larkspur::Utility {

void ImageRotator::OnUpdate() { object().rect.localRotation += rotation * runtime().time().deltaTime; }

// The sign of the sum sets the direction.
void ImageRotator::IncreaseSpeed(float amount) { rotation += amount; }

}  // namespace Larkspur::Utility
