/*
 * Keeps the drawing settings of one world sprite and turns them, on Draw, into a SpriteDrawSpec
 * from which AppendSprite builds the geometry. The setters return early when nothing changes, so
 * setting the same value again costs no MarkDirty. Load writes the fields directly and marks once
 * at the end.
 */
#include "engine/rendering/SpriteRenderer.h"

#include "engine/assets/Choice.h"
#include "engine/assets/LoadContext.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace engine {

void SpriteRenderer::SetSprite(const Sprite* s) {
    if (s == sprite) return;
    sprite = s;
    MarkDirty();
}

void SpriteRenderer::SetSprite(std::string_view name) { SetSprite(Sprites::Get(name)); }

// Both axes must be set for the override to count. With size {3, 0}, a 200x100 sprite at 100
// pixels per unit measures 2x1 and the 3 is ignored.
glm::vec2 SpriteRenderer::Size() const {
    if (size.x != 0 && size.y != 0) return size;
    if (!sprite) return {0, 0};
    return sprite->size / sprite->pixelsPerUnit;
}

void SpriteRenderer::SetSize(glm::vec2 worldSize) {
    if (worldSize == size) return;
    size = worldSize;
    MarkDirty();
}

void SpriteRenderer::SetMode(DrawMode m) {
    if (m == mode) return;
    mode = m;
    MarkDirty();
}

void SpriteRenderer::SetFlip(bool x, bool y) {
    if (x == flipX && y == flipY) return;
    flipX = x;
    flipY = y;
    MarkDirty();
}

void SpriteRenderer::SetFill(FillMethod method, int origin) {
    if (method == fillMethod && origin == fillOrigin) return;
    fillMethod = method;
    fillOrigin = origin;
    MarkDirty();
}

void SpriteRenderer::SetFillAmount(float amount) {
    // Clamped before the comparison, so 1.5 on an already full bar counts as no change.
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount == fillAmount) return;
    fillAmount = amount;
    MarkDirty();
}

namespace {
constexpr Choices<SpriteRenderer::DrawMode, 3> kModes{{{"Simple", SpriteRenderer::DrawMode::Simple},
                                                       {"Sliced", SpriteRenderer::DrawMode::Sliced},
                                                       {"Filled", SpriteRenderer::DrawMode::Filled}}};
constexpr Choices<FillMethod, 3> kFills{
    {{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}, {"Radial360", FillMethod::Radial360}}};
} // namespace

void SpriteRenderer::Load(const nlohmann::json& data, LoadContext& ctx) {
    if (const auto name = ctx.Get<std::string>(data, "sprite", ""); !name.empty()) {
        // Find and not Get, because Get would log a second line beside the context's error. An
        // unknown name leaves the sprite null, and Draw then adds nothing; an absent or empty name
        // keeps the present sprite.
        sprite = Sprites::Find(name);
        if (!sprite) ctx.Error("sprite", "names no sprite: '" + name + "'");
    }
    color = ctx.Get(data, "color", color);
    size = ctx.Get(data, "size", size);
    mode = GetChoice(ctx, data, "drawMode", kModes, mode);
    flipX = ctx.Get(data, "flipX", flipX);
    flipY = ctx.Get(data, "flipY", flipY);
    fillMethod = GetChoice(ctx, data, "fillMethod", kFills, fillMethod);
    fillOrigin = ctx.Get(data, "fillOrigin", fillOrigin);
    fillAmount = std::clamp(ctx.Get(data, "fillAmount", fillAmount), 0.0f, 1.0f);
    layer = ctx.Get(data, "layer", layer);
    order = ctx.Get(data, "order", order);
    MarkDirty();
}

void SpriteRenderer::Draw(DrawContext& ctx) {
    if (!sprite) return;
    SpriteDrawSpec spec;
    spec.sprite = sprite;
    spec.size = Size();
    glm::vec2 pivot = sprite->pivot;
    // Mirroring the pivot with the picture keeps it on the object's origin. With pivot.x 0.25 and
    // width 4 the rectangle spans -1..3; flipped, the pivot becomes 0.75 and it spans -3..1.
    if (flipX) pivot.x = 1 - pivot.x;
    if (flipY) pivot.y = 1 - pivot.y;
    spec.min = -pivot * spec.size;
    spec.color = color;
    spec.sliced = mode == DrawMode::Sliced;
    // Borders are in reference pixels, so a 10 pixel inset at 100 pixels per unit is 0.1 world
    // units, whatever size the sprite is stretched to.
    spec.borderScale = 1 / sprite->pixelsPerUnit;
    spec.filled = mode == DrawMode::Filled;
    spec.fillMethod = fillMethod;
    spec.fillOrigin = fillOrigin;
    spec.fillAmount = fillAmount;
    spec.flipX = flipX;
    spec.flipY = flipY;
    AppendSprite(ctx, GetTransform().LocalToWorld(), layer, order, spec);
}

} // namespace engine
