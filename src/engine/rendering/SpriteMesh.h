#pragma once
// Builds the quads of a sprite drawn into a rectangle: simple, nine-sliced, or filled (a progress bar or a
// radial timer). Shared by the world's SpriteRenderer and the canvas's Image.
#include "engine/rendering/Renderable.h"
#include "engine/rendering/Sprite.h"

#include <glm/mat3x3.hpp>

namespace engine {

enum class FillMethod { Horizontal, Vertical, Radial360 };

struct SpriteDrawSpec {
    const Sprite* sprite = nullptr; // null draws a plain coloured rectangle
    glm::vec2 min{0, 0};            // the rectangle in the object's local units
    glm::vec2 size{0, 0};
    Color color = Color::White();
    bool sliced = false;   // use the sprite's nine-slice border
    float borderScale = 1; // local units per reference pixel of border
    bool filled = false;   // draw only `fillAmount` of it
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;   // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 top, clockwise
    float fillAmount = 1; // 0..1
    bool flipX = false, flipY = false;
};

/// Appends the sprite's quads, transformed by `toWorld`, to the context's list under `layer`/`order`.
void AppendSprite(DrawContext& ctx, const glm::mat3& toWorld, std::int32_t layer, std::int32_t order,
                  const SpriteDrawSpec& spec);

} // namespace engine
