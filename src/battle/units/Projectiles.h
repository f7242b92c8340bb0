#pragma once
// The scene object of a resolved logic bullet. The logic already knows where a shot starts, ends and what
// it hit; a projectile flies that path afterwards. The playback calls Shoot once and Move every frame
// until the step says IsDead, then shows the hits. An arc (DestinationalBullet) flies shells, rockets and
// bombs high over the board; a straight projectile (DirectionalBullet) flies bullets and bolts.
//
// A projectile destroys its own object when it arrives. Its step record outlives the object, so that the
// playback that holds a Flight can read the arrival after the object is gone. World units and seconds.
#include "engine/assets/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/tasks/Event.h"
#include "foundation/ValueTypes.h"

#include <glm/vec2.hpp>
#include <memory>

namespace engine {
class Object;
}
namespace Logic {
class Bullet;
}
namespace GameplaySystem::Data {
class UniversalUnitData;
}

namespace Visual {

class Bullet : public engine::Component {
public:
    struct MoveData {
        bool IsDead = false;
    };

    Bullet();
    glm::vec2 StartPosition{0, 0};
    glm::vec2 EndPosition{0, 0};     // explosions happen here
    glm::vec2 DestroyPosition{0, 0}; // where a straight projectile stops
    float Speed = 0;
    std::shared_ptr<Logic::Bullet> LogicBullet;
    engine::Event<const ItemSpawnData&> OnDestroyEvent; // on arrival, where the object is then
    engine::Event<const ItemSpawnData&> OnShootEvent;   // when the flight starts, at the start point
    GameplaySystem::Data::UniversalUnitData* shooterData = nullptr;
    bool isExecuting = false;
    bool hasExplosion = false;
    float radius = 1;

    /// Hidden at once, flying after `delay` seconds. Speed -1 is the balance's bullet speed; an explosion
    /// radius of -1 keeps the template's.
    void Shoot(std::shared_ptr<Logic::Bullet> bullet, float speed, float delay, float explosionRadius);
    /// One frame of flight; not dead while waiting for the delay.
    MoveData Move();
    /// The arrival: the explosion, then the object goes.
    void Die();
    /// Shared with whoever follows the flight.
    std::shared_ptr<MoveData> State() const { return state; }

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    virtual MoveData OnMove() = 0;
    virtual void OnShoot(Logic::Bullet& bullet) = 0;
    virtual void OnDie() {}
    std::shared_ptr<MoveData> state;

private:
    void Fly(float speed);
};

/// A high arc from start to end in 12 / Speed seconds whatever its length; the object runs the ground
/// line and `shape` draws the arc above it.
class DestinationalBullet : public engine::Named<"DestinationalBullet", Bullet> {
public:
    engine::Handle<engine::Object> shadow;
    engine::Handle<engine::Object> shape;
    glm::vec2 dir{0, 0};
    glm::vec2 midPoint{0, 0};
    float speedMult = 1;
    glm::vec2 t{0, 0};

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
    /// How far along the ground line the projectile is, 0..; an arc with no length has arrived.
    float Progress() const;

protected:
    MoveData OnMove() override;
    void OnShoot(Logic::Bullet& bullet) override;
    void OnDie() override;
};

/// A straight flight at Speed to the destroy point.
class DirectionalBullet : public engine::Named<"DirectionalBullet", Bullet> {
public:
    glm::vec2 dir{0, 0};

protected:
    MoveData OnMove() override { return *state; }
    void OnShoot(Logic::Bullet& bullet) override;
};

/// A self-destroying explosion effect.
class ExplosionAnimationController : public engine::Named<"ExplosionAnimationController"> {
public:
    /// A copy of the explosion template at a world position, scaled by radius, gone after `delay`
    /// seconds; null when the template can't be made.
    static engine::Object* MakeExplosion(const engine::AssetRef& explosion, glm::vec2 position, float radius,
                                         float delay);
    void PlayExplosionAnimation(const glm::vec2* position, float delay);
    void StopExplosionAnimation();
};

/// A projectile followed by a playback: it keeps answering after the object is gone.
struct Flight {
    engine::Handle<Bullet> bullet;
    std::shared_ptr<Bullet::MoveData> state;
    std::shared_ptr<Logic::Bullet> logic;
    bool arrived = false; // the playback has read the arrival

    /// One frame; true once the projectile has arrived.
    bool Move();
    /// The object no longer exists.
    bool Gone() const { return !bullet; }
};

} // namespace Visual
