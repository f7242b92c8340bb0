/*
 * Turns anchors, pivot and sizeDelta into a rectangle and a local position. Sizes are worked out
 * on demand by asking the parent, which asks its own parent, up to the root; nothing is cached, so
 * a change higher up shows at once in GetRect(). Positions change only when Apply() runs.
 */
#include "engine/widgets/RectTransform.h"

#include "engine/assets/LoadContext.h"
#include "engine/scene/Object.h"
#include "engine/widgets/Canvas.h"

namespace engine {

namespace {
// A parent 400 wide, anchors 0 to 1 and a sizeDelta of -20 give 380. Without a parent rectangle,
// sizeDelta alone is the size.
glm::vec2 SizeOf(const RectTransform& r, const RectTransform* parent) {
    const glm::vec2 parentSize = parent ? parent->GetRect().Size() : glm::vec2(0, 0);
    return parentSize * (r.anchorMax - r.anchorMin) + r.sizeDelta;
}
} // namespace

RectTransform* RectTransform::ParentRect() const {
    Object* parent = GetObject().Parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::GetRect() const {
    const glm::vec2 size = SizeOf(*this, ParentRect());
    // The local origin is the pivot: a width of 100 with pivot 0.5 starts at -50.
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::SetSize(glm::vec2 size) {
    const RectTransform* parent = ParentRect();
    const glm::vec2 parentSize = parent ? parent->GetRect().Size() : glm::vec2(0, 0);
    sizeDelta = size - parentSize * (anchorMax - anchorMin);
}

void RectTransform::Apply() {
    const RectTransform* parent = ParentRect();
    if (!parent) {
        // The root of a canvas is placed by its Canvas; any other loose rect stands at its anchored position.
        if (!GetObject().GetComponent<Canvas>()) GetTransform().SetLocalPosition(anchoredPosition);
        return;
    }
    // The parent's rectangle is relative to the parent's pivot, the origin that local positions
    // count from.
    const Rect p = parent->GetRect();
    const glm::vec2 anchorLo = p.Min() + p.Size() * anchorMin;
    const glm::vec2 anchorHi = p.Min() + p.Size() * anchorMax;
    GetTransform().SetLocalPosition(anchorLo + (anchorHi - anchorLo) * pivot + anchoredPosition);
}

// Goes through the Transform, so it shows the positions last applied, not later edits to
// anchoredPosition.
void RectTransform::WorldCorners(glm::vec2 out[4]) const {
    const Rect r = GetRect();
    const Transform& t = GetTransform();
    out[0] = t.TransformPoint({r.x, r.y});
    out[1] = t.TransformPoint({r.x + r.width, r.y});
    out[2] = t.TransformPoint({r.x + r.width, r.y + r.height});
    out[3] = t.TransformPoint({r.x, r.y + r.height});
}

void RectTransform::Awake() { Layout::Install(); }

void RectTransform::Load(const nlohmann::json& data, LoadContext& ctx) {
    anchorMin = ctx.Get(data, "anchorMin", anchorMin);
    anchorMax = ctx.Get(data, "anchorMax", anchorMax);
    pivot = ctx.Get(data, "pivot", pivot);
    anchoredPosition = ctx.Get(data, "anchoredPosition", anchoredPosition);
    sizeDelta = ctx.Get(data, "sizeDelta", sizeDelta);
}

} // namespace engine
