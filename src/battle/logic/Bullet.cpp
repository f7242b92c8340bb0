/*
 * Holds one shot's state while it resolves and passes the outcome on. ShootAction and the
 * OnShootFinished listeners have to be set before Shoot, which stores shooter, start and health,
 * lets the action fill a separate list, then publishes the hits. The action ends the bullet
 * through DestroyBullet, so that call runs before hittedUnits has the new hits. Each logical point
 * is set together with its world twin.
 */
#include "battle/logic/Bullet.h"

#include "battle/logic/LogicSimulation.h"
#include "battle/logic/Unit.h"
#include "foundation/GamePlayBalance.h"

#include <string>

namespace Logic {

namespace {
std::string PointText(glm::ivec2 p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }
} // namespace

Bullet::Bullet(std::string bulletName, glm::ivec2 position)
    : gridScale(GamePlayBalance::Instance().logicGridSize), Position(position), name(std::move(bulletName)) {
    if (!LogicSimulation::Silent()) LogicSimulation::Log("Bullet {0} ,Spawned At {1}", Name(), PointText(position));
}

Bullet::Bullet(const Unit* bulletNamer, glm::ivec2 position)
    : gridScale(GamePlayBalance::Instance().logicGridSize), Position(position), namer(bulletNamer) {
    if (!LogicSimulation::Silent()) LogicSimulation::Log("Bullet {0} ,Spawned At {1}", Name(), PointText(position));
}

std::shared_ptr<Bullet> Bullet::Spare(const Unit* bulletNamer) {
    // Bullets alive at once in a dry run: one shot's, a handful.
    thread_local std::vector<std::shared_ptr<Bullet>> pool;
    for (auto& bullet : pool)
        if (bullet.use_count() == 1) {
            bullet->Renew(bulletNamer);
            return bullet;
        }
    return pool.emplace_back(std::make_shared<Bullet>(bulletNamer, glm::ivec2(0, 0)));
}

// A field added to the class must be reset here too, or a pooled bullet carries the last shot's
// value into the next.
void Bullet::Renew(const Unit* bulletNamer) {
    Health = 0;
    ShooterUnit = nullptr;
    Type = BulletType::None;
    ShootAction = nullptr;
    OnShootFinished.Clear();
    hittedUnits.clear();
    resolving.clear();
    tags.clear();
    gridScale = GamePlayBalance::Instance().logicGridSize;
    Position = {0, 0};
    name.clear();
    namer = bulletNamer;
    logicalSP = logicalEP = logicalDP = {0, 0};
    visualSP = visualEP = visualDP = {0, 0};
}

std::string Bullet::Name() const { return namer ? namer->Name + " Bullet" : name; }

glm::vec2 Bullet::ToWorld(glm::ivec2 p) const {
    // A scale of 0 or less counts as 1, so the division is defined. With a scale of 100, (250, 50)
    // becomes (2.5, 0.5).
    const float scale = static_cast<float>(gridScale > 0 ? gridScale : 1);
    return {static_cast<float>(p.x) / scale, static_cast<float>(p.y) / scale};
}

void Bullet::LogicalStartPosition(glm::ivec2 p) {
    logicalSP = p;
    visualSP = ToWorld(p);
}
void Bullet::LogicalEndPosition(glm::ivec2 p) {
    logicalEP = p;
    visualEP = ToWorld(p);
}
void Bullet::LogicalDestroyPosition(glm::ivec2 p) {
    logicalDP = p;
    visualDP = ToWorld(p);
}

void Bullet::Shoot(glm::ivec2 startPosition, Unit* unit, int health) {
    ShooterUnit = unit;
    Position = startPosition;
    Health = health;
    LogicalStartPosition(startPosition);
    if (ShootAction) {
        resolving.clear();
        ShootAction(*this, resolving);
        // Until this swap hittedUnits keeps its earlier content; the swap also hands that list's
        // room back to resolving.
        hittedUnits.swap(resolving);
        resolving.clear();
    }
    OnShootFinished.Invoke(*this);
}

void Bullet::DestroyBullet(const char* cause, glm::ivec2 endPosition) {
    LogicalEndPosition(endPosition);
    LogicalDestroyPosition(endPosition);
    if (!LogicSimulation::Silent()) LogicSimulation::Log("Bullet ID:{0} ,Destroyed... cause {1}", Name(), cause);
    if (LogicSimulation::Instance) LogicSimulation::Instance->RemoveBullet(this);
}

} // namespace Logic
