/*
 * Shows a resolved ultimate on the battlefield; who is hit and for how much was settled before,
 * and is only read here. The base class gives the kinds their launch burst, blasts, projectiles
 * and hit displays, and collects the tasks those displays run as. Salvos and the tesla bolts are
 * launched in OnExecute and moved on by Tick each frame, the diver runs as a coroutine, and the
 * trench does all its work in Tick. A playback ends with SetDone(true), for salvos and bolts not
 * before each flight has landed and the hit displays are over. The rows at the end set the salvo
 * up for each kind.
 */
#include "battle/abilities/UltimatePlayback.h"

#include "battle/abilities/Targeting.h"
#include "battle/abilities/UltimateBases.h"
#include "battle/logic/Bullet.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Unit.h"
#include "battle/logic/UnitKinds.h"
#include "battle/match/GamePlayManager.h"
#include "battle/units/Playback.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitHUD.h"
#include "battle/units/UnitTypes.h"
#include "battle/units/VisualBuffs.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/core/Time.h"
#include "engine/rendering/Camera.h"
#include "engine/scene/Object.h"
#include "engine/tweens/Tweens.h"
#include "foundation/AssetManager.h"
#include "foundation/ColorManager.h"
#include "foundation/Extensions.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/Sound.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace Visual::UltimateVisuals {

namespace {

using BulletVisuals::Constant;

// The shooter's own numbers if it is of the kind B belongs to, else B's defaults; a missing
// shooter gives the defaults too.
template <typename B>
const B& BalanceOf(const GameplaySystem::Data::UniversalUnitData* shooter) {
    if (shooter && shooter->LogicUnit)
        if (const B* own = shooter->LogicUnit->KindBalance<B>()) return *own;
    static const B defaults;
    return defaults;
}

} // namespace

UltimateVisualCommand::UltimateVisualCommand(const CommandSystem::UltimateExecuteResult& result)
    : ExecuteResult(result) {
    // Looked up once, at construction. Without a running match there is no shooter, and the
    // methods below then leave out what depends on it.
    if (auto* simulation = Logic::LogicSimulation::Instance; simulation && simulation->Match())
        unitData = simulation->Match()->GetUnitData(result.ShooterID);
}

const engine::TemplateAsset* UltimateVisualCommand::GetBulletPrefab(const Logic::Bullet& bullet) {
    return BulletVisuals::BulletVisualCommand::GetBulletPrefab(bullet);
}

SceneUnit* UltimateVisualCommand::Shooter() const { return SceneUnit::Of(unitData); }

void UltimateVisualCommand::Aim(glm::vec2 target) const { BulletVisuals::AimAt(Shooter(), target); }

namespace {
// Found by the base type, so tapped, dragged and selecting ultimates are all covered. Null means
// no effects and a projectile scale of 1.
const Ultimate::UltimateUnitBase* UltimateOf(const SceneUnit* shooter) {
    return shooter ? shooter->GetObject().GetComponent<Ultimate::UltimateUnitBase>() : nullptr;
}

void Spawn(const engine::AssetRef& effect, glm::vec2 at) {
    // An empty reference is an ultimate without this effect. A made effect gets no parent, so it
    // stays where it was put when the unit moves.
    if (effect.Empty()) return;
    if (auto* made = engine::ObjectFiles::Instantiate(effect.path, nullptr)) made->transform.SetPosition(at);
}

/// The camera's kick as an ultimate goes off: it swings about where it stood and settles there exactly. A
/// kick still swinging is finished first, so the camera never drifts.
void KickCamera() {
    // One tween shared by all ultimates. Kept in each playback, it couldn't be found by the next
    // ultimate that goes off while it still swings.
    static engine::Tween kick;
    auto* camera = Extensions::Camera();
    if (!camera) return;
    if (kick.IsActive()) kick.Complete(false);
    kick = engine::Tweens::PunchPosition(camera->GetObject(), {0.22f, 0.14f}, 0.4f, 14, 0.6f);
}
} // namespace

void UltimateVisualCommand::Announce() const {
    PlaySound("ultimate-launch");
    KickCamera();
    // Finding the component proves that the shooter exists, so its position can be read without
    // another test. Sound and camera kick come even without one.
    if (const auto* ultimate = UltimateOf(Shooter())) Spawn(ultimate->launchEffect, Shooter()->Position());
}

void UltimateVisualCommand::Blast(glm::vec2 at) const {
    if (const auto* ultimate = UltimateOf(Shooter())) Spawn(ultimate->impactEffect, at);
}

Flight UltimateVisualCommand::Launch(const std::shared_ptr<Logic::Bullet>& bullet, float speed, float delay,
                                     float radius, bool explodes) const {
    const auto* ultimate = UltimateOf(Shooter());
    return BulletVisuals::Launch(bullet, speed, delay, radius, ultimate ? ultimate->projectileScale : 1, explodes);
}

void UltimateVisualCommand::ShowHit(const Logic::HitResult& hit) {
    // A task id that tests false means there is nothing to wait for. The others are kept, so that
    // the playback doesn't end in the middle of a hit's display.
    if (const engine::TaskId task = Abilities::ShowHit(hit)) hitTasks.push_back(task);
}

void UltimateVisualCommand::ShowHits(const Logic::Bullet& bullet) {
    for (const auto& hit : bullet.hittedUnits)
        ShowHit(hit);
}

void UltimateVisualCommand::Start(engine::Task<> task) { BulletVisuals::StartWith(Shooter(), std::move(task)); }

// ---- Salvo ----

SalvoPlayback::SalvoPlayback(const CommandSystem::UltimateExecuteResult& result, SalvoRow r)
    : UltimateVisualCommand(result), row(r) {}

void SalvoPlayback::OnExecute() {
    if (Bullets().empty()) return SetDone(true); // nothing was fired: done at the first tick
    // Counts the projectiles still to land; Tick lowers it once for each.
    shootCount = static_cast<int>(Bullets().size());
    Announce();
    PlaySound(row.openingSound);
    if (row.launchSoundsAtStart)
        for (std::size_t i = 0; i < Bullets().size(); ++i)
            PlaySound(row.launchSound);
    // A radius of -1 stands for none: the row names no constant, or the shooter is missing.
    const float radius = row.radius && unitData && unitData->LogicUnit ? row.radius(*unitData->LogicUnit) : -1.0f;
    // All projectiles are made now, each with its own delay. Flight i belongs to bullet i, which
    // Tick relies on, so neither list may be reordered or shortened while playing.
    for (std::size_t i = 0; i < Bullets().size(); ++i)
        spawnedBullets.push_back(Launch(Bullets()[i], -1, LeavesAt(i), radius, row.explodes));
    isExecuting = true;
}

void SalvoPlayback::Tick() {
    if (IsDone()) return;
    elapsed += engine::Time::DeltaTime();
    // The flag keeps the sound to one play, as elapsed stays past the delay from then on.
    if (row.followSound && !followed && elapsed >= row.followDelay) {
        followed = true;
        PlaySound(row.followSound);
    }
    // The shooter turns to each projectile as it leaves.
    for (; left < spawnedBullets.size() && elapsed >= LeavesAt(left); ++left) {
        if (left == 0) PlaySound(row.firingSound);
        if (!row.launchSoundsAtStart) PlaySound(row.launchSound);
        Aim(Bullets()[left]->VisualEndPosition());
    }
    // Every projectile is followed each frame, in launch order; one that lands is shown once.
    for (std::size_t i = 0; i < spawnedBullets.size(); ++i) {
        Flight& flight = spawnedBullets[i];
        // The test of arrived comes first, so a landed flight isn't moved again and its hits
        // aren't shown twice.
        if (flight.arrived || !flight.Move()) continue;
        flight.arrived = true;
        --shootCount;
        PlaySound(row.arrivalSound);
        // An exploding shell blasts once where it lands, even if it struck nobody. The others
        // blast on each unit they hit, so a miss shows nothing.
        if (row.explodes) Blast(Bullets()[i]->VisualEndPosition());
        for (const auto& hit : Bullets()[i]->hittedUnits) {
            // A shell that doesn't explode still lands with the ultimate's flash on what it struck.
            if (!row.explodes && hit.IsHit && hit.HittedUnit && hit.HittedUnit->VisualUnit)
                Blast(hit.HittedUnit->VisualUnit->Position());
            ShowHit(hit);
            auto* hitUnit = SceneUnit::Of(hit.HittedUnit);
            if (row.debuffOnHit && hitUnit && hitUnit->BuffContainer)
                hitUnit->BuffContainer->AddBuff(std::make_shared<IronDomeUnit::DamageDebuff>(),
                                                dynamic_cast<IronDomeUnit*>(Shooter()));
        }
    }
    if (shootCount > 0) return;
    // Landing isn't the end yet: the playback also waits until each flight is gone and the hit
    // displays are over.
    const bool allGone =
        std::all_of(spawnedBullets.begin(), spawnedBullets.end(), [](const Flight& f) { return f.Gone(); });
    if (allGone && Abilities::AllEnded(hitTasks)) {
        isExecuting = false;
        SetDone(true);
    }
}

// ---- Tesla ----

void TeslaTowerUltimateVisualCommand::OnExecute() {
    if (Bullets().empty()) return SetDone(true);
    Announce();
    const auto& balance = BalanceOf<Logic::TeslaTowerBalance>(unitData);
    visualDistanceThreshold = balance.BulletVisualDistanceThreshold;
    // A negative delay would make the later bolts leave before the first, so it counts as 0 and
    // all leave together.
    shootDelay = std::max(0.0f, balance.VisualShootDelay);
    // The bolt's look follows the colour the side is drawn in, not the team itself.
    const bool blue = unitData && DrawnBlue(unitData->Team());
    const engine::AssetRef& effect = blue ? balance.BlueBullet : balance.RedBullet;
    // One list of marks per bolt, filled in by Tick, so that a unit near two bolts is shown once
    // for each.
    shownHits.resize(Bullets().size());
    for (std::size_t i = 0; i < Bullets().size(); ++i) {
        // Even the first bolt waits one delay: at 0.3 s they leave at 0.3, 0.6 and 0.9.
        const float leaves = shootDelay * static_cast<float>(i + 1);
        spawnedBullets.push_back(Launch(Bullets()[i], static_cast<float>(balance.BulletSpeed), leaves, -1, false));
        // The effect is made as the bolt's child, so it travels along without being moved here.
        if (auto* bolt = spawnedBullets.back().bullet.Get(); bolt && !effect.Empty())
            engine::ObjectFiles::Instantiate(effect.path, &bolt->GetObject());
    }
    // The first bolt's turn is made here, because Tick turns the shooter only for the bolts after
    // it.
    Aim(Bullets().front()->VisualEndPosition());
    isExecuting = true;
}

void TeslaTowerUltimateVisualCommand::Tick() {
    if (IsDone() || !isExecuting) return;
    elapsed += engine::Time::DeltaTime();
    // Each bolt's "shoot" comes as the one before leaves, and its crack as it leaves.
    for (; left < spawnedBullets.size() && elapsed >= shootDelay * static_cast<float>(left + 1); ++left) {
        PlaySound("teslatower-attack");
        if (left + 1 < spawnedBullets.size()) Aim(Bullets()[left + 1]->VisualEndPosition());
    }
    // Counted afresh each frame, from the landed flights and those landing now.
    std::size_t arrived = 0;
    for (std::size_t i = 0; i < spawnedBullets.size(); ++i) {
        Flight& flight = spawnedBullets[i];
        if (flight.arrived) {
            ++arrived;
            continue;
        }
        const bool dead = flight.Move();
        auto* bolt = flight.bullet.Get();
        if (!dead && bolt && !bolt->isExecuting) continue; // not left yet
        // If the bolt's object is already gone, the point where it was to end stands in for its
        // position.
        const glm::vec2 at = bolt ? bolt->GetTransform().Position() : Bullets()[i]->VisualDestroyPosition();
        const auto& hits = Bullets()[i]->hittedUnits;
        // Only the first pass adds marks. Later the size is the same, and a resize keeps the marks
        // already set.
        shownHits[i].resize(hits.size(), false);
        for (std::size_t k = 0; k < hits.size(); ++k) {
            const auto& hit = hits[k];
            if (shownHits[i][k] || !hit.IsHit || !hit.HittedUnit) continue;
            auto* unit = hit.HittedUnit->VisualUnit;
            // A unit the bolt has not come near by its arrival is shown then: its hit happened, and a fast
            // bolt or a slow frame may have carried it past without a frame close enough.
            if (unit && !dead && glm::length(at - unit->Position()) > visualDistanceThreshold) continue;
            if (unit) unit->GetElectrified();
            ShowHit(hit);
            shownHits[i][k] = true;
        }
        if (dead) {
            flight.arrived = true;
            ++arrived;
        }
    }
    if (arrived < spawnedBullets.size()) return;
    if (Abilities::AllEnded(hitTasks)) {
        isExecuting = false;
        SetDone(true);
    }
}

// ---- Diver ----

DiverUltimateVisualCommand::DiverUltimateVisualCommand(const CommandSystem::UltimateExecuteResult& result)
    : UltimateVisualCommand(result) {
    // Taken at construction and handed to each bomb's buff during the dive.
    if (auto* shooter = Shooter()) visual = shooter->BulletTemplate();
}

void DiverUltimateVisualCommand::OnExecute() {
    if (Bullets().empty() || !Shooter()) return SetDone(true);
    // Where the first leg began, and where the diver returns to after the last target.
    startPos = Bullets().front()->VisualStartPosition();
    Announce();
    Start(Dive(std::static_pointer_cast<DiverUltimateVisualCommand>(shared_from_this())));
}

// The shared pointer is taken by value, so the coroutine holds its own share. The command then
// stays alive across each wait, even if everything else has let go of it.
engine::Task<> DiverUltimateVisualCommand::Dive(std::shared_ptr<DiverUltimateVisualCommand> self) {
    SceneUnit* diver = self->Shooter();
    // The diver's panel stays behind while it swims over, so that it never covers a target's.
    if (diver->HUD) diver->HUD->GetObject().SetActive(false);
    // Where the targets stand is read once, at the start.
    std::vector<SceneUnit*> targets;
    std::vector<glm::vec2> stops;
    for (const auto& bullet : self->Bullets()) {
        // A bullet without a hit or without a unit on screen is left out of both lists, so they
        // stay equally long and index i means the same target in each.
        if (bullet->hittedUnits.empty()) continue;
        auto* target = SceneUnit::Of(bullet->hittedUnits.front().HittedUnit);
        if (!target) continue;
        targets.push_back(target);
        stops.push_back(target->Position());
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // The coroutine goes on only when the swim is over. At half a second a leg, three targets
        // and the way back take 2 s.
        co_await engine::Tweens::Move(diver->GetObject(), stops[i], 0.5f);
        PlaySound("diver-plant");
        self->Blast(stops[i]); // the plant lands like a shell
        // This is only the shown half of the bomb; the logic's half was added when the command
        // ran.
        if (targets[i]->BuffContainer)
            targets[i]->BuffContainer->AddBuff(std::make_shared<DiverUnit::DiverBombBuff>(self->visual), diver);
    }
    co_await engine::Tweens::Move(diver->GetObject(), self->startPos, 0.5f);
    if (diver->HUD) diver->HUD->GetObject().SetActive(true);
    self->SetDone(true);
}

// ---- Trench ----

void TrenchUltimateVisualCommand::Tick() {
    if (IsDone()) return;
    // There is no OnExecute here, so the first Tick does the showing and the later ones only wait
    // for the heal's display to end.
    if (!started) {
        started = true;
        auto* simulation = Logic::LogicSimulation::Instance;
        // Without a heal or a match nothing is announced, and no task is left to wait for.
        if (ExecuteResult.HealData && simulation && simulation->Match()) {
            Announce();
            // The ultimate lands on the trench itself: its blast, and the sparkle of a heal.
            if (auto* trench = Shooter()) {
                Blast(trench->Position());
                if (const auto& sparkle = GamePlayBalance::Instance().DefaultHealParticle; !sparkle.Empty())
                    AssetManager::Instance().InstantiateAsset(sparkle, trench->Position(), {});
            }
            if (const engine::TaskId task = Abilities::ShowHeal(*simulation->Match(), *ExecuteResult.HealData))
                hitTasks.push_back(task);
        }
    }
    if (Abilities::AllEnded(hitTasks)) SetDone(true);
}

// ---- Rows ----

namespace {
// Turns a balance member into a plain function that reads it from a unit. A row can name its
// radius this way before any shooter is known, and OnExecute reads the shooter's own value.
template <typename B, auto B::* M>
constexpr ConstantOf C = &Constant<B, M>;
using Logic::HelicopterBalance, Logic::OverlordTankBalance, Logic::JetBalance, Logic::MortarBalance,
    Logic::RocketLauncherBalance, Logic::TankBalance;
} // namespace

// Fields a row leaves out keep SalvoRow's defaults, and those given must stand in the order they
// are declared. The gunner's shots leave 0.2 s apart, but their sounds all start at once.
GunnerUltimateVisualCommand::GunnerUltimateVisualCommand(const CommandSystem::UltimateExecuteResult& r)
    : SalvoPlayback(r, {.spacing = 0.2f, .launchSound = "gunner-attack", .launchSoundsAtStart = true}) {}
IronDomeUltimateVisualCommand::IronDomeUltimateVisualCommand(const CommandSystem::UltimateExecuteResult& r)
    : SalvoPlayback(r, {.debuffOnHit = true}) {}
// The aiming sound comes at the start and the shot's own sound 0.2 s later.
RPGManUltimateVisualCommand::RPGManUltimateVisualCommand(const CommandSystem::UltimateExecuteResult& r)
    : SalvoPlayback(r, {.openingSound = "rpgman-aim",
                        .followSound = "rpgman-attack",
                        .followDelay = 0.2f,
                        .arrivalSound = "small-explosion"}) {}
SniperUltimateVisualCommand::SniperUltimateVisualCommand(const CommandSystem::UltimateExecuteResult& r)
    : SalvoPlayback(r, {}) {}
ElectricTowerUltimateVisualCommand::ElectricTowerUltimateVisualCommand(const CommandSystem::UltimateExecuteResult& r)
    : SalvoPlayback(r, {.spacing = 0.1f, .firstDelay = 0.1f}) {}
// The radius is the constant the helicopter's command strikes with, so the blast shown and the
// damage dealt share one number. The same holds for each exploding kind below; change the member
// in both places.
HelicopterUltimateVisualCommand::HelicopterUltimateVisualCommand(const CommandSystem::UltimateExecuteResult& r)
    : SalvoPlayback(r, {.firingSound = "helicopter-attack",
                        .radius = C<HelicopterBalance, &HelicopterBalance::UltimateRadiusMult>,
                        .explodes = true}) {}
OverlordTankUltimateVisualCommand::OverlordTankUltimateVisualCommand(const CommandSystem::UltimateExecuteResult& r)
    : SalvoPlayback(r, {.arrivalSound = "big-explosion",
                        .radius = C<OverlordTankBalance, &OverlordTankBalance::UltimateExplosionRadius>,
                        .explodes = true}) {}
// The same spacing as the gunner's, but each shot's sound comes as it leaves.
MachineGunnerUltimateVisualCommand::MachineGunnerUltimateVisualCommand(const CommandSystem::UltimateExecuteResult& r)
    : SalvoPlayback(r, {.spacing = 0.2f, .launchSound = "machinegunner-attack"}) {}
JetUltimateVisualCommand::JetUltimateVisualCommand(const CommandSystem::UltimateExecuteResult& r)
    : SalvoPlayback(r, {.firingSound = "jet-attack",
                        .arrivalSound = "big-explosion",
                        .radius = C<JetBalance, &JetBalance::UltimateExplosionRadius>,
                        .explodes = true}) {}
MortarUltimateVisualCommand::MortarUltimateVisualCommand(const CommandSystem::UltimateExecuteResult& r)
    : SalvoPlayback(r, {.firingSound = "mortar-attack",
                        .arrivalSound = "big-explosion",
                        .radius = C<MortarBalance, &MortarBalance::UltimateExplosionRadius>,
                        .explodes = true}) {}
RocketLauncherUltimateVisualCommand::RocketLauncherUltimateVisualCommand(const CommandSystem::UltimateExecuteResult& r)
    : SalvoPlayback(r, {.arrivalSound = "big-explosion",
                        .radius = C<RocketLauncherBalance, &RocketLauncherBalance::UltimateRadiusMult>,
                        .explodes = true}) {}
TankUltimateVisualCommand::TankUltimateVisualCommand(const CommandSystem::UltimateExecuteResult& r)
    : SalvoPlayback(r, {.firingSound = "tank-attack",
                        .arrivalSound = "big-explosion",
                        .radius = C<TankBalance, &TankBalance::UltimateShotRadiusMult>,
                        .explodes = true}) {}

} // namespace Visual::UltimateVisuals
