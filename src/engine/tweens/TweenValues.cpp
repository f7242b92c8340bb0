// What each kind of tween reads, writes and computes between its ends.
#include "engine/core/Log.h"
#include "engine/rendering/Renderable.h"
#include "engine/tweens/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>

namespace engine {

namespace {

using Property = TweenManager::Property;
using Kind = TweenManager::Kind;

constexpr float Pi = std::numbers::pi_v<float>;

bool Odd(int k) { return (k & 1) != 0; }

// Create took the target as a void pointer, so the cast must name the type that went in: an Object
// for the transform properties. A property paired with another target type would reinterpret
// unrelated memory.
Transform& TransformOf(const TweenManager::Data& d) { return static_cast<Object*>(d.target)->transform; }
/// A RectTransform tween holds the field it drives, anchoredPosition or sizeDelta.
glm::vec2& FieldOf(const TweenManager::Data& d) { return *static_cast<glm::vec2*>(d.target); }
Renderable& RenderableOf(const TweenManager::Data& d) { return *static_cast<Renderable*>(d.target); }

// Unused components stay 0 in starts, ends and params alike, so they add nothing to the lerp or to
// the length SpeedDuration measures.
glm::vec4 Vec(glm::vec2 v) { return {v.x, v.y, 0, 0}; }
glm::vec4 Vec(float v) { return {v, 0, 0, 0}; }

/// Exact at both ends (lerp(a, b, 1) == b), which a + (b - a) * t is not.
glm::vec4 Lerp(glm::vec4 a, glm::vec4 b, float t) {
    return {std::lerp(a.x, b.x, t), std::lerp(a.y, b.y, t), std::lerp(a.z, b.z, t), std::lerp(a.w, b.w, t)};
}

bool IsRotation(Property p) { return p == Property::Rotation || p == Property::LocalRotation; }

/// A punch or shake runs through this many legs, one waypoint to the next.
int Legs(const TweenManager::Data& d) {
    // The floor of 2 keeps legs - 1 above zero, as the waypoint sizes divide by it. Vibrato 10
    // over 0.5 s gives 5 legs, over 0.1 s the floor of 2, over 30 s the cap of 200.
    return std::clamp(static_cast<int>(static_cast<float>(d.vibrato) * d.duration), 2, 200);
}

/// Smooth in and out of each waypoint.
float Blend(float f) { return (1 - std::cos(Pi * f)) / 2; }

/// The punch's offset from rest, as a fraction of the punch: out to the full punch, then swings to alternate
/// sides that shrink linearly to rest. Elasticity scales the swings past the rest point.
float PunchWave(const TweenManager::Data& d, float t) {
    // Rest at both ends makes the target finish exactly on its start value. The negated test also
    // sends a NaN to rest.
    if (!(t > 0) || t >= 1) return 0;
    const int legs = Legs(d);
    const auto waypoint = [&](int k) -> float {
        if (k <= 0 || k >= legs) return 0;
        // With 5 legs and elasticity 1 the waypoints are 0, 1, -0.75, 0.5, -0.25, 0. Elasticity 0
        // turns the negative ones into 0, so the value returns to rest without crossing it.
        const float size = 1 - static_cast<float>(k - 1) / static_cast<float>(legs - 1);
        return Odd(k) ? size : -size * d.elasticity;
    };
    const float x = t * static_cast<float>(legs);
    // For t just under 1 the product can round up to legs, so the index is held on the last leg.
    // At t = 0.3 with 5 legs, x is 1.5: halfway from waypoint 1 to waypoint 2.
    const int k = std::min(static_cast<int>(x), legs - 1);
    const float a = waypoint(k), b = waypoint(k + 1);
    return a + (b - a) * Blend(x - static_cast<float>(k));
}

// Scrambles the bits so that neighbouring inputs, such as seed + 1 and seed + 2, give unrelated
// results. Unsigned arithmetic wraps, so overflow is well defined.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

/// A number in [0, 1) fixed by the tween's seed and the waypoint, so a frame replays the same shake.
float Noise(std::uint64_t seed, int k) {
    // The shift keeps the top 24 bits, which a float holds exactly, so the quotient cannot round
    // up to 1.
    return static_cast<float>(Mix(seed + static_cast<std::uint64_t>(k)) >> 40) / static_cast<float>(1ull << 24);
}

/// The shake's offset: waypoints at random directions, each turned about half a circle from the last, plus or
/// minus `randomness` degrees; their size falls to nothing when fading out, else only the last one is at rest.
glm::vec2 ShakeOffset(const TweenManager::Data& d, float t) {
    if (!(t > 0) || t >= 1) return {0, 0};
    const int legs = Legs(d);
    const float x = t * static_cast<float>(legs);
    const int leg = std::min(static_cast<int>(x), legs - 1);
    // Both stay at rest unless the loop sets them: a during the first leg, b during the last. That
    // is how the shake leaves from rest and comes back to it, even without fading.
    glm::vec2 a{0, 0}, b{0, 0};
    float angle = Noise(d.seed, 0) * 360;
    // Each angle builds on the one before, so the walk restarts from waypoint 1 on every call and
    // stops once the current leg's two ends are known.
    for (int k = 1; k <= leg + 1 && k < legs; ++k) {
        // Randomness 90 turns by 90 to 270 degrees; 0 turns by exactly 180, a straight line back
        // and forth.
        if (k > 1) angle += 180 + (Noise(d.seed, k) * 2 - 1) * d.randomness;
        const float size = d.fadeOut ? 1 - static_cast<float>(k - 1) / static_cast<float>(legs - 1) : 1;
        const float radians = angle * Pi / 180;
        const glm::vec2 p = glm::vec2(std::cos(radians), std::sin(radians)) * size;
        if (k == leg) a = p;
        if (k == leg + 1) b = p;
    }
    return a + (b - a) * Blend(x - static_cast<float>(leg));
}

} // namespace

// Single-number properties come back in x, PositionY and ScaleY included, and Write expects them
// there too.
glm::vec4 TweenManager::Read(const Data& d) const {
    switch (d.property) {
    case Property::None:
        return glm::vec4(0);
    case Property::Position:
        return Vec(TransformOf(d).Position());
    case Property::PositionX:
        return Vec(TransformOf(d).Position().x);
    case Property::PositionY:
        return Vec(TransformOf(d).Position().y);
    case Property::LocalPosition:
        return Vec(TransformOf(d).LocalPosition());
    case Property::LocalX:
        return Vec(TransformOf(d).LocalPosition().x);
    case Property::LocalY:
        return Vec(TransformOf(d).LocalPosition().y);
    case Property::Rotation:
        return Vec(TransformOf(d).Rotation());
    case Property::LocalRotation:
        return Vec(TransformOf(d).LocalRotation());
    case Property::Scale:
        return Vec(TransformOf(d).LocalScale());
    case Property::ScaleX:
        return Vec(TransformOf(d).LocalScale().x);
    case Property::ScaleY:
        return Vec(TransformOf(d).LocalScale().y);
    case Property::AnchorPos:
        return Vec(FieldOf(d));
    case Property::AnchorX:
        return Vec(FieldOf(d).x);
    case Property::AnchorY:
        return Vec(FieldOf(d).y);
    case Property::SizeDelta:
        return Vec(FieldOf(d));
    case Property::Color: {
        const Color c = RenderableOf(d).GetColor();
        return {c.r, c.g, c.b, c.a};
    }
    case Property::Alpha:
        return Vec(RenderableOf(d).GetColor().a);
    case Property::Float:
        // A number tween without a getter answers its stored start.
        return Vec(d.getFloat ? d.getFloat() : d.start.x);
    case Property::Int:
        return Vec(d.getInt ? static_cast<float>(d.getInt()) : d.start.x);
    }
    return glm::vec4(0);
}

void TweenManager::Write(Data& d, glm::vec4 v) {
    // These replace one axis and keep the other as it is at the moment of writing, so separate X
    // and Y tweens can drive one target together. Both take the new number from v.x.
    const auto withX = [&](glm::vec2 p) { return glm::vec2(v.x, p.y); };
    const auto withY = [&](glm::vec2 p) { return glm::vec2(p.x, v.x); };
    switch (d.property) {
    case Property::None:
        return;
    case Property::Position:
        return TransformOf(d).SetPosition({v.x, v.y});
    case Property::PositionX:
        return TransformOf(d).SetPosition(withX(TransformOf(d).Position()));
    case Property::PositionY:
        return TransformOf(d).SetPosition(withY(TransformOf(d).Position()));
    case Property::LocalPosition:
        return TransformOf(d).SetLocalPosition({v.x, v.y});
    case Property::LocalX:
        return TransformOf(d).SetLocalPosition(withX(TransformOf(d).LocalPosition()));
    case Property::LocalY:
        return TransformOf(d).SetLocalPosition(withY(TransformOf(d).LocalPosition()));
    case Property::Rotation:
        return TransformOf(d).SetRotation(v.x);
    case Property::LocalRotation:
        return TransformOf(d).SetLocalRotation(v.x);
    case Property::Scale:
        return TransformOf(d).SetLocalScale({v.x, v.y});
    case Property::ScaleX:
        return TransformOf(d).SetLocalScale(withX(TransformOf(d).LocalScale()));
    case Property::ScaleY:
        return TransformOf(d).SetLocalScale(withY(TransformOf(d).LocalScale()));
    case Property::AnchorPos:
        // The field is assigned directly, with no setter in between, so the change has to be
        // announced by hand.
        FieldOf(d) = {v.x, v.y};
        return Transform::MarkChanged();
    case Property::AnchorX:
        FieldOf(d).x = v.x;
        return Transform::MarkChanged();
    case Property::AnchorY:
        FieldOf(d).y = v.x;
        return Transform::MarkChanged();
    case Property::SizeDelta:
        FieldOf(d) = {v.x, v.y};
        return Transform::MarkChanged();
    case Property::Color:
        return RenderableOf(d).SetColor({v.x, v.y, v.z, v.w});
    case Property::Alpha:
        // The colour is read afresh, so only alpha changes and another tween may drive the other
        // channels meanwhile.
        return RenderableOf(d).SetColor(RenderableOf(d).GetColor().WithAlpha(v.x));
    case Property::Float:
        if (d.setFloat) d.setFloat(v.x);
        return;
    case Property::Int:
        // Rounds to the nearest whole number, halves away from zero: 1.5 sets 2, where a plain
        // cast would give 1.
        if (d.setInt) d.setInt(static_cast<int>(std::lround(v.x)));
        return;
    }
}

// Works the ends out without storing them in the tween, so SpeedDuration can measure the distance
// through it as well.
void TweenManager::ReadEnds(const Data& d, glm::vec4& start, glm::vec4& end) const {
    // Ends fixed in advance win over param and relative, and the target is not read.
    if (d.endsFixed) {
        start = d.start;
        end = d.end;
        return;
    }
    start = Read(d);
    switch (d.kind) {
    case Kind::Value:
    case Kind::Jump:
        end = d.relative ? start + d.param : d.param;
        // From 350 to 10 the difference of -340 becomes +20, so the end is 370 and the turn is 20
        // degrees forward. Relative turns skip this, so a relative 720 still makes two full turns.
        if (d.kind == Kind::Value && IsRotation(d.property) && d.shortestRotation && !d.relative)
            end.x = start.x + std::remainder(d.param.x - start.x, 360.0f); // the short way round
        break;
    case Kind::Punch:
    case Kind::Shake:
    case Kind::Sequence:
        // These come back to where they began, which also makes the incremental step in Apply
        // zero.
        end = start;
        break;
    }
}

float TweenManager::SpeedDuration(Data& d) {
    if (d.kind != Kind::Value && d.kind != Kind::Jump) {
        log::Warn("only moves and values can be speed-based; the speed is taken as the duration");
        return d.duration;
    }
    glm::vec4 start, end;
    ReadEnds(d, start, end);
    const float speed = d.duration;
    // Here duration still holds units per second: from (0, 0) to (3, 4) at speed 10 takes 0.5 s. A
    // jump is measured along the straight line, without its height. A speed of zero or less gives
    // a duration of 0.
    return speed > 0 ? glm::length(end - start) / speed : 0;
}

void TweenManager::Apply(Data& d, int loop, float progress) {
    // A custom curve takes precedence over the ease. The result may leave 0 to 1 when either
    // overshoots, and the lerp then goes past its ends.
    const float e = d.curve ? d.curve->Evaluate(progress) : Evaluate(d.ease, progress);
    // Each incremental loop starts where the last ended: from 0 to 10, loop 2 adds 20 and runs
    // from 20 to 30.
    const glm::vec4 step =
        d.loopType == LoopType::Incremental ? (d.end - d.start) * static_cast<float>(loop) : glm::vec4(0);
    switch (d.kind) {
    case Kind::Value:
        return Write(d, Lerp(d.start, d.end, e) + step);
    case Kind::Jump: {
        glm::vec4 v = Lerp(d.start, d.end, e) + step;
        // Clamped so that an overshooting ease adds no extra hops. With 2 jumps, e = 0.25 gives
        // hops = 0.5, the top of the first hop.
        const float hops = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(std::max(d.jumpCount, 1));
        const float f = e >= 1 ? 0 : hops - std::floor(hops);
        // A parabola that is 0 at take-off and landing and reaches exactly jumpPower at f = 0.5,
        // on top of the straight path.
        v.y += d.jumpPower * 4 * f * (1 - f);
        return Write(d, v);
    }
    case Kind::Punch:
        return Write(d, d.start + d.param * PunchWave(d, e));
    case Kind::Shake: {
        const glm::vec2 offset = ShakeOffset(d, e);
        // A rotation is one number, so only the sideways part of the offset is used, scaled to
        // degrees.
        if (IsRotation(d.property)) return Write(d, d.start + glm::vec4(offset.x * d.param.x, 0, 0, 0));
        return Write(d, d.start + glm::vec4(offset.x * d.param.x, offset.y * d.param.y, 0, 0));
    }
    case Kind::Sequence:
        return;
    }
}

} // namespace engine
