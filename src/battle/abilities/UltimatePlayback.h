#pragma once
// The playback of an ultimate: what its command resolved, shown. When it starts the logic has already
// applied every hit and heal; the playback flies the projectiles, plays the sounds, explodes, attaches
// buffs and shows each hit on its unit (whose reaction charges the hit side's fury). Every hit is shown
// exactly once, before the step is done, at any frame rate, so that afterwards each unit's shown health
// equals its logic half's.
//
// One algorithm serves each family and each ultimate is a row of it: the salvo (projectiles launched at
// intervals, each shown when it lands: eleven ultimates), the tesla's bolts (each unit shown as a bolt
// passes it), the diver's run over its targets, and the trench's heal. Seconds and world units.
#include "battle/logic/Command.h"
#include "battle/match/VisualSimulation.h"
#include "battle/units/Projectiles.h"
#include "engine/tasks/Scheduler.h"
#include "engine/tasks/Task.h"

#include <memory>
#include <vector>

namespace GameplaySystem::Data {
class UniversalUnitData;
}
namespace Logic {
class Unit;
}
namespace engine {
struct TemplateAsset;
}
namespace Visual {
class SceneUnit;
}

namespace Visual::UltimateVisuals {

class UltimateVisualCommand : public VisualCommandItem, public std::enable_shared_from_this<UltimateVisualCommand> {
public:
    explicit UltimateVisualCommand(const CommandSystem::UltimateExecuteResult& result);

    const std::vector<std::shared_ptr<Logic::Bullet>>& Bullets() const { return ExecuteResult.Bullets; }
    CommandSystem::UltimateExecuteResult ExecuteResult;
    GameplaySystem::Data::UniversalUnitData* unitData = nullptr;
    std::vector<engine::TaskId> hitTasks;

    /// The projectile template of the unit that fired the bullet.
    static const engine::TemplateAsset* GetBulletPrefab(const Logic::Bullet& bullet);

protected:
    void OnExit() override {}
    SceneUnit* Shooter() const;
    /// "shoot" and the shooter's aim toward a world point.
    void Aim(glm::vec2 target) const;
    /// The sound and the burst around the shooter that tell an ultimate from a shot.
    void Announce() const;
    /// The ultimate's blast at a world point, over the projectile's own explosion.
    void Blast(glm::vec2 at) const;
    /// Makes the projectile of a logic bullet and fires it; one that cannot be made has arrived at once.
    Flight Launch(const std::shared_ptr<Logic::Bullet>& bullet, float speed, float delay, float radius,
                  bool explodes) const;
    void ShowHit(const Logic::HitResult& hit);
    void ShowHits(const Logic::Bullet& bullet);
    /// Runs a sequence as a task that lives with the shooter.
    void Start(engine::Task<> task);
};

// ---- Salvo ----

/// A number from the shooter's balance entry.
using ConstantOf = float (*)(const Logic::Unit& shooter);

struct SalvoRow {
    float spacing = 0;                  // seconds between two launches
    float firstDelay = 0;               // seconds before the first
    const char* openingSound = nullptr; // when the step starts
    const char* followSound = nullptr;  // followDelay seconds later
    float followDelay = 0;              //
    const char* firingSound = nullptr;  // once, as the first projectile leaves
    const char* launchSound = nullptr;  // once per projectile
    bool launchSoundsAtStart = false;   // all of them when the step starts, else each at its launch
    const char* arrivalSound = nullptr; // once per projectile that lands
    ConstantOf radius = nullptr;        // the explosion's radius; none keeps the template's
    bool explodes = false;              // every projectile explodes where it lands
    bool debuffOnHit = false;           // the iron dome's damage debuff on every unit shown hit
};

class SalvoPlayback : public UltimateVisualCommand {
public:
    SalvoPlayback(const CommandSystem::UltimateExecuteResult& result, SalvoRow row);
    /// Projectile i belongs to Bullets()[i]; all are made at the start, each hidden until it leaves.
    std::vector<Flight> spawnedBullets;
    bool isExecuting = false;
    /// Projectiles still to land.
    int shootCount = 0;
    void Tick() override;

protected:
    void OnExecute() override;

private:
    float LeavesAt(std::size_t i) const { return row.firstDelay + row.spacing * static_cast<float>(i); }
    SalvoRow row;
    float elapsed = 0;
    std::size_t left = 0; // projectiles whose leaving has been shown
    bool followed = false;
};

// ---- Tesla ----

/// Each bolt leaves one VisualShootDelay after the last, after the tower's "shoot" toward it. Every bolt is
/// followed from the start, so that an early one's hits are not lost, and shows each unit it struck as it
/// passes: a unit struck by both bolts took both hits, and is shown hit twice.
class TeslaTowerUltimateVisualCommand : public UltimateVisualCommand {
public:
    using UltimateVisualCommand::UltimateVisualCommand;
    std::vector<Flight> spawnedBullets;
    bool isExecuting = false;
    std::vector<std::vector<bool>> shownHits; // per bolt, per hit record
    float visualDistanceThreshold = 0;
    void Tick() override;

protected:
    void OnExecute() override;

private:
    float shootDelay = 0;
    float elapsed = 0;
    std::size_t left = 0;
};

// ---- Diver ----

class DiverUltimateVisualCommand : public UltimateVisualCommand {
public:
    explicit DiverUltimateVisualCommand(const CommandSystem::UltimateExecuteResult& result);
    const engine::TemplateAsset* visual = nullptr; // the bomb's template
    glm::vec2 startPos{0, 0};
    void Tick() override {}

protected:
    void OnExecute() override;

private:
    static engine::Task<> Dive(std::shared_ptr<DiverUltimateVisualCommand> self);
};

// ---- Trench ----

class TrenchUltimateVisualCommand : public UltimateVisualCommand {
public:
    using UltimateVisualCommand::UltimateVisualCommand;
    void Tick() override;

protected:
    void OnExecute() override {}

private:
    bool started = false;
};

// The salvo's members, each a row.
#define ZELKORA_SALVO(Type)                                                                                            \
    class Type##UltimateVisualCommand : public SalvoPlayback {                                                         \
    public:                                                                                                            \
        explicit Type##UltimateVisualCommand(const CommandSystem::UltimateExecuteResult& result);                      \
    };
ZELKORA_SALVO(Gunner)
ZELKORA_SALVO(IronDome)
ZELKORA_SALVO(RPGMan)
ZELKORA_SALVO(Sniper)
ZELKORA_SALVO(ElectricTower)
ZELKORA_SALVO(Helicopter)
ZELKORA_SALVO(OverlordTank)
ZELKORA_SALVO(MachineGunner)
ZELKORA_SALVO(Jet)
ZELKORA_SALVO(Mortar)
ZELKORA_SALVO(RocketLauncher)
ZELKORA_SALVO(Tank)
#undef ZELKORA_SALVO

} // namespace Visual::UltimateVisuals
