/*
 * Turns each public call into a configured slot of the one TweenManager pool. The helpers share a
 * path: Create returns a handle, Find reaches its data, and the end value, duration and settings
 * of that kind are stored there for the manager to use later. When Create gives a null handle,
 * Find answers null, the set-up is skipped and the caller receives the null handle. The key passed
 * to Create decides which later Kill, Complete and IsTweening calls reach the tween: the object
 * for transform tweens, the renderable for colour and alpha, the owner for number tweens.
 */
#include "engine/tweens/Tweens.h"

#include "engine/rendering/Renderable.h"
#include "engine/tweens/TweenManager.h"
#include "engine/widgets/RectTransform.h" // its type name only

#include <string_view>

namespace engine {

namespace {

using Kind = TweenManager::Kind;
using Property = TweenManager::Property;

TweenManager& M() { return TweenManager::Main(); }

glm::vec4 Vec(glm::vec2 v) { return {v.x, v.y, 0, 0}; }
glm::vec4 Vec(float v) { return {v, 0, 0, 0}; }

// The object serves as both the target and the key, and its life token goes along with them.
// Property must be one of the transform's, because the manager casts the target back to Object.
Tween Make(Kind kind, Property property, Object& target, glm::vec4 param, float duration) {
    Tween t = M().Create(kind, property, &target, &target, target.Life());
    if (auto* d = M().Find(t)) {
        d->param = param;
        // A negative duration becomes 0, and so does NaN, because std::max keeps its first
        // argument when the comparison fails.
        d->duration = std::max(0.0f, duration);
    }
    return t;
}

// Separate from Make because the target must go in as a Renderable pointer, the type the manager
// casts it back to for Color and Alpha.
Tween MakeDrawn(Property property, Renderable& target, glm::vec4 param, float duration) {
    Tween t = M().Create(Kind::Value, property, &target, &target, target.Life());
    if (auto* d = M().Find(t)) {
        d->param = param;
        d->duration = std::max(0.0f, duration);
    }
    return t;
}

// Any mode but Shortest goes to the angle as given: from 350 to 10 it turns back 340 degrees,
// where Shortest goes forward 20.
Tween Rotation(Property property, Object& target, float degrees, float duration, RotateMode mode) {
    Tween t = Make(Kind::Value, property, target, Vec(degrees), duration);
    if (auto* d = M().Find(t)) d->shortestRotation = mode == RotateMode::Shortest;
    return t;
}

// The landing point is the ordinary end value; the height is added to y on the way. Zero or
// negative jumps count as one.
Tween Jumping(Property property, Object& target, glm::vec2 to, float power, int jumps, float duration) {
    Tween t = Make(Kind::Jump, property, target, Vec(to), duration);
    if (auto* d = M().Find(t)) {
        d->jumpPower = power;
        d->jumpCount = std::max(jumps, 1);
    }
    return t;
}

// The punch is stored as an offset from the start value, not as an end. Vibrato is per second:
// together with the duration it sets the number of swings.
Tween Punch(Property property, Object& target, glm::vec4 punch, float duration, int vibrato, float elasticity) {
    Tween t = Make(Kind::Punch, property, target, punch, duration);
    if (auto* d = M().Find(t)) {
        d->vibrato = std::max(vibrato, 1);
        // At 1 the swings past rest are as large as the fade allows, at 0 they stop at rest. The
        // range keeps them from outgrowing the punch.
        d->elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    }
    return t;
}

// Strength is the largest offset on each axis, and a rotation uses its x alone. Randomness stops
// at 180, where a turn of 180 plus or minus 180 already covers every direction.
Tween Shake(Property property, Object& target, glm::vec4 strength, float duration, int vibrato, float randomness,
            bool fadeOut) {
    Tween t = Make(Kind::Shake, property, target, strength, duration);
    if (auto* d = M().Find(t)) {
        d->vibrato = std::max(vibrato, 1);
        d->randomness = std::clamp(randomness, 0.0f, 180.0f);
        d->fadeOut = fadeOut;
    }
    return t;
}

// There is no target pointer, since values go through the two functions; the key and life token
// tie the tween to its owner instead. The getter may be empty when the caller fixes the ends, as
// Span does.
Tween Number(const void* key, const LifeToken& life, std::function<float()> get, std::function<void(float)> set,
             float end, float duration) {
    Tween t = M().Create(Kind::Value, Property::Float, nullptr, key, life);
    if (auto* d = M().Find(t)) {
        d->getFloat = std::move(get);
        d->setFloat = std::move(set);
        d->param = Vec(end);
        d->duration = std::max(0.0f, duration);
    }
    return t;
}

// With both ends fixed, the manager takes them as they are and needs no getter to find the start.
Tween Span(const void* key, const LifeToken& life, float from, float to, float duration,
           std::function<void(float)> set) {
    Tween t = Number(key, life, nullptr, std::move(set), to, duration);
    if (auto* d = M().Find(t)) {
        d->start = Vec(from);
        d->end = Vec(to);
        d->endsFixed = true;
    }
    return t;
}

/// A RectTransform's tweens are filed under its object, as the transform's are.
const void* KeyOf(const Component& c) {
    // The string_view makes this a comparison of text, not of addresses. Calls through a
    // RectTransform therefore also reach the object's own tweens, such as a Move.
    if (std::string_view(c.TypeName()) == RectTransform::StaticTypeName()) return &c.GetObject();
    return &c;
}

} // namespace

Tween Tweens::Move(Object& o, glm::vec2 world, float duration) {
    return Make(Kind::Value, Property::Position, o, Vec(world), duration);
}
// Drives x alone and leaves y as it finds it at each write, so it can run beside a MoveY.
Tween Tweens::MoveX(Object& o, float x, float duration) {
    return Make(Kind::Value, Property::PositionX, o, Vec(x), duration);
}
Tween Tweens::MoveY(Object& o, float y, float duration) {
    return Make(Kind::Value, Property::PositionY, o, Vec(y), duration);
}
Tween Tweens::LocalMove(Object& o, glm::vec2 local, float duration) {
    return Make(Kind::Value, Property::LocalPosition, o, Vec(local), duration);
}
Tween Tweens::LocalMoveX(Object& o, float x, float duration) {
    return Make(Kind::Value, Property::LocalX, o, Vec(x), duration);
}
Tween Tweens::LocalMoveY(Object& o, float y, float duration) {
    return Make(Kind::Value, Property::LocalY, o, Vec(y), duration);
}
// Jumps in world space: the arc is added to the world y, whatever the parent's rotation.
Tween Tweens::Jump(Object& o, glm::vec2 world, float power, int jumps, float duration) {
    return Jumping(Property::Position, o, world, power, jumps, duration);
}
Tween Tweens::LocalJump(Object& o, glm::vec2 local, float power, int jumps, float duration) {
    return Jumping(Property::LocalPosition, o, local, power, jumps, duration);
}
Tween Tweens::Rotate(Object& o, float degrees, float duration, RotateMode mode) {
    return Rotation(Property::Rotation, o, degrees, duration, mode);
}
Tween Tweens::LocalRotate(Object& o, float degrees, float duration, RotateMode mode) {
    return Rotation(Property::LocalRotation, o, degrees, duration, mode);
}
// Drives the local scale; there is no world variant.
Tween Tweens::Scale(Object& o, glm::vec2 scale, float duration) {
    return Make(Kind::Value, Property::Scale, o, Vec(scale), duration);
}
Tween Tweens::ScaleX(Object& o, float x, float duration) {
    return Make(Kind::Value, Property::ScaleX, o, Vec(x), duration);
}
Tween Tweens::ScaleY(Object& o, float y, float duration) {
    return Make(Kind::Value, Property::ScaleY, o, Vec(y), duration);
}

// Acts on the local position, so a parent that moves meanwhile still carries the object along.
Tween Tweens::PunchPosition(Object& o, glm::vec2 punch, float duration, int vibrato, float elasticity) {
    return Punch(Property::LocalPosition, o, Vec(punch), duration, vibrato, elasticity);
}
// The punch is added to the scale, not multiplied: 0.5 on a scale of 1 peaks at 1.5.
Tween Tweens::PunchScale(Object& o, glm::vec2 punch, float duration, int vibrato, float elasticity) {
    return Punch(Property::Scale, o, Vec(punch), duration, vibrato, elasticity);
}
Tween Tweens::PunchRotation(Object& o, float degrees, float duration, int vibrato, float elasticity) {
    return Punch(Property::LocalRotation, o, Vec(degrees), duration, vibrato, elasticity);
}
Tween Tweens::ShakePosition(Object& o, glm::vec2 strength, float duration, int vibrato, float randomness,
                            bool fadeOut) {
    return Shake(Property::LocalPosition, o, Vec(strength), duration, vibrato, randomness, fadeOut);
}
Tween Tweens::ShakeRotation(Object& o, float degrees, float duration, int vibrato, float randomness, bool fadeOut) {
    return Shake(Property::LocalRotation, o, Vec(degrees), duration, vibrato, randomness, fadeOut);
}

// Alpha is part of the colour here, so this competes with a Fade on the same renderable.
Tween Tweens::ToColor(Renderable& r, const Color& c, float duration) {
    return MakeDrawn(Property::Color, r, {c.r, c.g, c.b, c.a}, duration);
}
Tween Tweens::Fade(Renderable& r, float alpha, float duration) {
    return MakeDrawn(Property::Alpha, r, Vec(alpha), duration);
}

// The owner is the key as well as the lifetime, so killing the object's tweens takes this one
// along with its moves.
Tween Tweens::To(const Object& owner, std::function<float()> get, std::function<void(float)> set, float end,
                 float duration) {
    return Number(&owner, owner.Life(), std::move(get), std::move(set), end, duration);
}
Tween Tweens::To(const Component& owner, std::function<float()> get, std::function<void(float)> set, float end,
                 float duration) {
    return Number(&owner, owner.Life(), std::move(get), std::move(set), end, duration);
}
Tween Tweens::To(const Component& owner, std::function<int()> get, std::function<void(int)> set, int end,
                 float duration) {
    Tween t = M().Create(Kind::Value, Property::Int, nullptr, &owner, owner.Life());
    if (auto* d = M().Find(t)) {
        d->getInt = std::move(get);
        d->setInt = std::move(set);
        d->param = Vec(static_cast<float>(end));
        d->duration = std::max(0.0f, duration);
    }
    return t;
}
// The setter receives every value and nothing is read back, so changes made elsewhere do not
// affect the tween.
Tween Tweens::Value(const Component& owner, float from, float to, float duration, std::function<void(float)> set) {
    return Span(&owner, owner.Life(), from, to, duration, std::move(set));
}
Tween Tweens::Value(const Object& owner, float from, float to, float duration, std::function<void(float)> set) {
    return Span(&owner, owner.Life(), from, to, duration, std::move(set));
}

Sequence Tweens::NewSequence() { return M().CreateSequence(); }

// Reaches what is filed under the object itself. A Fade on one of its renderables has that
// renderable as its key and needs the Component overload.
void Tweens::Kill(const Object& target, bool complete) { M().KillTarget(&target, complete); }
void Tweens::Kill(const Component& target, bool complete) { M().KillTarget(KeyOf(target), complete); }
void Tweens::Complete(const Object& target, bool withCallbacks) { M().CompleteTarget(&target, withCallbacks); }
void Tweens::Complete(const Component& target, bool withCallbacks) { M().CompleteTarget(KeyOf(target), withCallbacks); }
bool Tweens::IsTweening(const Object& target) { return M().IsTweening(&target); }
bool Tweens::IsTweening(const Component& target) { return M().IsTweening(KeyOf(target)); }
void Tweens::Clear() { M().Clear(); }
std::size_t Tweens::Count() { return M().Count(); }

} // namespace engine
