#pragma once
// The playback of a unit's normal shot. When it starts the logic has already applied every hit; the
// playback shows the shooter's aim and shot, the projectiles' flight, the sounds, and each recorded hit
// through the hit unit's GetHit, whose event charges the owner's fury. The queue calls Execute once and
// Tick every frame until IsDone.
//
// Every hit a playback carries is shown exactly once, at any frame rate, so that afterwards each unit's
// shown health and shield equal its logic half's. A playback whose projectile cannot be made shows its
// hits at once rather than waiting for an arrival that never comes.
//
// One algorithm serves each family, and each unit's class is a row of it: the single-projectile shot
// (nine units), the volley (helicopter, overlord tank, and the machine gunner's series, a volley whose
// projectiles leave one after another), the bolt (tesla tower), the dive (diver) and the trench's empty
// playback.
#include "battle/logic/Command.h"
#include "battle/logic/Unit.h"
#include "battle/match/VisualSimulation.h"
#include "battle/units/Projectiles.h"
#include "engine/tasks/Scheduler.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {
struct TemplateAsset;
}
namespace Logic {
class Unit;
}
namespace GameplaySystem::Data {
class UniversalUnitData;
}

namespace Visual {
class SceneUnit;
}

namespace Visual::BulletVisuals {

/// Seconds from a shooter's balance entry.
using DelayOf = float (*)(const Logic::Unit& shooter);

// What the shots' and the ultimates' playbacks do alike.

/// A number of the shooter's kind balance `B`, or B's default when its kind has none.
template <typename B, auto B::* Member>
float Constant(const Logic::Unit& shooter) {
    if (const B* own = shooter.template KindBalance<B>()) return static_cast<float>(own->*Member);
    static const B defaults;
    return static_cast<float>(defaults.*Member);
}
/// "shoot" on the shooter, and its aim toward a world point.
void AimAt(SceneUnit* shooter, glm::vec2 target);
/// Runs a task that lives with the shooter, or on its own when there is none.
void StartWith(SceneUnit* shooter, engine::Task<> task);
/// Makes the projectile of a logic bullet, `scale` times its size, and fires it; with `explodes` it blasts
/// where it lands, over `radius` (-1: its own). `onMade` runs between the making and the firing, only if it
/// was made. A projectile that cannot be made has arrived.
Flight Launch(const std::shared_ptr<Logic::Bullet>& bullet, float speed, float delay, float radius = -1,
              float scale = 1, bool explodes = false, const std::function<void()>& onMade = {});

class BulletVisualCommand : public VisualCommandItem, public std::enable_shared_from_this<BulletVisualCommand> {
public:
    explicit BulletVisualCommand(CommandSystem::UnitExecuteResult result);

    std::vector<std::shared_ptr<Logic::Bullet>> Bullets;
    GameplaySystem::Data::UniversalUnitData* unitData = nullptr;
    CommandSystem::UnitExecuteResult ExecuteResult;

    /// The projectile template of the bullet's shooter.
    static const engine::TemplateAsset* GetBulletPrefab(const Logic::Bullet& bullet);

protected:
    void OnExit() override {}
    SceneUnit* Shooter() const;
    /// "shoot" and the aim of the shooter toward a world point.
    void Aim(glm::vec2 target) const;
    /// Makes the projectile of a logic bullet and fires it. A projectile that cannot be made has arrived.
    /// Makes the bullet's projectile and shoots it; `onMade` runs between the two, only if it was made.
    static Flight Fire(const std::shared_ptr<Logic::Bullet>& bullet, float speed, float delay,
                       const std::function<void()>& onMade = {});
    /// Starts GetHit for one hit; the task runs with the hit unit.
    static void ShowHit(const Logic::HitResult& hit, std::vector<engine::TaskId>& tasks);
    static void ShowHits(const Logic::Bullet& bullet, std::vector<engine::TaskId>& tasks);
    static bool Finished(const std::vector<engine::TaskId>& tasks);
    /// Runs the wind-up as a task that lives with the shooter.
    void Start(engine::Task<> task);
    float Delay(DelayOf delay) const;
};

// ---- One projectile ----

struct SingleShotRow {
    enum class Firing { None, BeforeCreate, AfterCreate, AfterShoot };
    DelayOf delay = nullptr;
    const char* startSound = nullptr;
    const char* firingSound = nullptr;
    Firing firingAt = Firing::None;
    const char* arrivalSound = nullptr;
    bool debuffOnHit = false; // the iron dome's damage debuff on every unit hit
};

class SingleShotPlayback : public BulletVisualCommand {
public:
    SingleShotPlayback(CommandSystem::UnitExecuteResult result, SingleShotRow row);
    std::shared_ptr<Logic::Bullet> bullet;
    Flight spawnedBullet;
    std::vector<engine::TaskId> hitTasks;
    bool isExecuting = false;
    void Tick() override;

protected:
    void OnExecute() override;

private:
    static engine::Task<> WindUp(std::shared_ptr<SingleShotPlayback> self);
    SingleShotRow row;
    bool arrived = false;
};

// ---- Several projectiles: all at once, or one after another ----

struct VolleyRow {
    enum class AimAt { First, Second, Midpoint }; // the second is the middle of three; the midpoint is of the first two
    DelayOf delay = nullptr;                      // wind-up before firing
    DelayOf spacing = nullptr;                    // between two projectiles of a series; none for a volley
    AimAt aim = AimAt::Second;
    const char* firingSound = nullptr;     // once, at firing
    const char* projectileSound = nullptr; // once per projectile, at firing
    const char* arrivalSound = nullptr;    // once per landed projectile
};

class VolleyPlayback : public BulletVisualCommand {
public:
    VolleyPlayback(CommandSystem::UnitExecuteResult result, VolleyRow row);
    std::vector<Flight> spawnedBullets; // in the order of Bullets
    std::vector<engine::TaskId> tasks;
    bool isExecuting = false; // every projectile is on its way
    void Tick() override;

protected:
    void OnExecute() override;

private:
    static engine::Task<> WindUp(std::shared_ptr<VolleyPlayback> self);
    VolleyRow row;
};

// ---- A bolt that shows each unit as it passes ----

class TeslaTowerVisualCommand : public BulletVisualCommand {
public:
    explicit TeslaTowerVisualCommand(CommandSystem::UnitExecuteResult result);
    std::shared_ptr<Logic::Bullet> bullet;
    Flight spawnedBullet;
    bool isExecuting = false;
    std::vector<engine::TaskId> hitTasks;
    std::vector<int> hittedUnit; // entity ids already shown
    float visualDistanceThreshold = 0;
    void Tick() override;

protected:
    void OnExecute() override;

private:
    static engine::Task<> WindUp(std::shared_ptr<TeslaTowerVisualCommand> self);
    glm::vec2 lastPosition{0, 0};
    bool arrived = false;
};

// ---- The dive ----

class DiverVisualCommand : public BulletVisualCommand {
public:
    explicit DiverVisualCommand(CommandSystem::UnitExecuteResult result);
    const engine::TemplateAsset* visual = nullptr; // the bomb's template
    void Tick() override {}

protected:
    void OnExecute() override;

private:
    static engine::Task<> Dive(std::shared_ptr<DiverVisualCommand> self);
};

class TrenchVisualCommand : public BulletVisualCommand {
public:
    using BulletVisualCommand::BulletVisualCommand;
    void Tick() override { SetDone(true); }

protected:
    void OnExecute() override {}
};

// The members, each a row of its family. The macro's arguments name classes, where parentheses cannot go.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ZELKORA_PLAYBACK(Name, Family)                                                                                 \
    class Name : public Family {                                                                                       \
    public:                                                                                                            \
        explicit Name(CommandSystem::UnitExecuteResult result);                                                        \
    };
// NOLINTEND(bugprone-macro-parentheses)
ZELKORA_PLAYBACK(ElectricTowerVisualCommand, SingleShotPlayback)
ZELKORA_PLAYBACK(GunnerVisualCommand, SingleShotPlayback)
ZELKORA_PLAYBACK(IronDomeVisualCommand, SingleShotPlayback)
ZELKORA_PLAYBACK(JetVisualCommand, SingleShotPlayback)
ZELKORA_PLAYBACK(MortarVisualCommand, SingleShotPlayback)
ZELKORA_PLAYBACK(RocketLauncherVisualCommand, SingleShotPlayback)
ZELKORA_PLAYBACK(RPGManVisualCommand, SingleShotPlayback)
ZELKORA_PLAYBACK(SniperVisualCommand, SingleShotPlayback)
ZELKORA_PLAYBACK(TankVisualCommand, SingleShotPlayback)
ZELKORA_PLAYBACK(HelicopterVisualCommand, VolleyPlayback)
ZELKORA_PLAYBACK(OverlordTankVisualCommand, VolleyPlayback)
ZELKORA_PLAYBACK(MachineGunnerVisualCommand, VolleyPlayback)
#undef ZELKORA_PLAYBACK

} // namespace Visual::BulletVisuals
