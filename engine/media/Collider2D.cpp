/*
 * The layer is read from the owning object at each call, never stored here.
 */
#include "engine/media/Collider2D.h"

#include "engine/core/Object.h"

namespace Engine {

int Collider2D::layer() const { return object().layer; }

}  // namespace Engine
