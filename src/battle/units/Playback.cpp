/*
 * Plays a shot's visuals in two stages: OnExecute starts a coroutine that aims, waits and
 * launches, and Tick then polls the flights and hit tasks until it can call SetDone. The stages
 * share the playback's fields, and isExecuting is the gate between them, so the coroutine sets it
 * last, when the flights are ready to be read. Each coroutine holds a shared pointer to its
 * playback, which keeps the fields alive across waits. The dive differs: its coroutine does
 * everything and ends the playback itself. The constructors at the end only fill in rows of
 * delays, sounds and options.
 */
#include "battle/units/Playback.h"

#include "battle/logic/Bullet.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Unit.h"
#include "battle/logic/UnitKinds.h"
#include "battle/match/GamePlayManager.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitHUD.h"
#include "battle/units/UnitTypes.h"
#include "battle/units/VisualBuffs.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/scene/Object.h"
#include "engine/tweens/Tweens.h"
#include "foundation/ColorManager.h"
#include "foundation/Extensions.h"
#include "foundation/Sound.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace Visual::BulletVisuals {

void AimAt(SceneUnit* shooter, glm::vec2 target) {
    if (!shooter) return;
    shooter->SetAnimationTrigger("shoot");
    shooter->SetIKTarget(target);
}

// The fallback matters: without it a playback whose shooter has no scene unit would never run its
// wind-up, never set isExecuting and so never finish.
void StartWith(SceneUnit* shooter, engine::Task<> task) {
    if (shooter)
        shooter->StartTask(std::move(task));
    else
        engine::Scheduler::Main().Start(std::move(task));
}

Flight Launch(const std::shared_ptr<Logic::Bullet>& bullet, float speed, float delay, float radius, float scale,
              bool explodes, const std::function<void()>& onMade) {
    Flight flight;
    // Set before anything can fail, since the volley reads the hits to show through this field
    // even when no projectile was made.
    flight.logic = bullet;
    const engine::TemplateAsset* prefab = bullet ? BulletVisualCommand::GetBulletPrefab(*bullet) : nullptr;
    engine::Object* made = prefab ? engine::Instantiate(*prefab, nullptr) : nullptr;
    auto* projectile = made ? made->GetComponent<Bullet>() : nullptr;
    if (!projectile) {
        // A template without a Bullet component still made an object, which would otherwise stay
        // in the scene.
        if (made) engine::Object::Destroy(made);
        // The state starts out as already arrived, so the playback goes straight on to showing the
        // hits.
        flight.state = std::make_shared<Bullet::MoveData>(Bullet::MoveData{true});
        return flight;
    }
    made->transform.SetPosition(bullet->VisualStartPosition());
    // Multiplies the template's own scale: a template at 0.5 launched with a scale of 2 ends up at
    // 1.
    if (scale != 1) made->transform.SetLocalScale(made->transform.LocalScale() * scale);
    if (explodes) projectile->hasExplosion = true;
    // The handle can go empty when the projectile is destroyed, so the state is kept beside it as
    // a shared object that outlives it.
    flight.bullet = projectile->GetHandle<Bullet>();
    flight.state = projectile->State();
    if (onMade) onMade();
    projectile->Shoot(bullet, speed, delay, radius);
    return flight;
}

// Bullets is copied out of the result before the result is moved into ExecuteResult. That order
// comes from the order of the members in the class, so Bullets must stay declared ahead of
// ExecuteResult. The body reads ExecuteResult because the parameter has been moved from by then.
// With no running match, unitData stays null and the playback goes on without a shooter.
BulletVisualCommand::BulletVisualCommand(CommandSystem::UnitExecuteResult result)
    : Bullets(result.Bullets.begin(), result.Bullets.end()), ExecuteResult(std::move(result)) {
    if (auto* match = GamePlayManager::Instance) unitData = match->GetUnitData(ExecuteResult.ShooterID);
}

SceneUnit* BulletVisualCommand::Shooter() const { return SceneUnit::Of(unitData); }

// Finds the shooter through the bullet's own match rather than through unitData, so it needs no
// playback. A null result makes Launch return a flight that has already arrived.
const engine::TemplateAsset* BulletVisualCommand::GetBulletPrefab(const Logic::Bullet& bullet) {
    if (!bullet.ShooterUnit) return nullptr;
    auto* unit = SceneUnit::Of(bullet.ShooterUnit->Match().GetUnitData(bullet.ShooterUnit->EntityID));
    return unit ? unit->BulletTemplate() : nullptr;
}

void BulletVisualCommand::Aim(glm::vec2 target) const { AimAt(Shooter(), target); }

// Gives 0 when the row names no delay or the shooter's logic half is gone. A volley row without a
// spacing therefore launches everything together.
float BulletVisualCommand::Delay(DelayOf delay) const {
    return delay && unitData && unitData->LogicUnit ? delay(*unitData->LogicUnit) : 0;
}

void BulletVisualCommand::Start(engine::Task<> task) { StartWith(Shooter(), std::move(task)); }

Flight BulletVisualCommand::Fire(const std::shared_ptr<Logic::Bullet>& bullet, float speed, float delay,
                                 const std::function<void()>& onMade) {
    return Launch(bullet, speed, delay, -1, 1, false, onMade);
}

void BulletVisualCommand::ShowHit(const Logic::HitResult& hit, std::vector<engine::TaskId>& tasks) {
    auto* unit = SceneUnit::Of(hit.HittedUnit);
    // A hit on a unit that has no scene unit adds no task, so it cannot hold the playback open.
    if (!unit) return;
    tasks.push_back(unit->StartTask(unit->GetHit(hit)));
}

void BulletVisualCommand::ShowHits(const Logic::Bullet& bullet, std::vector<engine::TaskId>& tasks) {
    for (const auto& hit : bullet.hittedUnits)
        ShowHit(hit, tasks);
}

// True for an empty list, so a shot that hit nothing ends as soon as it lands.
bool BulletVisualCommand::Finished(const std::vector<engine::TaskId>& tasks) {
    return std::none_of(tasks.begin(), tasks.end(),
                        [](engine::TaskId id) { return engine::Scheduler::Main().Running(id); });
}

// ---- One projectile ----

SingleShotPlayback::SingleShotPlayback(CommandSystem::UnitExecuteResult result, SingleShotRow r)
    : BulletVisualCommand(std::move(result)), row(r) {}

void SingleShotPlayback::OnExecute() {
    if (Bullets.empty()) return SetDone(true); // nothing was fired
    bullet = Bullets.front();
    // shared_from_this returns a pointer to the base class, hence the cast. It works only while a
    // shared_ptr owns the playback, so one made on the stack would throw here.
    Start(WindUp(std::static_pointer_cast<SingleShotPlayback>(shared_from_this())));
}

engine::Task<> SingleShotPlayback::WindUp(std::shared_ptr<SingleShotPlayback> self) {
    const float delay = self->Delay(self->row.delay);
    self->Aim(self->bullet->VisualEndPosition());
    PlaySound(self->row.startSound);
    if (delay > 0) co_await engine::WaitForSeconds(delay);
    using Firing = SingleShotRow::Firing;
    if (self->row.firingAt == Firing::BeforeCreate) PlaySound(self->row.firingSound);
    // The callback runs only for a projectile that was really made, so an AfterCreate sound is
    // skipped when making it fails. BeforeCreate and AfterShoot sounds play either way.
    self->spawnedBullet = Fire(self->bullet, -1, 0, [self] {
        if (self->row.firingAt == Firing::AfterCreate) PlaySound(self->row.firingSound);
    });
    if (self->row.firingAt == Firing::AfterShoot) PlaySound(self->row.firingSound);
    self->isExecuting = true;
}

void SingleShotPlayback::Tick() {
    if (!isExecuting || IsDone()) return;
    // This block runs to its end once; later ticks only wait for the hit tasks it started. With no
    // hits, the playback is done in the same tick as the arrival.
    if (!arrived) {
        if (!spawnedBullet.Move()) return;
        arrived = true;
        PlaySound(row.arrivalSound);
        for (const auto& hit : bullet->hittedUnits) {
            ShowHit(hit, hitTasks);
            auto* hitUnit = SceneUnit::Of(hit.HittedUnit);
            // The cast gives null when the shooter is gone or is no iron dome; the debuff is added
            // all the same, with no source unit.
            if (row.debuffOnHit && hitUnit && hitUnit->BuffContainer)
                hitUnit->BuffContainer->AddBuff(std::make_shared<IronDomeUnit::DamageDebuff>(),
                                                dynamic_cast<IronDomeUnit*>(Shooter()));
        }
    }
    if (Finished(hitTasks)) SetDone(true);
}

// ---- Volley ----

VolleyPlayback::VolleyPlayback(CommandSystem::UnitExecuteResult result, VolleyRow r)
    : BulletVisualCommand(std::move(result)), row(r) {}

void VolleyPlayback::OnExecute() {
    if (Bullets.empty()) return SetDone(true);
    Start(WindUp(std::static_pointer_cast<VolleyPlayback>(shared_from_this())));
}

engine::Task<> VolleyPlayback::WindUp(std::shared_ptr<VolleyPlayback> self) {
    const auto& bullets = self->Bullets;
    const glm::vec2 first = bullets.front()->VisualEndPosition();
    // The index is clamped to the last bullet: three bullets give index 1, the middle one, while a
    // single bullet gives index 0, so all three aim modes then point at the same place. An empty
    // list would break this, and OnExecute has ruled it out.
    const glm::vec2 second = bullets[std::min<std::size_t>(1, bullets.size() - 1)]->VisualEndPosition();
    using AimAt = VolleyRow::AimAt;
    self->Aim(self->row.aim == AimAt::First      ? first
              : self->row.aim == AimAt::Midpoint ? (first + second) * 0.5f
                                                 : second);
    const float delay = self->Delay(self->row.delay);
    if (delay > 0) co_await engine::WaitForSeconds(delay);
    PlaySound(self->row.firingSound);
    // A series's projectile k stays hidden and still for k spacings after the first.
    const float spacing = self->Delay(self->row.spacing);
    // With a spacing of 0.1 s, three projectiles get delays of 0, 0.1 and 0.2 s. The loop never
    // suspends, so all flights exist before Tick is let in.
    int k = 0;
    for (const auto& b : self->Bullets) {
        PlaySound(self->row.projectileSound);
        self->spawnedBullets.push_back(Fire(b, -1, spacing * static_cast<float>(k++)));
    }
    self->isExecuting = true;
}

void VolleyPlayback::Tick() {
    if (!isExecuting || IsDone()) return;
    bool allGone = true;
    for (auto& flight : spawnedBullets) {
        // The arrived test comes first, so a landed flight is not moved again and its hits and
        // sound start only once.
        if (!flight.arrived && flight.Move()) {
            flight.arrived = true;
            PlaySound(row.arrivalSound);
            ShowHits(*flight.logic, tasks);
        }
        // Unlike the single shot, a volley also waits until each projectile is gone after landing,
        // not just for the hit tasks.
        allGone = allGone && flight.arrived && flight.Gone();
    }
    if (allGone && Finished(tasks)) SetDone(true);
}

// ---- Bolt ----

TeslaTowerVisualCommand::TeslaTowerVisualCommand(CommandSystem::UnitExecuteResult result)
    : BulletVisualCommand(std::move(result)) {}

void TeslaTowerVisualCommand::OnExecute() {
    if (Bullets.empty()) return SetDone(true);
    bullet = Bullets.front();
    Start(WindUp(std::static_pointer_cast<TeslaTowerVisualCommand>(shared_from_this())));
}

engine::Task<> TeslaTowerVisualCommand::WindUp(std::shared_ptr<TeslaTowerVisualCommand> self) {
    using B = Logic::TeslaTowerBalance;
    static const B defaults;
    const B* balance =
        self->unitData && self->unitData->LogicUnit ? self->unitData->LogicUnit->KindBalance<B>() : nullptr;
    // A shooter that is missing or of another kind falls back to the default numbers, as Constant
    // does for the other families. The whole balance is fetched here because several of its fields
    // are needed.
    if (!balance) balance = &defaults;
    self->visualDistanceThreshold = balance->BulletVisualDistanceThreshold;
    self->Aim(self->bullet->VisualEndPosition());
    if (balance->VisualShootDelay > 0) co_await engine::WaitForSeconds(balance->VisualShootDelay);
    PlaySound("teslatower-attack");
    self->spawnedBullet = Fire(self->bullet, static_cast<float>(balance->BulletSpeed), 0);
    // Gives Tick a point to measure from before it has read the bolt's position. It also keeps the
    // last known place once the bolt object is gone.
    self->lastPosition = self->bullet->VisualStartPosition();
    // Empty when the projectile could not be made; there is then nothing to hang the team's effect
    // on.
    if (auto* bolt = self->spawnedBullet.bullet.Get()) {
        const bool blue = self->unitData && DrawnBlue(self->unitData->Team());
        const engine::AssetRef& effect = blue ? balance->BlueBullet : balance->RedBullet;
        if (!effect.Empty()) engine::ObjectFiles::Instantiate(effect.path, &bolt->GetObject());
    }
    self->isExecuting = true;
}

// Walks the whole hit list each frame and shows the units the bolt has come near, so hits appear
// along its path rather than together at the end. On arrival the distance test is dropped and the
// remaining units are shown in that same pass.
void TeslaTowerVisualCommand::Tick() {
    if (!isExecuting || IsDone()) return;
    if (!arrived) {
        // Moved before the position is read, so the distances below use this frame's place. The
        // arrival is only noted here, since the loop must still run once more for the units left
        // over.
        const bool dead = spawnedBullet.Move();
        if (auto* bolt = spawnedBullet.bullet.Get()) lastPosition = bolt->GetTransform().Position();
        for (const auto& hit : bullet->hittedUnits) {
            auto* unit = SceneUnit::Of(hit.HittedUnit);
            if (!unit) continue;
            const int id = unit->ID();
            // The list is walked again every frame, so units already shown are remembered by id;
            // otherwise a unit near the bolt would start its hit anew each frame.
            if (std::find(hittedUnit.begin(), hittedUnit.end(), id) != hittedUnit.end()) continue;
            // A unit the bolt has not come near by its arrival is shown then: its hit happened, and a
            // fast bolt or a slow frame may have carried it past without a frame close enough.
            if (!dead && glm::length(lastPosition - unit->Position()) > visualDistanceThreshold) continue;
            unit->GetElectrified();
            ShowHit(hit, hitTasks);
            hittedUnit.push_back(id);
        }
        if (!dead) return;
        arrived = true;
    }
    if (Finished(hitTasks)) SetDone(true);
}

// ---- Dive ----

DiverVisualCommand::DiverVisualCommand(CommandSystem::UnitExecuteResult result)
    : BulletVisualCommand(std::move(result)) {
    // Runs after the base constructor has set unitData, which Shooter depends on. Without a
    // shooter the template stays null, and OnExecute then ends the playback if there is still
    // none.
    if (auto* shooter = Shooter()) visual = shooter->BulletTemplate();
}

void DiverVisualCommand::OnExecute() {
    // Dive uses the first bullet, its first hit and the shooter without checking them, so all
    // three are settled here.
    if (Bullets.empty() || Bullets.front()->hittedUnits.empty() || !Shooter()) return SetDone(true);
    Start(Dive(std::static_pointer_cast<DiverVisualCommand>(shared_from_this())));
}

// Takes 0.5 s to reach the target, pauses there for 0.5 s and returns in 0.5 s. If the target has
// no scene unit, the flight out and the buff are skipped, and the diver only waits and moves to
// where it already stands.
engine::Task<> DiverVisualCommand::Dive(std::shared_ptr<DiverVisualCommand> self) {
    const auto& item = *self->Bullets.front();
    self->Aim(item.VisualEndPosition());
    SceneUnit* diver = self->Shooter();
    // Read before the first move, so the diver returns to exactly where it stood.
    const glm::vec2 start = diver->GetTransform().Position();
    auto* target = SceneUnit::Of(item.hittedUnits.front().HittedUnit);
    if (target) co_await engine::Tweens::Move(diver->GetObject(), target->Position(), 0.5f);
    // The bomb is handed over as a buff on the target, carrying the template kept since
    // construction, instead of going through ShowHit.
    if (target && target->BuffContainer)
        target->BuffContainer->AddBuff(std::make_shared<DiverUnit::DiverBombBuff>(self->visual), diver);
    co_await engine::Tweens::Move(diver->GetObject(), start, 0.5f).SetDelay(0.5f);
    // This playback's Tick is empty, so nothing else would end it.
    self->SetDone(true);
}

// ---- Rows ----

namespace {
using Firing = SingleShotRow::Firing;
using L = Logic::Unit;
// Names the instance of Constant that reads one float field of one balance type. A row can thus
// hold a plain function pointer, and the number is read from the shooter when the shot plays, not
// when the row is built.
template <typename B, float B::* M>
constexpr DelayOf D = &Constant<B, M>;
} // namespace

// Fields a row leaves out keep the defaults of SingleShotRow: no sounds and no debuff here. The
// named fields must follow the order in which the struct declares them.
ElectricTowerVisualCommand::ElectricTowerVisualCommand(CommandSystem::UnitExecuteResult r)
    : SingleShotPlayback(std::move(r),
                         {.delay = D<Logic::ElectricTowerBalance, &Logic::ElectricTowerBalance::VisualShootDelay>}) {}
GunnerVisualCommand::GunnerVisualCommand(CommandSystem::UnitExecuteResult r)
    : SingleShotPlayback(std::move(r), {.delay = D<Logic::GunnerBalance, &Logic::GunnerBalance::AnimationShootDelay>,
                                        .startSound = "gunner-drawing-gun",
                                        .firingSound = "gunner-attack",
                                        .firingAt = Firing::AfterShoot}) {}
IronDomeVisualCommand::IronDomeVisualCommand(CommandSystem::UnitExecuteResult r)
    : SingleShotPlayback(std::move(r), {.delay = D<Logic::IronDomeBalance, &Logic::IronDomeBalance::VisualShootDelay>,
                                        .debuffOnHit = true}) {}
JetVisualCommand::JetVisualCommand(CommandSystem::UnitExecuteResult r)
    : SingleShotPlayback(std::move(r), {.delay = D<Logic::JetBalance, &Logic::JetBalance::VisualShootDelay>,
                                        .arrivalSound = "big-explosion"}) {}
MortarVisualCommand::MortarVisualCommand(CommandSystem::UnitExecuteResult r)
    : SingleShotPlayback(std::move(r), {.delay = D<Logic::MortarBalance, &Logic::MortarBalance::VisualShootDelay>,
                                        .firingSound = "mortar-attack",
                                        .firingAt = Firing::BeforeCreate,
                                        .arrivalSound = "big-explosion"}) {}
// The one row with AfterCreate, so its firing sound is heard only when the rocket was made.
RocketLauncherVisualCommand::RocketLauncherVisualCommand(CommandSystem::UnitExecuteResult r)
    : SingleShotPlayback(std::move(r),
                         {.delay = D<Logic::RocketLauncherBalance, &Logic::RocketLauncherBalance::VisualShootDelay>,
                          .firingSound = "rocketlauncher-attack",
                          .firingAt = Firing::AfterCreate,
                          .arrivalSound = "big-explosion"}) {}
RPGManVisualCommand::RPGManVisualCommand(CommandSystem::UnitExecuteResult r)
    : SingleShotPlayback(std::move(r), {.delay = D<Logic::RPGManBalance, &Logic::RPGManBalance::AnimationShootDelay>,
                                        .startSound = "rpgman-aim",
                                        .firingSound = "rpgman-attack",
                                        .firingAt = Firing::BeforeCreate,
                                        .arrivalSound = "small-explosion"}) {}
SniperVisualCommand::SniperVisualCommand(CommandSystem::UnitExecuteResult r)
    : SingleShotPlayback(std::move(r), {.delay = D<Logic::SniperBalance, &Logic::SniperBalance::VisualShootDelay>}) {}
TankVisualCommand::TankVisualCommand(CommandSystem::UnitExecuteResult r)
    : SingleShotPlayback(std::move(r), {.delay = D<Logic::TankBalance, &Logic::TankBalance::VisualShootDelay>,
                                        .firingSound = "tank-attack",
                                        .firingAt = Firing::AfterShoot,
                                        .arrivalSound = "big-explosion"}) {}
// Names no aim, so the default applies and the shooter points at the second bullet's end, the
// middle of three.
HelicopterVisualCommand::HelicopterVisualCommand(CommandSystem::UnitExecuteResult r)
    : VolleyPlayback(std::move(r), {.delay = D<Logic::HelicopterBalance, &Logic::HelicopterBalance::VisualShootDelay>,
                                    .firingSound = "helicopter-attack"}) {}
// The only row with a spacing, which makes it a series. VisualShootDelay is the gap between
// projectiles here, not the wind-up as in the other rows that use a field of that name.
MachineGunnerVisualCommand::MachineGunnerVisualCommand(CommandSystem::UnitExecuteResult r)
    : VolleyPlayback(std::move(r),
                     {.delay = D<Logic::MachineGunnerBalance, &Logic::MachineGunnerBalance::IdleToShootAnimationDelay>,
                      .spacing = D<Logic::MachineGunnerBalance, &Logic::MachineGunnerBalance::VisualShootDelay>,
                      .aim = VolleyRow::AimAt::First,
                      .projectileSound = "machinegunner-attack"}) {}
// Aims between the first two bullets: ends at (0, 0) and (4, 2) give (2, 1). The explosion sounds
// once for each projectile that lands.
OverlordTankVisualCommand::OverlordTankVisualCommand(CommandSystem::UnitExecuteResult r)
    : VolleyPlayback(std::move(r),
                     {.delay = D<Logic::OverlordTankBalance, &Logic::OverlordTankBalance::VisualShootDelay>,
                      .aim = VolleyRow::AimAt::Midpoint,
                      .arrivalSound = "big-explosion"}) {}

} // namespace Visual::BulletVisuals
