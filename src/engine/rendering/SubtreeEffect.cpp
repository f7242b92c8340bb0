/*
 * Narrows the draw context for a subtree, either by intersecting its clip with a rectangle or by
 * keeping the factor its alpha is multiplied by. Changes through the setters mark the renderables
 * dirty only when a value really differs.
 */
#include "engine/rendering/SubtreeEffect.h"

#include "engine/assets/LoadContext.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace engine {

void ClipRegion::SetRect(glm::vec2 newMin, glm::vec2 newSize) {
    if (newMin == min && newSize == size) return;
    min = newMin;
    size = newSize;
    Renderable::MarkDirty();
}

void ClipRegion::Apply(DrawContext& ctx) const {
    glm::vec2 localMin, localSize;
    LocalRect(localMin, localSize);
    const Transform& t = GetTransform();
    const glm::vec2 corners[4] = {t.TransformPoint(localMin), t.TransformPoint(localMin + localSize),
                                  t.TransformPoint({localMin.x, localMin.y + localSize.y}),
                                  t.TransformPoint({localMin.x + localSize.x, localMin.y})};
    // All four corners count, since rotation or negative scale can make any of them the extreme. A
    // unit square turned by 45 degrees gives a box about 1.41 wide.
    glm::vec2 lo = corners[0], hi = corners[0];
    for (const auto& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    // Intersects with the clip inherited from above: 0..10 outside and 6..14 here leave 6..10.
    if (ctx.clip.Active()) {
        lo = glm::max(lo, glm::vec2(ctx.clip.x, ctx.clip.y));
        hi = glm::min(hi, glm::vec2(ctx.clip.x + ctx.clip.w, ctx.clip.y + ctx.clip.h));
    }
    // An empty intersection must still clip everything away, not switch clipping off.
    const float w = hi.x - lo.x, h = hi.y - lo.y;
    ctx.clip = w > 0 && h > 0 ? ClipRect{lo.x, lo.y, w, h} : ClipRect{lo.x, lo.y, 1e-9f, 1e-9f};
}

void ClipRegion::Load(const nlohmann::json& data, LoadContext& ctx) {
    // The size is checked first, so a negative one leaves the old rectangle whole, `min` included.
    const glm::vec2 newSize = ctx.Get(data, "size", size);
    if (newSize.x < 0 || newSize.y < 0)
        ctx.Error("size", "must not be negative");
    else
        SetRect(ctx.Get(data, "min", min), newSize);
}

void GroupAlpha::Load(const nlohmann::json& data, LoadContext& ctx) { SetAlpha(ctx.Get(data, "alpha", alpha)); }

void GroupAlpha::SetAlpha(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    if (value == alpha) return;
    alpha = value;
    Renderable::MarkDirty();
}

} // namespace engine
