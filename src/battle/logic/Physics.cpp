/*
 * Keeps the match's list of collision circles and answers which of them a thick ray meets, nearest
 * first. Circles join through Collider::Setup and leave through Dispose; the list holds raw
 * pointers and owns nothing. A cast builds one Ray, runs Cross on the circles its filter accepts,
 * then sorts the hits. Hits point back at their colliders, so they must not outlive them.
 * ScratchHits lends reusable buffers to callers whose casts nest.
 */
#include "battle/logic/Physics.h"

#include "battle/logic/Directions.h"
#include "battle/logic/LogicSimulation.h"
#include "foundation/GameDebug.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace RaycastSystem {

const char* ColliderTypeName(ColliderType type) {
    switch (type) {
    case ColliderType::Body:
        return "Body";
    case ColliderType::Head:
        return "Head";
    case ColliderType::Action:
        return "Action";
    }
    return "?";
}

Collider::Collider(glm::vec2 position, int radius, Logic::Entity* entity, std::vector<Tag> tagList)
    : Position(position), Radius(radius), Entity(entity), tags(std::move(tagList)) {
    ShowSetupDebug();
}

Collider::~Collider() { Collider::Dispose(); } // a derived type's own part is gone by now

// Registers without a duplicate check: after a second call, a cast that crosses this circle would
// report it twice.
void Collider::Setup() { Physics::colliders.push_back(this); }

// Removes every entry equal to this and does nothing when there is none, so the destructor may
// follow an explicit Dispose.
void Collider::Dispose() { std::erase(Physics::colliders, this); }

void Collider::OnEnter(Logic::Bullet& raycasted) {
    if (onEnter) onEnter(raycasted);
}

void Collider::ShowSetupDebug() const {
    if (!GameDebug::HasTag(GameDebug::Physics)) return;
    std::string text = "Collider Created with Entity ID:";
    if (Entity) text += std::to_string(Entity->EntityID);
    text += " Position (" + std::to_string(Position.x) + ", " + std::to_string(Position.y) + ")";
    text += " Radius " + std::to_string(Radius) + " Tags: ";
    for (const Tag& tag : tags) {
        if (const auto* type = std::get_if<ColliderType>(&tag))
            text += ColliderTypeName(*type);
        else
            text += std::get<Team>(tag) == Team::Player ? "Player" : "Opponent";
        text += " ";
    }
    GameDebug::Log(text, GameDebug::Physics);
}

void Physics::Setup() { colliders = {}; }

// Insertion sort on exact squared distances: stable, so equal distances keep registration order, and it
// needs no buffer of its own.
void Physics::SortNearestFirst(std::vector<RaycastHit>& hits, glm::ivec2 start) {
    for (std::size_t i = 1; i < hits.size(); ++i) {
        RaycastHit moving = hits[i];
        // The key uses the rounded contact, so contacts at 96.8 and 97.2 along an axis both count
        // as 97 and tie.
        const std::int64_t key = Logic::SquaredLength(moving.hitPoint - start);
        std::size_t j = i;
        while (j > 0 && Logic::SquaredLength(hits[j - 1].hitPoint - start) > key) {
            hits[j] = hits[j - 1];
            --j;
        }
        hits[j] = moving;
    }
}

namespace {
float Dot(glm::vec2 a, glm::vec2 b) { return a.x * b.x + a.y * b.y; }
} // namespace

Physics::Ray::Ray(glm::ivec2 s, glm::vec2 d, float r)
    : start(s), from(static_cast<float>(s.x), static_cast<float>(s.y)), direction(d), radius(r) {}

// Tests against a circle of radius rho + radius, then pulls the entry point in to the collider's
// own circle. Start (0, 0), direction (1, 0), ray radius 1, centre (100, 3), Radius 4: r = 5, d =
// 3, h = 4, e = (96, 0), k = 0.8, contact (96.8, 0.6), hitPoint (97, 1).
bool Physics::Ray::Cross(Collider& collider, RaycastHit& hit) const {
    // Everything below is relative to the start: c is the centre as seen from it.
    const glm::vec2 c = collider.Position - from;
    const float t = Dot(c, direction);
    const glm::vec2 q = direction * t; // the foot of the centre on the ray's line
    const float d = Logic::Length(q - c);
    const float rho = static_cast<float>(collider.Radius);
    const float r = rho + radius;
    if (d > r) return false;
    const float k = std::clamp(rho / r, 0.0f, 1.0f);
    const float h = std::sqrt(r * r - d * d);
    const float qLength = Logic::Length(q);
    // Guards the division below. The negated form also rejects NaN, and a zero direction ends here
    // at the latest, so it never hits.
    if (!(qLength > 0.0f)) return false; // abreast of the start
    const float f = (qLength - h) / qLength;
    const float t2 = Dot(c * f, direction);
    const glm::vec2 e = direction * t2; // where the line enters the widened circle
    const glm::vec2 contact = c + (e - c) * k;
    const glm::vec2 u = Logic::Normalized(-contact);
    if (!hasAhead) {
        ahead = Logic::Normalized(direction * 5.0f);
        hasAhead = true;
    }
    if (Dot(ahead, u) >= 0.0f) return false; // not ahead of the start
    hit = {start + Logic::RoundHalfEven(contact), from + contact, &collider};
    return true;
}

void Physics::RaycastInto(std::vector<RaycastHit>& out, glm::ivec2 start, glm::vec2 direction, float rayRadius) {
    RaycastIf(out, start, direction, rayRadius, [](const Collider&) { return true; });
}

void Physics::RaycastInto(std::vector<RaycastHit>& out, glm::ivec2 start, glm::vec2 direction,
                          std::span<const Tag> tags) {
    // The first wanted tag of a kind the collider carries decides alone: {Body, Player} also
    // accepts a [Body, Opponent] circle.
    RaycastIf(out, start, direction, 0.1f, [tags](const Collider& collider) { return collider.HasTag(tags); });
}

std::vector<RaycastHit> Physics::Raycast(glm::ivec2 start, glm::vec2 direction, float rayRadius) {
    std::vector<RaycastHit> out;
    RaycastInto(out, start, direction, rayRadius);
    return out;
}

std::vector<RaycastHit> Physics::Raycast(glm::ivec2 start, glm::vec2 direction, std::span<const Tag> tags) {
    std::vector<RaycastHit> out;
    RaycastInto(out, start, direction, tags);
    return out;
}

std::vector<RaycastHit> Physics::Raycast(glm::ivec2 start, glm::vec2 direction, float distance,
                                         std::span<const Tag> tags) {
    std::vector<RaycastHit> out;
    RaycastInto(out, start, direction, tags);
    // Measured to the rounded contact, not to the collider's centre; erase_if keeps the
    // nearest-first order.
    std::erase_if(out,
                  [&](const RaycastHit& hit) { return !Logic::WithinDistance(hit.hitPoint - start, distance, true); });
    return out;
}

namespace {
// The buffers sit behind unique_ptr so that borrowed ones keep their address when the pool grows.
std::vector<std::unique_ptr<std::vector<RaycastHit>>>& Pool() {
    static std::vector<std::unique_ptr<std::vector<RaycastHit>>> pool;
    return pool;
}
std::size_t& PoolUsed() {
    static std::size_t used = 0;
    return used;
}
} // namespace

ScratchHits::ScratchHits() {
    auto& pool = Pool();
    if (PoolUsed() == pool.size()) pool.push_back(std::make_unique<std::vector<RaycastHit>>());
    hits = pool[PoolUsed()++].get();
}

ScratchHits::~ScratchHits() {
    // Clearing keeps the capacity for the next borrower. Buffers must come back in reverse order
    // of borrowing, as nested scopes do, because only the count tells which are free.
    hits->clear();
    --PoolUsed();
}

} // namespace RaycastSystem
