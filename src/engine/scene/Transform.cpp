/*
 * Keeps each transform's local values and derives its world values from the chain of parents. The
 * local setters bump one version counter shared by all transforms, and LocalToWorld rebuilds its
 * cached matrix when that counter has moved on. The world setters convert into the parent's space
 * and go through the local setters, so they invalidate the caches the same way.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/Object.h"

#include <cmath>
#include <glm/mat2x2.hpp>
#include <glm/trigonometric.hpp>

namespace engine {

void Transform::SetLocalPosition(glm::vec2 p) {
    // The counter is shared, so skipping an equal write spares every transform's cached matrix,
    // not just this one.
    if (p == localPosition) return;
    localPosition = p;
    MarkChanged();
}

void Transform::SetLocalRotation(float degrees) {
    if (degrees == localRotation) return;
    localRotation = degrees;
    MarkChanged();
}

void Transform::SetLocalScale(glm::vec2 s) {
    if (s == localScale) return;
    localScale = s;
    MarkChanged();
}

// With rotation 90, scale (2, 1) and position (5, 0), the local point (1, 0) is scaled to (2, 0),
// turned to (0, 2) and moved to (5, 2).
glm::mat3 Transform::LocalMatrix() const {
    const float r = glm::radians(localRotation);
    const float c = std::cos(r), s = std::sin(r);
    // Column-major: translate * rotate * scale.
    return glm::mat3(c * localScale.x, s * localScale.x, 0, -s * localScale.y, c * localScale.y, 0, localPosition.x,
                     localPosition.y, 1);
}

const glm::mat3& Transform::LocalToWorld() const {
    // worldVersion starts at 0 and version at 1, so the first call builds the matrix. The
    // recursion refreshes stale parents first.
    if (worldVersion != version) {
        const Object* parent = owner.Parent();
        world = parent ? parent->transform.LocalToWorld() * LocalMatrix() : LocalMatrix();
        worldVersion = version;
    }
    return world;
}

glm::mat3 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

glm::vec2 Transform::Position() const {
    const auto& m = LocalToWorld();
    return {m[2][0], m[2][1]};
}

void Transform::SetPosition(glm::vec2 worldPos) {
    const Object* parent = owner.Parent();
    if (!parent) return SetLocalPosition(worldPos);
    SetLocalPosition(parent->transform.InverseTransformPoint(worldPos));
}

float Transform::Rotation() const {
    float r = localRotation;
    for (const Object* p = owner.Parent(); p; p = p->Parent())
        r += p->transform.LocalRotation();
    return r;
}

// Angles simply add up along the parents: under a parent at 30 degrees, a world rotation of 90 is
// stored as 60.
void Transform::SetRotation(float worldDegrees) {
    const Object* parent = owner.Parent();
    SetLocalRotation(parent ? worldDegrees - parent->transform.Rotation() : worldDegrees);
}

glm::vec2 Transform::LossyScale() const {
    glm::vec2 s = localScale;
    for (const Object* p = owner.Parent(); p; p = p->Parent())
        s *= p->transform.LocalScale();
    return s;
}

glm::vec2 Transform::TransformPoint(glm::vec2 local) const {
    const glm::vec3 w = LocalToWorld() * glm::vec3(local, 1);
    return {w.x, w.y};
}

glm::vec2 Transform::InverseTransformPoint(glm::vec2 worldPos) const {
    const glm::vec3 l = WorldToLocal() * glm::vec3(worldPos, 1);
    return {l.x, l.y};
}

glm::vec2 Transform::TransformVector(glm::vec2 local) const {
    // The third coordinate is 0, so the translation drops out and only rotation and scale apply.
    const glm::vec3 w = LocalToWorld() * glm::vec3(local, 0);
    return {w.x, w.y};
}

} // namespace engine
