/*
 * Shows a resolved spell on screen, driven by its execute result, through coroutines that move
 * bombs, helpers and shields. Each OnExecute stores the number of landings to expect in
 * totalHitCount and starts its flows with Run; an arriving object raises hitCount and queues its
 * hit, heal or shield display in hitTasks. Tick polls Finished, which waits for isExecuting, the
 * full count and the end of the queued tasks. A flow must therefore raise hitCount even when its
 * object could not be made, or the command never ends.
 */
#include "battle/abilities/SpellPlayback.h"

#include "battle/abilities/Targeting.h"
#include "battle/logic/LogicSimulation.h"
#include "battle/logic/MatchData.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/PopupManager.h"
#include "battle/match/VisualUnit.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/scene/Object.h"
#include "engine/text/Unicode.h"
#include "engine/tweens/Tweens.h"
#include "foundation/AssetManager.h"
#include "foundation/Extensions.h"
#include "foundation/GameDebug.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/Preferences.h"
#include "foundation/Sound.h"

#include <algorithm>
#include <cmath>

namespace SpellSystem::VisualCommand {

namespace {

using engine::Ease;
using engine::Tweens;

// Returns a copy of the result in its real type. For a mismatch it logs an error and returns an
// empty R for the same spell, so the playback still has something valid to run on.
template <typename R>
R Typed(const SpellExecuteResult& result) {
    if (const auto* typed = dynamic_cast<const R*>(&result)) return *typed;
    GameDebug::LogError("A spell's playback was given the result of another kind", GameDebug::Visual);
    return R(result.spell);
}

// The flows keep the returned reference across their co_awaits, so the fallback is a static and
// not a local. A null spell, or a record of another kind, gets these defaults.
template <typename B>
const B& BalanceOf(const SpellSystem::Spell* spell) {
    const auto* base = dynamic_cast<const SpellBase*>(spell);
    if (const auto* own = base ? dynamic_cast<const B*>(base->kind) : nullptr) return *own;
    static const B defaults;
    return defaults;
}

/// A team-drawn object in the colour of its side: its blue sprites become red ones on the red side.
void Skin(engine::Object& object, ::Team team) {
    if (Extensions::GetColorID(team) == "Blue") return;
    std::vector<engine::SpriteRenderer*> sprites;
    object.GetComponentsInChildren(sprites, true);
    for (auto* renderer : sprites) {
        const engine::Sprite* sprite = renderer->GetSprite();
        // The side is encoded in the sprite's name, and the five characters of the suffix are
        // swapped: "wing@blue" becomes "wing@red". Sprites without the suffix are shared by both
        // sides and stay as they are.
        if (!sprite || !sprite->name.ends_with("@blue")) continue;
        renderer->SetSprite(sprite->name.substr(0, sprite->name.size() - 5) + "@red");
    }
}

::Team Other(::Team team) { return team == ::Team::Player ? ::Team::Opponent : ::Team::Player; }

float LogicGrid() { return static_cast<float>(GamePlayBalance::Instance().logicGridSize); }

// The object may never have been made or may be gone by now; the fallback then gives the place
// where it was meant to be.
glm::vec2 Position(const engine::Handle<engine::Object>& object, glm::vec2 fallback) {
    return object ? glm::vec2(object->transform.Position()) : fallback;
}

} // namespace

// ---- The family ----

void SpellVisualCommand::Execute() { OnExecute(); }

void SpellVisualCommand::Tick() {
    // Once isDone is set, Finished is not asked again. That matters because an override may clean
    // up when it reports the end.
    if (!isDone && Finished()) isDone = true;
}

bool SpellVisualCommand::Finished() const {
    // isExecuting keeps a command from counting as finished before it has started, when both
    // counts are still 0. With nothing to land, it finishes as soon as the flag is set and no task
    // is left.
    return isExecuting && hitCount >= totalHitCount && Abilities::AllEnded(hitTasks);
}

void SpellVisualCommand::ShowHit(const Logic::HitResult& hit) {
    // A miss queues nothing, so it never holds up the end of the command.
    if (hit.IsHit) hitTasks.push_back(Abilities::ShowHit(hit));
}

// Counts one landing however many hits it carries, which is why area spells expect a single one.
// The object is destroyed last, because the explosion is placed where it stands.
void SpellVisualCommand::Land(const engine::Handle<engine::Object>& object, const std::vector<Logic::HitResult>& hits,
                              glm::vec2 at, float scale) {
    ++hitCount;
    for (const auto& hit : hits)
        ShowHit(hit);
    Explode(Position(object, at), scale);
    Destroy(object);
}

void SpellVisualCommand::ShowHeal(const Logic::HealResult& heal) {
    // Without a match nothing is queued. The callers raise hitCount themselves, so the command can
    // still finish.
    if (auto* match = GamePlayManager::Instance) hitTasks.push_back(Abilities::ShowHeal(*match, heal));
}

void SpellVisualCommand::ShowShield(const Logic::ShieldResult& shield) {
    if (auto* match = GamePlayManager::Instance) hitTasks.push_back(Abilities::ShowShield(*match, shield));
}

void SpellVisualCommand::Run(engine::Task<> flow) {
    // The flow ends with the match: nothing it reaches outlives the match scene.
    if (auto* match = GamePlayManager::Instance)
        engine::Scheduler::Main().Start(std::move(flow), match->Life());
    else
        engine::Scheduler::Main().Start(std::move(flow));
}

float SpellVisualCommand::Dir() const { return static_cast<float>(Extensions::GetDirection(Team())); }

glm::vec2 SpellVisualCommand::Cell(::Team board, int x, int y) const {
    auto* simulation = Logic::LogicSimulation::Instance;
    // The world origin stands in when there is no simulation to ask.
    return simulation ? simulation->GetGrid(board).GetCenterVisual(x, y) : glm::vec2(0, 0);
}

glm::vec2 SpellVisualCommand::UnitPosition(int entityID, glm::vec2 fallback) const {
    auto* match = GamePlayManager::Instance;
    auto* pair = match ? match->GetUnitData(entityID) : nullptr;
    return pair && pair->VisualUnit ? pair->VisualUnit->Position() : fallback;
}

// Gives null for an empty file name. The flows then skip the movement and go straight to the
// landing, so a missing template costs the picture but not the hit.
engine::Object* SpellVisualCommand::Make(const std::string& file, glm::vec2 at) {
    engine::Object* made = file.empty() ? nullptr : engine::ObjectFiles::Instantiate(file, nullptr);
    if (made) made->transform.SetPosition(at);
    return made;
}

void SpellVisualCommand::Destroy(const engine::Handle<engine::Object>& object) {
    // An empty handle is ignored, so flows can call this without knowing whether their object was
    // ever made.
    if (object) engine::Object::Destroy(object.Get());
}

void SpellVisualCommand::Sound(const char* id, int delayMs) {
    SFXSystem::SoundManager::Instance().PlaySFX(id, delayMs);
}

void SpellVisualCommand::Explode(glm::vec2 at, float scale) { AssetManager::Instance().MakeExplosion(at, scale); }

// ---- AtomicBomb: it hangs high over the point, falls, and the whole area goes up ----

AtomicBombVisualCommand::AtomicBombVisualCommand(const SpellExecuteResult& result)
    : SpellVisualCommand(result), executeResult(Typed<AreaExecuteResult>(result)) {}

void AtomicBombVisualCommand::OnExecute() {
    // One bomb means one landing, whatever the number of units in the area.
    totalHitCount = 1;
    Run(Fall(Self<AtomicBombVisualCommand>()));
    isExecuting = true;
}

// The flow is given a shared pointer by value, and coroutine parameters live in the coroutine's
// frame. The command therefore stays alive until the flow ends, even if its owner lets go earlier;
// the other flows do the same.
engine::Task<> AtomicBombVisualCommand::Fall(std::shared_ptr<AtomicBombVisualCommand> self) {
    const auto& balance = BalanceOf<AtomicBomb::Balance>(self->Spell());
    const glm::vec2 p = self->executeResult.Position;
    engine::Handle<engine::Object> bomb;
    if (auto* made = Make(balance.bomb, {p.x, p.y + 10})) bomb = made->GetHandle();
    Sound("atomicbomb-dropping");
    // It hangs for 2 seconds and falls for 2 more, so the explosion comes 4 seconds after the
    // start. Without a bomb object it comes at once.
    if (bomb) co_await Tweens::Move(*bomb, p, 2).SetDelay(2).SetEase(Ease::Linear);
    Sound("atomicbomb-explosion");
    // The explosion is drawn one step larger than the damage multiplier: 2 gives a scale of 3.
    self->Land(bomb, self->executeResult.HitResults, p, balance.ExplosionRadiusMult + 1);
    Sound("atomicbomb-explosion");
}

// ---- Grenade: thrown from behind the caster's board in one spinning arc ----

GrenadeVisualCommand::GrenadeVisualCommand(const SpellExecuteResult& result)
    : SpellVisualCommand(result), executeResult(Typed<AreaExecuteResult>(result)) {}

void GrenadeVisualCommand::OnExecute() {
    totalHitCount = 1; // one landing, whatever it hits
    Run(Throw(Self<GrenadeVisualCommand>()));
    isExecuting = true;
}

engine::Task<> GrenadeVisualCommand::Throw(std::shared_ptr<GrenadeVisualCommand> self) {
    const auto& balance = BalanceOf<Grenade::Balance>(self->Spell());
    const glm::vec2 c0 = self->C0();
    const glm::vec2 p = self->executeResult.Position;
    engine::Handle<engine::Object> grenade;
    // Subtracting along the caster's direction puts the start behind its board on either side:
    // with C0 at x = -6 and direction 1 it is -11, and with 6 and -1 it is 11.
    if (auto* made = Make(balance.grenade, {c0.x - 5 * self->Dir(), c0.y})) grenade = made->GetHandle();
    Sound("grenade-start-attack");
    Sound("grenade-throw", 200);
    if (grenade) {
        // The spin is put on the child while the root flies, and it is not awaited, so both run
        // together. Three full turns take 1 second, the same as the jump.
        if (engine::Object* body = grenade->Child(0))
            Tweens::LocalRotate(*body, 1080 * self->Dir(), 1, engine::RotateMode::Beyond360)
                .SetRelative()
                .SetEase(Ease::Linear);
        co_await Tweens::Jump(*grenade, p, 5, 1, 1).SetEase(Ease::Linear);
    }
    self->Land(grenade, self->executeResult.HitResults, p, balance.ExplosionRadiusMult);
}

// ---- FireCracker: it lands, spins, and each ray is a spark that flies to what it hit ----

FireCrackerVisualCommand::FireCrackerVisualCommand(const SpellExecuteResult& result)
    : SpellVisualCommand(result), executeResult(Typed<LandingExecuteResult>(result)) {}

void FireCrackerVisualCommand::OnExecute() {
    // One landing per ray, misses included, as every spark reports its arrival.
    totalHitCount = static_cast<int>(executeResult.HitResults.size());
    if (totalHitCount == 0) {
        isExecuting = true; // nothing was cast
        return;
    }
    // isExecuting is left to Burst, which sets it once the sparks are on their way.
    Run(Burst(Self<FireCrackerVisualCommand>()));
}

// Also removes the spent cracker, which has to stay until the last spark and hit display are over.
// Tick stops calling once this has returned true.
bool FireCrackerVisualCommand::Finished() const {
    if (!SpellVisualCommand::Finished()) return false;
    Destroy(full);
    return true;
}

engine::Task<> FireCrackerVisualCommand::Burst(std::shared_ptr<FireCrackerVisualCommand> self) {
    const auto& balance = BalanceOf<FireCracker::Balance>(self->Spell());
    // All rays share the landing point, so the first record will do. OnExecute has already
    // returned for an empty list, which front() could not take.
    const glm::vec2 landing = self->executeResult.HitResults.front().Position;
    if (auto* made = Make(balance.cracker, {self->C0().x - 5 * self->Dir(), landing.y})) self->full = made->GetHandle();
    if (self->full) {
        // The cracker flies for half a second and then spins for one, so the sparks leave about
        // 1.5 seconds after the start.
        co_await Tweens::NewSequence()
            .Append(Tweens::Move(*self->full, landing, 0.5f))
            .Append(Tweens::Rotate(*self->full, 1080 * self->Dir(), 1, engine::RotateMode::Beyond360).SetRelative())
            .SetLink(*self->full);
    }
    Sound("firecracker-attack");
    const auto& rays = self->executeResult.HitResults;
    // Child 0 is the cracker itself; child i is ray i's spark. Sparks leave the cracker to fly on their own.
    std::vector<engine::Handle<engine::Object>> sparks(rays.size());
    // All handles are collected before the first spark is detached. Detaching child 1 would move
    // child 2 into its place, and a single loop would then skip every other spark.
    for (std::size_t i = 0; i < rays.size() && self->full; ++i)
        if (engine::Object* child = self->full->Child(i + 1)) sparks[i] = child->GetHandle();
    for (std::size_t i = 0; i < rays.size(); ++i) {
        if (engine::Object* spark = sparks[i].Get()) {
            // Detached with its world position kept, so it starts from the cracker. The rotation
            // picked up from the spin is cleared before Spark aims it.
            spark->SetParent(nullptr, true);
            spark->transform.SetRotation(0);
            spark->SetActive(true);
        }
        // Each spark waits 0.05 seconds longer than the one before: the eighth, with index 7,
        // leaves after 0.35 seconds.
        self->Run(Spark(self, sparks[i], i, static_cast<float>(i) * 0.05f));
    }
    if (self->full)
        if (engine::Object* body = self->full->Child(0)) body->SetActive(false); // spent
    Explode(landing, 0.5f);
    self->isExecuting = true;
}

engine::Task<> FireCrackerVisualCommand::Spark(std::shared_ptr<FireCrackerVisualCommand> self,
                                               engine::Handle<engine::Object> spark, std::size_t ray, float delay) {
    const auto& balance = BalanceOf<FireCracker::Balance>(self->Spell());
    const LandingHit& record = self->executeResult.HitResults[ray];
    const Logic::HitResult* hit = record.HitResults.empty() ? nullptr : &record.HitResults.front();
    // HitPosition is in logic units and the record's Position already in world units, hence the
    // division for one only: with a grid of 100, (300, 150) becomes (3, 1.5). A ray's miss also
    // has a result, so its spark flies to the edge of the bounds.
    const glm::vec2 end = hit ? glm::vec2(hit->HitPosition) / LogicGrid() : record.Position;
    if (spark) {
        const glm::vec2 d = end - glm::vec2(spark->transform.Position());
        spark->transform.SetRotation(Extensions::GetAngle(d));
        // The third argument is a speed here, not a duration: 10 units at speed 5 take 2 seconds.
        // The floor of 0.01 keeps a zero speed from making the flight endless.
        co_await Tweens::Move(*spark, end, std::max(balance.speed, 0.01f))
            .SetSpeedBased()
            .SetEase(Ease::Linear)
            .SetDelay(delay);
    }
    // Raised with or without a spark object, since the command waits for every ray.
    ++self->hitCount;
    if (hit) self->ShowHit(*hit); // a miss shows nothing
    Destroy(spark);
}

// ---- Bomber: one pass over both boards, a bomb over every listed cell ----

BomberVisualCommand::BomberVisualCommand(const SpellExecuteResult& result)
    : SpellVisualCommand(result), executeResult(Typed<LandingExecuteResult>(result)) {}

void BomberVisualCommand::OnExecute() {
    totalHitCount = static_cast<int>(executeResult.HitResults.size());
    // One flag per record marks the bombs already dropped, as several aircraft updates may look at
    // the same cell.
    released.assign(executeResult.HitResults.size(), false);
    GameDebug::Log(std::string("spell user") + (Team() == ::Team::Player ? "Player" : "Opponent"), GameDebug::Custom);
    Run(Fly(Self<BomberVisualCommand>()));
}

engine::Task<> BomberVisualCommand::Fly(std::shared_ptr<BomberVisualCommand> self) {
    const auto& balance = BalanceOf<Bomber::Balance>(self->Spell());
    // The local player's aircraft crosses from the left board to the right one, the opponent's back.
    const ::Team from = Preferences::Side() == ::Side::Left ? self->Team() : Other(self->Team());
    const glm::vec2 s = self->Cell(from, 0, 6) + glm::vec2(0, 1);
    const glm::vec2 e = self->Cell(Other(from), 0, 6);
    // The direction is read from the positions of the two boards. From x = -4 to 4 the flight ends
    // at 5.5 with heading 1; from 4 to -4 it ends at -5.5 with heading -1. The extra 1.5 carries
    // the aircraft past the far column.
    const bool mirrored = s.x > e.x + 1.5f;
    const float endX = mirrored ? e.x - 1.5f : e.x + 1.5f;
    const float heading = mirrored ? -1.0f : 1.0f;
    if (auto* made = Make(balance.aircraft, s)) {
        self->airCrafter = made->GetHandle();
        Skin(*made, self->Team());
        if (mirrored) made->transform.SetLocalScale({-made->transform.LocalScale().x, made->transform.LocalScale().y});
    }
    Sound("bomber-flyby");
    // A bomb leaves over its cell: on a slow frame the aircraft may pass a cell between two frames, so
    // every cell it has reached or passed is released.
    auto releaseUpTo = [self, heading, fromY = s.y](float x) {
        for (std::size_t i = 0; i < self->released.size(); ++i) {
            if (self->released[i]) continue;
            // Multiplying by the heading makes the distance positive once the cell is passed, in
            // either direction. The bomb leaves up to 0.1 before the cell: flying left toward a
            // cell at 2, an aircraft at 2.05 gives -0.05 and releases it.
            if ((x - self->executeResult.HitResults[i].Position.x) * heading < -0.1f) continue;
            self->released[i] = true;
            self->Run(Drop(self, i, fromY));
        }
    };
    if (self->airCrafter) {
        engine::Object& plane = *self->airCrafter;
        // The crossing takes 5 seconds and drops bombs as it goes. The callback holds its own
        // handle and tests it on every update, because the aircraft may disappear during the
        // flight.
        co_await Tweens::MoveX(plane, endX, 5).SetEase(Ease::Linear).OnUpdate([releaseUpTo, handle = self->airCrafter] {
            if (handle) releaseUpTo(handle->transform.Position().x);
        });
    }
    releaseUpTo(endX); // all that is left, once the aircraft is past
    Destroy(self->airCrafter);
    // Set after the last release, so every bomb has its flow by the time the command can finish.
    self->isExecuting = true;
}

engine::Task<> BomberVisualCommand::Drop(std::shared_ptr<BomberVisualCommand> self, std::size_t cell, float fromY) {
    const auto& balance = BalanceOf<Bomber::Balance>(self->Spell());
    const LandingHit& record = self->executeResult.HitResults[cell];
    engine::Handle<engine::Object> bomb;
    if (auto* made = Make(balance.bomb, {record.Position.x, fromY})) bomb = made->GetHandle();
    // The fall starts at the aircraft's height and is timed by speed, 5 units a second, so bombs
    // for lower cells take longer: 10 units last 2 seconds.
    if (bomb) co_await Tweens::Move(*bomb, record.Position, 5).SetSpeedBased().SetEase(Ease::Linear);
    self->Land(bomb, record.HitResults, record.Position, balance.ExplosionRadiusMult); // a miss shows nothing
}

// ---- Engineer and Nurse ----

HealPlayback::HealPlayback(const SpellExecuteResult& result)
    : SpellVisualCommand(result), executeResult(Typed<HealExecuteResult>(result)) {}

// The empty string returned without a heal balance makes Make give null, so the heal arrives
// without a helper to carry it.
std::string HealPlayback::Healer() const {
    const auto* base = dynamic_cast<const SpellBase*>(Spell());
    const auto* balance = base ? dynamic_cast<const HealSpell::Balance*>(base->kind) : nullptr;
    return balance ? balance->healer : std::string();
}

void HealPlayback::OnExecute() {
    // Set before the loop, because each Send starts a flow that will count toward it.
    totalHitCount = static_cast<int>(executeResult.HealResults.size());
    for (std::size_t i = 0; i < executeResult.HealResults.size(); ++i)
        Send(i, UnitPosition(executeResult.HealResults[i].TargetID, C0()));
    isExecuting = true;
}

// The shared end of the engineer's and the nurse's flow. The helper may be null, in which case the
// healed unit's own position is used. It is destroyed last, after its position has been read for
// the particle.
void HealPlayback::Arrive(const std::shared_ptr<HealPlayback>& self, std::size_t heal, engine::Object* helper,
                          const char* sound) {
    const Logic::HealResult& result = self->executeResult.HealResults[heal];
    const glm::vec2 at =
        helper ? glm::vec2(helper->transform.Position()) : self->UnitPosition(result.TargetID, self->C0());
    ++self->hitCount;
    self->ShowHeal(result);
    Sound(sound);
    const engine::AssetRef& particle = GamePlayBalance::Instance().DefaultHealParticle;
    if (!particle.Empty()) AssetManager::Instance().InstantiateAsset(particle, at, {});
    if (helper) engine::Object::Destroy(helper);
}

void EngineerVisualCommand::Send(std::size_t heal, glm::vec2 target) {
    Run(Fly(Self<EngineerVisualCommand>(), heal, target));
}

engine::Task<> EngineerVisualCommand::Fly(std::shared_ptr<EngineerVisualCommand> self, std::size_t heal,
                                          glm::vec2 target) {
    const float dir = self->Dir();
    const glm::vec2 c0 = self->C0();
    engine::Handle<engine::Object> engineer;
    if (auto* made = Make(self->Healer(), {c0.x - 5 * dir, c0.y + 15 * dir})) {
        engineer = made->GetHandle();
        // The x scale is multiplied by the direction, so the figure is mirrored for a side that
        // faces the other way.
        made->transform.SetLocalScale({dir * made->transform.LocalScale().x, made->transform.LocalScale().y});
        // Its spin lasts as long as it does.
        Tweens::Rotate(*made, 360, 0.25f, engine::RotateMode::Beyond360)
            .SetRelative()
            .SetEase(Ease::Linear)
            .SetLoops(-1, engine::LoopType::Incremental);
    }
    // Helpers set off 0.2 seconds apart: the third, with index 2, waits 0.4 seconds and arrives
    // after 1.9.
    if (engineer)
        co_await Tweens::Move(*engineer, target, 1.5f).SetEase(Ease::Linear).SetDelay(static_cast<float>(heal) * 0.2f);
    Arrive(self, heal, engineer.Get(), "engineer-attack");
}

void NurseVisualCommand::Send(std::size_t heal, glm::vec2 target) {
    Run(Leap(Self<NurseVisualCommand>(), heal, target));
}

engine::Task<> NurseVisualCommand::Leap(std::shared_ptr<NurseVisualCommand> self, std::size_t heal, glm::vec2 target) {
    const float dir = self->Dir();
    // Five units behind the caster's board and five high, but always in sight: on a narrow screen the start
    // moves in to the caster's edge, and the leap's top stays under the top edge.
    glm::vec2 from{self->C0().x - 5 * dir, target.y};
    float power = 5;
    if (const auto* camera = engine::Camera::Main()) {
        constexpr float margin = 0.8f; // about a nurse's half-size
        const glm::vec2 centre = camera->GetTransform().Position();
        const glm::vec2 half = camera->HalfExtents();
        // The visible edge on the caster's side, moved inward by the margin. With the centre at 0,
        // a half width of 6 and direction 1 it is -5.2, so a start at -11 is pulled in to -5.2.
        const float edge = centre.x - dir * (half.x - margin);
        from.x = dir > 0 ? std::max(from.x, edge) : std::min(from.x, edge);
        // Limits the leap to the room above the target, between 1 and 5. With the centre at 0 and
        // a half height of 10, a target at y = 6 leaves 3.2, while one at y = 0 has 9.2 and keeps
        // 5.
        power = std::clamp(centre.y + half.y - margin - target.y, 1.0f, power);
    }
    engine::Handle<engine::Object> nurse;
    if (auto* made = Make(self->Healer(), from)) {
        nurse = made->GetHandle();
        made->transform.SetLocalScale({dir * made->transform.LocalScale().x, made->transform.LocalScale().y});
        Tweens::LocalRotate(*made, -125, 1, engine::RotateMode::Beyond360).SetRelative().SetEase(Ease::Linear);
    }
    if (nurse)
        co_await Tweens::Jump(*nurse, target, power, 1, 1)
            .SetEase(Ease::Linear)
            .SetDelay(static_cast<float>(heal) * 0.2f);
    // The handle is read again after the wait, so a nurse that vanished in mid-leap is passed as
    // null.
    Arrive(self, heal, nurse.Get(), "nurse-attack");
}

// ---- Shield: it drops onto its unit, shaking, and settles in a burst ----

ShieldVisualCommand::ShieldVisualCommand(const SpellExecuteResult& result)
    : SpellVisualCommand(result), executeResult(Typed<ShieldExecuteResult>(result)) {}

void ShieldVisualCommand::OnExecute() {
    // One shield drops per result. An empty list expects no landing, so the command finishes on
    // the next Tick.
    totalHitCount = static_cast<int>(executeResult.ShieldResults.size());
    for (std::size_t i = 0; i < executeResult.ShieldResults.size(); ++i)
        Run(Drop(Self<ShieldVisualCommand>(), i));
    isExecuting = true;
}

engine::Task<> ShieldVisualCommand::Drop(std::shared_ptr<ShieldVisualCommand> self, std::size_t index) {
    const auto& balance = BalanceOf<Shield::Balance>(self->Spell());
    const Logic::ShieldResult result = self->executeResult.ShieldResults[index];
    const glm::vec2 t = self->UnitPosition(result.TargetID, self->C0());
    engine::Handle<engine::Object> shield;
    if (auto* made = Make(balance.shield, {t.x, self->C6().y + 10})) shield = made->GetHandle();
    Sound("shield-up");
    if (shield) {
        engine::Object& object = *shield;
        // The fall and the shaking are joined and last 1.5 seconds each, so the shield stops
        // shaking as it lands.
        co_await Tweens::NewSequence()
            .Append(
                Tweens::Move(object, t, 1.5f).SetEase(Ease::Linear).OnComplete([t, particle = balance.ShieldParticle] {
                    // The burst gets a task of its own because it may outlast the shield. It is
                    // removed after the particle system's duration, or after 1 second if it has
                    // none.
                    if (engine::Object* burst = Make(particle, t)) {
                        auto* system = burst->GetComponent<engine::ParticleSystem>();
                        if (system) system->Play();
                        const float life = system ? system->duration : 1;
                        // The lambda captures nothing and takes its values as parameters, which
                        // are copied into the coroutine's frame. Captures would belong to the
                        // temporary lambda and be gone when the wait ends.
                        engine::Scheduler::Main().Start(
                            [](engine::Handle<engine::Object> done, float seconds) -> engine::Task<> {
                                co_await engine::WaitForSeconds(seconds);
                                Destroy(done);
                            }(burst->GetHandle(), life));
                    }
                }))
            .Join(Tweens::ShakeRotation(object, 90, 1.5f, 10, 90, true))
            .SetLink(object);
    }
    // The popup tells what the unit gained: a second shield on a shielded unit only restarts its count.
    auto* match = GamePlayManager::Instance;
    auto* pair = match ? match->GetUnitData(result.TargetID) : nullptr;
    // Read before ShowShield, so that it is still the old amount. A unit going from 0 to 30 shows
    // "+30"; one that already shows 30 and stays at 30 shows "+0".
    const int before = pair && pair->VisualUnit ? pair->VisualUnit->Shield() : 0;
    ++self->hitCount;
    self->ShowShield(result);
    // The text is isolated as left-to-right, so the plus sign stays in front of the number inside
    // right-to-left text.
    if (auto* popup = PopupManager::Instance().MakeShieldPopup())
        popup->SetText(engine::IsolateLtr("+" + std::to_string(std::max(0, result.RemainedShieldAmount - before))))
            .SetPosition({t.x, t.y - 1.25f})
            .SetDestroyTime(1)
            .Show();
    if (shield) {
        // The landing is already counted, so the command may finish during this half second while
        // the shield lingers on its unit.
        co_await engine::WaitForSeconds(0.5f);
        Destroy(shield);
    }
}

} // namespace SpellSystem::VisualCommand
