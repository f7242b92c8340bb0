#pragma once
// Where an object stands: position in world units relative to its parent, rotation in degrees
// counter-clockwise, and scale (a negative x mirrors the object and everything under it).
// y points up. The world matrix is composed from the parents on demand and cached until a change.
#include <cstdint>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

namespace engine {

class Object;

class Transform {
public:
    explicit Transform(Object& owner) : owner(owner) {}

    glm::vec2 LocalPosition() const { return localPosition; }
    float LocalRotation() const { return localRotation; }
    glm::vec2 LocalScale() const { return localScale; }
    void SetLocalPosition(glm::vec2 p);
    void SetLocalRotation(float degrees);
    void SetLocalScale(glm::vec2 s);

    glm::vec2 Position() const;        // world
    void SetPosition(glm::vec2 world); // keeps the parent where it is
    float Rotation() const;            // world, degrees
    void SetRotation(float worldDegrees);
    glm::vec2 LossyScale() const; // world scale, signed

    glm::vec2 TransformPoint(glm::vec2 local) const;
    glm::vec2 InverseTransformPoint(glm::vec2 world) const;
    glm::vec2 TransformVector(glm::vec2 local) const;

    const glm::mat3& LocalToWorld() const;
    glm::mat3 WorldToLocal() const;
    glm::mat3 LocalMatrix() const;

    Object& GetObject() const { return owner; }

    /// Bumped by every change anywhere; caches compare against it.
    static std::uint64_t Version() { return version; }
    static void MarkChanged() { ++version; }

private:
    Object& owner;
    glm::vec2 localPosition{0, 0};
    float localRotation = 0;
    glm::vec2 localScale{1, 1};
    mutable glm::mat3 world{1};
    mutable std::uint64_t worldVersion = 0;
    static inline std::uint64_t version = 1;
};

} // namespace engine
