/*
 * Draws a sprite, or part of one, inside its object's rectangle and answers hit tests on it. Draw
 * and Contains both go through DrawnRect, so the area that takes touches follows the rectangle
 * drawn into. Each setter returns early when the value stays the same and otherwise marks the
 * renderable dirty; Load writes the fields directly.
 */
#include "engine/widgets/Image.h"

#include "engine/assets/Choice.h"
#include "engine/assets/LoadContext.h"
#include "engine/scene/Object.h"
#include "engine/widgets/RectTransform.h"

#include <algorithm>

namespace engine {

void Image::SetSprite(const Sprite* s) {
    if (s == sprite) return;
    sprite = s;
    Renderable::MarkDirty();
}

void Image::SetTint(const Color& c) {
    if (c == tint) return;
    tint = c;
    Renderable::MarkDirty();
}

void Image::SetFillAmount(float amount) {
    // Clamped before comparing, so 1.5 on a full image counts as no change.
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount == fillAmount) return;
    fillAmount = amount;
    Renderable::MarkDirty();
}

Rect Image::DrawnRect() const {
    const auto* rect = GetObject().GetComponent<RectTransform>();
    Rect r = rect ? rect->GetRect() : Rect{-50, -50, 100, 100};
    // The tests for sizes above zero keep the divisions below defined.
    if (preserveAspect && sprite && sprite->size.x > 0 && sprite->size.y > 0 && r.width > 0 && r.height > 0) {
        const float aspect = sprite->size.x / sprite->size.y;
        const glm::vec2 c = r.Center();
        // The side too long for the sprite shrinks and the centre stays: a square sprite in a
        // 200x100 rectangle has 2 > 1, so the width becomes 100.
        if (r.width / r.height > aspect)
            r.width = r.height * aspect;
        else
            r.height = r.width / aspect;
        r.x = c.x - r.width / 2;
        r.y = c.y - r.height / 2;
    }
    return r;
}

bool Image::Contains(glm::vec2 world) const {
    // The point goes into local space, so it can be compared with the unrotated, unscaled
    // rectangle. Strips left free by preserveAspect miss, while the unfilled part of a filled
    // image still hits.
    return DrawnRect().Contains(GetTransform().InverseTransformPoint(world));
}

void Image::Draw(DrawContext& ctx) {
    const Rect r = DrawnRect();
    SpriteDrawSpec spec;
    spec.sprite = sprite;
    spec.min = r.Min();
    spec.size = r.Size();
    // Multiplied, so a tint such as Button's leaves the image's own colour untouched.
    spec.color = color * tint;
    spec.sliced = type == Type::Sliced && sprite && sprite->Sliced();
    spec.borderScale = 1; // canvas units are reference pixels, as sprite borders are
    spec.filled = type == Type::Filled;
    spec.fillMethod = fillMethod;
    spec.fillOrigin = fillOrigin;
    spec.fillAmount = fillAmount;
    AppendSprite(ctx, GetTransform().LocalToWorld(), layer, order, spec);
}

void Image::Load(const nlohmann::json& data, LoadContext& ctx) {
    if (auto name = ctx.Get<std::string>(data, "sprite", ""); !name.empty()) {
        sprite = Sprites::Find(name);
        if (!sprite) ctx.Error("sprite", "names no sprite: '" + name + "'");
    }
    // "type" names the component itself, so the way of drawing is "drawMode", as on SpriteRenderer.
    static constexpr Choices<Type, 3> kTypes{
        {{"Simple", Type::Simple}, {"Sliced", Type::Sliced}, {"Filled", Type::Filled}}};
    static constexpr Choices<FillMethod, 3> kFills{{{"Horizontal", FillMethod::Horizontal},
                                                    {"Vertical", FillMethod::Vertical},
                                                    {"Radial360", FillMethod::Radial360}}};
    type = GetChoice(ctx, data, "drawMode", kTypes, type);
    fillMethod = GetChoice(ctx, data, "fillMethod", kFills, fillMethod);
    fillOrigin = ctx.Get(data, "fillOrigin", fillOrigin);
    // Clamped here as well, because Load bypasses SetFillAmount.
    fillAmount = std::clamp(ctx.Get(data, "fillAmount", fillAmount), 0.0f, 1.0f);
    preserveAspect = ctx.Get(data, "preserveAspect", preserveAspect);
    raycastTarget = ctx.Get(data, "raycastTarget", raycastTarget);
    color = ctx.Get(data, "color", color);
    order = ctx.Get(data, "order", order);
}

} // namespace engine
