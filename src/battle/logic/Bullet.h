#pragma once
// One projectile of a command. It is resolved, not flown: Shoot runs its ShootAction at once, which decides
// what it hits, applies the hits and ends it. The playback later flies it along its recorded points.
// Positions are logic units; their world twins are divided by logicGridSize.
//
// A dry run (the computer opponent's search, thousands of shots a frame) takes its bullets from a pool
// kept for the thread: a bullet that nothing holds any more is made new again in place, with the room its
// lists had, so a search allocates nothing.
#include "battle/logic/Records.h"
#include "engine/tasks/Event.h"

#include <any>
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

namespace Logic {

class Unit;

class Bullet {
public:
    /// Resolves the bullet, appending its hits, in order, to the (empty) list.
    using Action = std::function<void(Bullet&, std::vector<HitResult>& hits)>;

    Bullet(std::string name, glm::ivec2 position);
    /// Named after `namer` ("<name> Bullet"), without building the text until a log line needs it.
    Bullet(const Unit* namer, glm::ivec2 position);
    /// A bullet named after `namer` at (0, 0) for a dry run, from the thread's pool.
    static std::shared_ptr<Bullet> Spare(const Unit* namer);

    int Health = 0; // hits it may still make
    Unit* ShooterUnit = nullptr;
    BulletType Type = BulletType::None;
    Action ShootAction;
    engine::Event<Bullet&> OnShootFinished;
    std::vector<HitResult> hittedUnits; // in the order resolved
    std::vector<std::any> tags;
    int gridScale = 0;
    glm::ivec2 Position{0, 0};

    std::string Name() const;

    void SetType(BulletType type) { Type = Type | type; }
    bool IsType(BulletType type) const { return (Type & type) == type; }
    template <typename T>
    void AddTags(T tag) {
        tags.emplace_back(std::move(tag));
    }
    template <typename T>
    bool HasTag(const T& tag) const {
        for (const std::any& held : tags)
            if (const T* value = std::any_cast<T>(&held); value && *value == tag) return true;
        return false;
    }

    glm::ivec2 LogicalStartPosition() const { return logicalSP; }
    glm::ivec2 LogicalEndPosition() const { return logicalEP; }
    glm::ivec2 LogicalDestroyPosition() const { return logicalDP; }
    void LogicalStartPosition(glm::ivec2 p);
    void LogicalEndPosition(glm::ivec2 p);
    void LogicalDestroyPosition(glm::ivec2 p);
    glm::vec2 VisualStartPosition() const { return visualSP; }
    glm::vec2 VisualEndPosition() const { return visualEP; }
    glm::vec2 VisualDestroyPosition() const { return visualDP; }

    /// Runs the ShootAction from `startPosition` and keeps its hits.
    void Shoot(glm::ivec2 startPosition, Unit* unit, int health);
    /// Ends the bullet at `endPosition`.
    void DestroyBullet(const char* cause, glm::ivec2 endPosition);

private:
    glm::vec2 ToWorld(glm::ivec2 p) const;
    /// Back to what the constructor makes, keeping the lists' room.
    void Renew(const Unit* namer);
    std::vector<HitResult> resolving; // the action's list while it runs; swapped into hittedUnits
    std::string name;
    const Unit* namer = nullptr;
    glm::ivec2 logicalSP{0, 0}, logicalEP{0, 0}, logicalDP{0, 0};
    glm::vec2 visualSP{0, 0}, visualEP{0, 0}, visualDP{0, 0};
};

} // namespace Logic
