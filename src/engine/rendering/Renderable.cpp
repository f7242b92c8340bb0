/*
 * Changes a renderable's colour, reporting real changes through Transform, not MarkDirty.
 */
#include "engine/rendering/Renderable.h"

#include "engine/scene/Transform.h"

namespace engine {

void Renderable::SetColor(const Color& c) {
    if (c == color) return;
    color = c;
    Transform::MarkChanged();
}

} // namespace engine
