#include "engine/rendering/SpriteMesh.h"

#include "engine/rendering/Texture.h"

#include <algorithm>
#include <cmath>
#include <glm/vec3.hpp>
#include <numbers>

namespace engine {

namespace {
glm::vec2 Apply(const glm::mat3& m, glm::vec2 p) {
    const glm::vec3 w = m * glm::vec3(p, 1);
    return {w.x, w.y};
}

// The sprite's texture rectangle as (u at the left, v at the bottom, u at the right, v at the top), with
// the flips applied, so that local x/y map linearly onto it.
glm::vec4 OrientedUv(const SpriteDrawSpec& spec) {
    glm::vec4 uv = spec.sprite ? spec.sprite->uv : glm::vec4(0, 0, 1, 1);
    glm::vec4 out{uv.x, uv.w, uv.z, uv.y};
    if (spec.flipX) std::swap(out.x, out.z);
    if (spec.flipY) std::swap(out.y, out.w);
    return out;
}

// Writes one axis-aligned quad covering local [p0, p1] with texture [t0, t1] (both as left/bottom, right/top).
void Quad(DrawVertex* v, const glm::mat3& m, glm::vec2 p0, glm::vec2 p1, glm::vec2 t0, glm::vec2 t1, Color c) {
    v[0] = {Apply(m, {p0.x, p0.y}), {t0.x, t0.y}, c};
    v[1] = {Apply(m, {p1.x, p0.y}), {t1.x, t0.y}, c};
    v[2] = {Apply(m, {p1.x, p1.y}), {t1.x, t1.y}, c};
    v[3] = {Apply(m, {p0.x, p1.y}), {t0.x, t1.y}, c};
}

void Sliced(DrawContext& ctx, const glm::mat3& m, std::int32_t layer, std::int32_t order, const SpriteDrawSpec& s,
            const glm::vec4& uv) {
    const Sprite& sprite = *s.sprite;
    // Insets in local units; when the rectangle is smaller than both borders, they shrink in proportion.
    float l = sprite.border.x * s.borderScale, b = sprite.border.y * s.borderScale;
    float r = sprite.border.z * s.borderScale, t = sprite.border.w * s.borderScale;
    if (l + r > s.size.x && l + r > 0) {
        const float k = s.size.x / (l + r);
        l *= k;
        r *= k;
    }
    if (b + t > s.size.y && b + t > 0) {
        const float k = s.size.y / (b + t);
        b *= k;
        t *= k;
    }
    if (s.flipX) std::swap(l, r);
    if (s.flipY) std::swap(b, t);
    const float xs[4] = {s.min.x, s.min.x + l, s.min.x + s.size.x - r, s.min.x + s.size.x};
    const float ys[4] = {s.min.y, s.min.y + b, s.min.y + s.size.y - t, s.min.y + s.size.y};
    // The same insets in texture units, measured from the oriented edges.
    const float du = (uv.z - uv.x) / std::max(sprite.size.x, 1e-6f),
                dv = (uv.w - uv.y) / std::max(sprite.size.y, 1e-6f);
    const float bl = sprite.border.x, bb = sprite.border.y, br = sprite.border.z, bt = sprite.border.w;
    const float ul = s.flipX ? br : bl, ur = s.flipX ? bl : br, vb = s.flipY ? bt : bb, vt = s.flipY ? bb : bt;
    const float us[4] = {uv.x, uv.x + ul * du, uv.z - ur * du, uv.z};
    const float vs[4] = {uv.y, uv.y + vb * dv, uv.w - vt * dv, uv.w};

    int cells = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            if (xs[x + 1] > xs[x] && ys[y + 1] > ys[y]) ++cells;
    DrawVertex* v =
        ctx.list.AddQuads(sprite.texture, layer, order, ctx.sequence, ctx.clip, static_cast<std::size_t>(cells));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (!(xs[x + 1] > xs[x] && ys[y + 1] > ys[y])) continue;
            Quad(v, m, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, s.color);
            v += 4;
        }
}

// A pie over the rectangle: from the origin side's midpoint, clockwise, `amount` of a full turn. Angles are
// measured in the rectangle's normalised square, so a quarter always ends on a corner.
void Radial(DrawContext& ctx, const glm::mat3& m, std::int32_t layer, std::int32_t order, const SpriteDrawSpec& s,
            const glm::vec4& uv, float amount) {
    const glm::vec2 centre = s.min + s.size * 0.5f;
    const float start = static_cast<float>(s.fillOrigin & 3) * 0.25f; // turns from the top, clockwise
    auto onEdge = [](float turns) {
        const float a = turns * 2 * std::numbers::pi_v<float>;
        const glm::vec2 d{std::sin(a), std::cos(a)};
        return d / std::max(std::abs(d.x), std::abs(d.y));
    };
    glm::vec2 points[7]; // normalised, on the square's boundary
    int n = 0;
    points[n++] = onEdge(start);
    // Corners lie at 1/8, 3/8, 5/8, 7/8 of a turn from the top.
    for (int k = 0; k < 8 && n < 6; ++k) {
        const float corner = 0.125f + 0.25f * static_cast<float>(k);
        const float rel = corner - start;
        if (rel > 0 && rel < amount) points[n++] = onEdge(corner);
    }
    points[n++] = onEdge(start + amount);

    const Texture* texture = s.sprite ? s.sprite->texture : nullptr;
    DrawVertex verts[8];
    int idx[18];
    auto vertex = [&](glm::vec2 q) {
        const glm::vec2 f = q * 0.5f + 0.5f; // 0..1 across the rectangle
        const glm::vec2 local = s.min + f * s.size;
        return DrawVertex{Apply(m, local), {uv.x + (uv.z - uv.x) * f.x, uv.y + (uv.w - uv.y) * f.y}, s.color};
    };
    verts[0] = {Apply(m, centre), {(uv.x + uv.z) * 0.5f, (uv.y + uv.w) * 0.5f}, s.color};
    for (int i = 0; i < n; ++i)
        verts[i + 1] = vertex(points[i]);
    int count = 0;
    for (int i = 0; i + 1 < n; ++i) {
        idx[count++] = 0;
        idx[count++] = i + 1;
        idx[count++] = i + 2;
    }
    ctx.list.AddTriangles(texture, layer, order, ctx.sequence, ctx.clip, verts, static_cast<std::size_t>(n) + 1, idx,
                          static_cast<std::size_t>(count));
}
} // namespace

void AppendSprite(DrawContext& ctx, const glm::mat3& toWorld, std::int32_t layer, std::int32_t order,
                  const SpriteDrawSpec& spec) {
    if (spec.size.x == 0 || spec.size.y == 0 || spec.color.a <= 0) return;
    const glm::vec4 uv = OrientedUv(spec);
    const Texture* texture = spec.sprite ? spec.sprite->texture : nullptr;

    if (spec.filled) {
        const float amount = std::clamp(spec.fillAmount, 0.0f, 1.0f);
        if (amount <= 0) return;
        if (spec.fillMethod == FillMethod::Radial360 && amount < 1)
            return Radial(ctx, toWorld, layer, order, spec, uv, amount);
        glm::vec2 p0 = spec.min, p1 = spec.min + spec.size;
        glm::vec2 t0{uv.x, uv.y}, t1{uv.z, uv.w};
        const bool fromFar = spec.fillOrigin == 1;
        if (spec.fillMethod == FillMethod::Horizontal) {
            if (fromFar) {
                p0.x = p1.x - spec.size.x * amount;
                t0.x = t1.x - (uv.z - uv.x) * amount;
            } else {
                p1.x = p0.x + spec.size.x * amount;
                t1.x = t0.x + (uv.z - uv.x) * amount;
            }
        } else if (spec.fillMethod == FillMethod::Vertical) {
            if (fromFar) {
                p0.y = p1.y - spec.size.y * amount;
                t0.y = t1.y - (uv.w - uv.y) * amount;
            } else {
                p1.y = p0.y + spec.size.y * amount;
                t1.y = t0.y + (uv.w - uv.y) * amount;
            }
        }
        Quad(ctx.list.AddQuads(texture, layer, order, ctx.sequence, ctx.clip, 1), toWorld, p0, p1, t0, t1, spec.color);
        return;
    }
    if (spec.sliced && spec.sprite && spec.sprite->Sliced()) return Sliced(ctx, toWorld, layer, order, spec, uv);
    Quad(ctx.list.AddQuads(texture, layer, order, ctx.sequence, ctx.clip, 1), toWorld, spec.min, spec.min + spec.size,
         {uv.x, uv.y}, {uv.z, uv.w}, spec.color);
}

} // namespace engine
