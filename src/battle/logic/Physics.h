#pragma once
// The battle's own collision: circles in logic units, one registry per match, and a thick ray that reports
// every circle it crosses ahead of its start, nearest first. The arithmetic is float, done relative to the
// ray's start so that a ray and its mirror image give mirrored contact points exactly. Hits at equal
// distance keep the order in which their colliders were registered.
#include "foundation/Types.h"

#include <functional>
#include <glm/vec2.hpp>
#include <initializer_list>
#include <span>
#include <variant>
#include <vector>

namespace Logic {
class Entity;
class Bullet;
} // namespace Logic

namespace RaycastSystem {

enum class ColliderType : int { Body = 0, Head = 1, Action = 2 };
const char* ColliderTypeName(ColliderType type);

/// A collider's tags are of two kinds: a unit collider carries exactly [its ColliderType, its owner's Team].
using Tag = std::variant<ColliderType, Team>;

/// A circle. It never moves, and a unit's circles stay registered after the unit dies.
class Collider {
public:
    /// Writes the set-up line; does not register.
    Collider(glm::vec2 position, int radius, Logic::Entity* entity, std::vector<Tag> tags);
    virtual ~Collider();
    Collider(const Collider&) = delete;
    Collider& operator=(const Collider&) = delete;

    glm::vec2 Position{0, 0}; // centre, logic units
    int Radius = 0;           // logic units
    Logic::Entity* Entity = nullptr;
    /// Raised when a bullet passes an action collider.
    std::function<void(Logic::Bullet&)> onEnter;
    std::vector<Tag> tags;

    void Setup();           // registers
    virtual void Dispose(); // unregisters
    void OnEnter(Logic::Bullet& raycasted);
    /// Whether the first tag of the same kind equals `tag`; no tag of that kind: false.
    bool HasTag(Tag tag) const {
        for (const Tag& own : tags)
            if (own.index() == tag.index()) return own == tag;
        return false;
    }
    /// Answers for the first given tag whose kind the collider carries; none: false.
    bool HasTag(std::span<const Tag> wanted) const {
        for (const Tag& tag : wanted)
            for (const Tag& own : tags)
                if (own.index() == tag.index()) return own == tag;
        return false;
    }
    bool HasTag(std::initializer_list<Tag> wanted) const { return HasTag(std::span<const Tag>(wanted)); }
    void ShowSetupDebug() const;
};

struct RaycastHit {
    glm::ivec2 hitPoint{0, 0};  // the contact point rounded half to even, logic units
    glm::vec2 floatPoint{0, 0}; // the exact contact point
    Collider* collider = nullptr;
};

class Physics {
public:
    static inline std::vector<Collider*> colliders; // in registration order

    /// Empties the registry; a match calls it before building any unit.
    static void Setup();

    /// Every registered collider the ray of radius `rayRadius` crosses ahead of `start`, nearest first.
    /// `direction` should be a unit vector.
    static std::vector<RaycastHit> Raycast(glm::ivec2 start, glm::vec2 direction, float rayRadius);
    /// Radius 0.1, keeping the hits whose collider answers HasTag(tags).
    static std::vector<RaycastHit> Raycast(glm::ivec2 start, glm::vec2 direction, std::span<const Tag> tags);
    /// Also dropping hits farther than `distance` from the start.
    static std::vector<RaycastHit> Raycast(glm::ivec2 start, glm::vec2 direction, float distance,
                                           std::span<const Tag> tags);

    /// The same casts into a caller's buffer, which keeps its capacity: the rules cast this way so that a
    /// dry run allocates nothing once the buffers have grown.
    static void RaycastInto(std::vector<RaycastHit>& out, glm::ivec2 start, glm::vec2 direction, float rayRadius);
    static void RaycastInto(std::vector<RaycastHit>& out, glm::ivec2 start, glm::vec2 direction,
                            std::span<const Tag> tags);
    /// Only the colliders that `keep` accepts: the same hits, in the same order, as a cast whose hits are
    /// filtered afterwards, without working out where the ray meets the others.
    template <typename Keep>
    static void RaycastIf(std::vector<RaycastHit>& out, glm::ivec2 start, glm::vec2 direction, float rayRadius,
                          Keep&& keep) {
        out.clear();
        const Ray ray(start, direction, rayRadius);
        RaycastHit hit;
        for (Collider* collider : colliders)
            if (keep(*collider) && ray.Cross(*collider, hit)) out.push_back(hit);
        SortNearestFirst(out, start);
    }

private:
    /// A thick ray with what every collider's test shares worked out once.
    struct Ray {
        Ray(glm::ivec2 start, glm::vec2 direction, float radius);
        /// Where the ray first touches `collider` ahead of its start; false when it passes by.
        bool Cross(Collider& collider, RaycastHit& hit) const;
        glm::ivec2 start;
        glm::vec2 from;      // start as floats
        glm::vec2 direction; // a unit vector
        float radius;
        // The direction normalised again, as the test for "ahead" has it; worked out at the first circle
        // the ray's line crosses.
        mutable glm::vec2 ahead{0, 0};
        mutable bool hasAhead = false;
    };
    /// Nearest to `start` first; equal distances keep their order.
    static void SortNearestFirst(std::vector<RaycastHit>& hits, glm::ivec2 start);
};

/// A hit buffer borrowed from a pool for the length of a scope, so that casts may nest.
class ScratchHits {
public:
    ScratchHits();
    ~ScratchHits();
    ScratchHits(const ScratchHits&) = delete;
    ScratchHits& operator=(const ScratchHits&) = delete;
    std::vector<RaycastHit>& operator*() { return *hits; }
    std::vector<RaycastHit>* operator->() { return hits; }

private:
    std::vector<RaycastHit>* hits;
};

} // namespace RaycastSystem
