/*
 * Resolves fired ultimates on the logic side. A command holds the shooter's id and a little aiming
 * data (target ids, degrees, points or a heal), goes to and from JSON through Write and Read, and
 * can be checked with Implausible before it runs. OnExecute then looks the units up in the match
 * by id and builds bullets, or a heal, into the UltimateExecuteResult that the playback shows.
 * Bullets are made in list order and hits take effect as they are made, so a later one meets the
 * state an earlier one left. ViseVersa mirrors the aim for the facing side, and DrawTargets picks
 * random enemies.
 */
#include "battle/abilities/UltimateUnits.h"
#include "battle/logic/BulletStrategies.h"
#include "battle/logic/Directions.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Shots.h"
#include "battle/logic/UnitKinds.h"
#include "battle/units/UnitTypes.h"
#include "battle/units/VisualBuffs.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "foundation/GamePlayBalance.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace Visual::Ultimate {

using CommandSystem::UltimateExecuteResult;
using GameplaySystem::Data::UniversalUnitData;
using Logic::Bullet;
using Logic::HitResult;
using Logic::bulletLogics::BulletStrategies;
using Bullets = std::vector<std::shared_ptr<Bullet>>;

namespace {

// Null for an id the match doesn't know as well as for a pair without a logic unit, so callers
// test the result and not the id.
Logic::Unit* LogicOf(Logic::IMatch& match, int id) {
    auto* pair = match.GetUnitData(id);
    return pair ? pair->LogicUnit : nullptr;
}

// The numbers of kind T for a unit: its own when it really is a T, else T's default balance. A
// command whose shooter is of another kind still gets usable numbers this way.
template <typename T>
const typename T::Balance& ConstantsOf(const Logic::Unit& unit) {
    if (const auto* kind = dynamic_cast<const T*>(&unit)) return kind->Constants();
    // Static, because a reference to it is returned and has to outlive the call.
    static const typename T::Balance defaults;
    return defaults;
}

glm::vec2 DirectionTo(glm::vec2 from, glm::vec2 to) { return Logic::Normalized(to - from); }
// Logic positions are whole numbers. They are turned into floats before a direction is taken,
// since a normalized vector would lose its fraction as integers.
glm::vec2 ToFloat(glm::ivec2 v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }

using Logic::Shots::Straight;
using Logic::Shots::TrenchStop;

// The arguments come in another order than in Shots::Strike, which takes the point before the
// radius.
std::shared_ptr<Bullet> StrikeAt(Logic::Unit& shooter, glm::ivec2 start, float radiusMulti, glm::ivec2 point) {
    return Logic::Shots::Strike(shooter, start, point, true, radiusMulti);
}

/// Straight ultimate shots at each target's circle, in list order.
UltimateExecuteResult ShotsAtTargets(Logic::IMatch& match, int shooterID, const std::vector<int>& targets,
                                     bool preferHead) {
    Logic::Unit* shooter = LogicOf(match, shooterID);
    // An empty result still names the shooter; with no bullets the salvo playback is done at once.
    if (!shooter) return {shooterID, {}};
    Bullets bullets;
    // An id may repeat and then fires again: {7, 7, 9} gives two bullets at 7 and one at 9. An id
    // without a unit is skipped, so there can be fewer bullets than ids.
    for (int id : targets) {
        Logic::Unit* target = LogicOf(match, id);
        if (!target) continue;
        // The aim is the centre of the head or body circle. A unit without that circle is aimed at
        // by its plain position.
        const auto* circle = preferHead ? BulletStrategies::PreferHeadCollider(id)
                                        : target->GetCollider(RaycastSystem::ColliderType::Body);
        const glm::vec2 aim = circle ? circle->Position : ToFloat(target->Position);
        bullets.push_back(
            Straight(*shooter, shooter->Position, DirectionTo(ToFloat(shooter->Position), aim), preferHead, true));
    }
    return {shooterID, std::move(bullets)};
}

void WriteInts(nlohmann::json& out, const char* field, const std::vector<int>& values) { out[field] = values; }

using CommandSystem::ReadInt;
using CommandSystem::ReadInts;

SerializeVector2Int ReadPoint(const nlohmann::json& p, const char* field) {
    // The qualified name is needed: a bare ReadPoint here would mean this function itself.
    const auto [x, y] = CommandSystem::ReadPoint(p, field);
    return {x, y};
}

// Two pairs that each begin with a string make a JSON object, so {3, -2} goes out as
// {"X":3,"Y":-2} and not as an array.
nlohmann::json WritePoint(SerializeVector2Int p) { return {{"X", p.X}, {"Y", p.Y}}; }

/// The shown half of the dome's debuff goes on with the logic's, as the command runs; the playback's one
/// per hit only restarts it.
void ShowDebuffs(Logic::IMatch& match, const Bullet& bullet, int domeID) {
    // A dry run works out the outcome only, so it must not touch what is on screen.
    if (Logic::LogicSimulation::DryRun()) return;
    // Null when the shooter has no scene unit or is of another kind. The hits are still walked
    // then, and the null is passed on.
    auto* dome = dynamic_cast<Visual::IronDomeUnit*>(Visual::SceneUnit::Of(match.GetUnitData(domeID)));
    for (const HitResult& hit : bullet.hittedUnits)
        if (auto* unit = Visual::SceneUnit::Of(hit.HittedUnit); unit && unit->BuffContainer)
            unit->BuffContainer->AddBuff(std::make_shared<Visual::IronDomeUnit::DamageDebuff>(), dome);
}

} // namespace

// ---- wire forms ----

void TargetListCommand::Write(nlohmann::json& out) const {
    // The base fields go out first, then the list under the key held in field. Read uses the same
    // key, so the two can't drift apart.
    UltimateUnitCommand::Write(out);
    WriteInts(out, field, targets);
}

void TargetListCommand::Read(const nlohmann::json& in) {
    UltimateUnitCommand::Read(in);
    ReadInts(in, field, targets);
}

// Mirrors left and right: 30 becomes 150, 90 stays, 200 becomes -20. The result isn't wrapped to
// 0..360, which is harmless for a direction, and mirroring twice gives the first value back.
void DirectionsCommand::ViseVersa() {
    for (int& d : Directions)
        d = 180 - d;
}

void DirectionsCommand::Write(nlohmann::json& out) const {
    UltimateUnitCommand::Write(out);
    WriteInts(out, "Directions", Directions);
}

void DirectionsCommand::Read(const nlohmann::json& in) {
    UltimateUnitCommand::Read(in);
    ReadInts(in, "Directions", Directions);
}

// Mirrors about the field's current middle and leaves Y alone: with the middle at 500, X 200
// becomes 800. Without a simulation the middle is 0, so X only changes its sign.
void PointsCommand::ViseVersa() {
    const int middle = Logic::LogicSimulation::Instance ? Logic::LogicSimulation::Instance->CurrentMiddleX : 0;
    for (auto& p : points)
        p.X = 2 * middle - p.X;
}

void PointsCommand::Write(nlohmann::json& out) const {
    UltimateUnitCommand::Write(out);
    // A single-point kind writes a bare object instead of an array. With no point set it writes a
    // default one, so the field is there for Read in either case.
    if (single) {
        out[field] = WritePoint(points.empty() ? SerializeVector2Int{} : points.front());
        return;
    }
    // The assignment returns the stored array, so the points pushed into list land in out. An
    // empty list is still written, as [].
    auto& list = out[field] = nlohmann::json::array();
    for (const auto& p : points)
        list.push_back(WritePoint(p));
}

// A missing field leaves the points as they were; a present one replaces them. A value of the
// wrong shape throws ReadError with the field's name.
void PointsCommand::Read(const nlohmann::json& in) {
    UltimateUnitCommand::Read(in);
    const auto* value = CommandSystem::FindMember(in, field);
    if (!value) return;
    points.clear();
    // Write and Read must agree on single: the object form is accepted only here and the array
    // form only below.
    if (single) {
        if (!value->is_object()) throw CommandSystem::CommandConverter::ReadError(field);
        points.push_back(ReadPoint(*value, field));
        return;
    }
    // An array of any length is read. How many points the kind may send is Implausible's question.
    if (!value->is_array()) throw CommandSystem::CommandConverter::ReadError(field);
    for (const auto& p : *value)
        points.push_back(ReadPoint(p, field));
}

// The same mirroring as for a list of directions, on one angle: 75 becomes 105.
void MachineGunnerUltimateUnit::ShootCommand::ViseVersa() { Degree = 180 - Degree; }

void MachineGunnerUltimateUnit::ShootCommand::Write(nlohmann::json& out) const {
    UltimateUnitCommand::Write(out);
    out["Degree"] = Degree;
}

void MachineGunnerUltimateUnit::ShootCommand::Read(const nlohmann::json& in) {
    UltimateUnitCommand::Read(in);
    ReadInt(in, "Degree", Degree);
}

// Besides the base fields only the target's id goes out. The point of impact is worked out from it
// in OnExecute.
void JetUltimateUnit::ShootCommand::Write(nlohmann::json& out) const {
    UltimateUnitCommand::Write(out);
    out["SelectedUnitID"] = SelectedUnitID;
}

void JetUltimateUnit::ShootCommand::Read(const nlohmann::json& in) {
    UltimateUnitCommand::Read(in);
    ReadInt(in, "SelectedUnitID", SelectedUnitID);
}

void TrenchUltimateUnit::UltimateCommand::Write(nlohmann::json& out) const {
    UltimateUnitCommand::Write(out);
    out["healAmount"] = healAmount;
}

void TrenchUltimateUnit::UltimateCommand::Read(const nlohmann::json& in) {
    UltimateUnitCommand::Read(in);
    if (const auto* v = CommandSystem::FindMember(in, "healAmount")) {
        // The JSON library keeps a parsed whole number from zero up as unsigned, so -5, 2.5 and
        // "5" are all refused here. A missing field leaves healAmount unchanged.
        if (!v->is_number_unsigned()) throw CommandSystem::CommandConverter::ReadError("healAmount");
        healAmount = v->get<std::uint32_t>();
    }
}

// ---- what a sender could have built ----

namespace {
// The Implausible checks return a literal as the reason, which nobody has to free, or null when
// the command could be genuine.
constexpr const char* kTooLong = "a list longer than the kind sends";

/// The most targets a tap ultimate of kind T draws: its count at the shooter's numbers.
template <typename T>
std::size_t Most(Logic::IMatch& match, int shooterID, int T::Balance::* count) {
    const Logic::Unit* shooter = LogicOf(match, shooterID);
    // The clamp comes before the cast, because -1 as a size_t would be a huge limit that lets
    // every list through. An unknown shooter gives 0, so any list that isn't empty is refused.
    return shooter ? static_cast<std::size_t>(std::max(0, ConstantsOf<T>(*shooter).*count)) : 0;
}
} // namespace

// Only a list that is too long is refused. A shorter one is normal, since DrawTargets returns
// fewer ids when distinct targets run out and none when no enemy lives.
const char* TargetListCommand::Implausible(Logic::IMatch& match) const {
    return targets.size() > MostTargets(match) ? kTooLong : nullptr;
}

// One direction per aim line at most: with lines at 3, three directions pass and four don't.
const char* DirectionsCommand::Implausible(Logic::IMatch&) const {
    return Directions.size() > lines ? kTooLong : nullptr;
}

const char* PointsCommand::Implausible(Logic::IMatch&) const { return points.size() > lines ? kTooLong : nullptr; }

// The limit comes from the same balance numbers the shooter itself uses, not from a constant here,
// so a change of the count in the balance moves the limit with it. The sniper, RPG man, diver and
// iron dome below work alike.
std::size_t GunnerUltimateUnit::UltimateCommand::MostTargets(Logic::IMatch& match) const {
    return Most<Logic::Gunner>(match, ShooterID, &Logic::GunnerBalance::UltimateBulletCount);
}
std::size_t SniperUltimateUnit::UltimateCommand::MostTargets(Logic::IMatch& match) const {
    return Most<Logic::Sniper>(match, ShooterID, &Logic::SniperBalance::UltimateBulletCount);
}
std::size_t RPGManUltimateUnit::UltimateCommand::MostTargets(Logic::IMatch& match) const {
    return Most<Logic::RPGMan>(match, ShooterID, &Logic::RPGManBalance::UltimateBulletCount);
}
std::size_t DiverUltimateUnit::UltimateCommand::MostTargets(Logic::IMatch& match) const {
    return Most<Logic::Diver>(match, ShooterID, &Logic::DiverBalance::UltimateCount);
}
std::size_t IronDomeUltimateUnit::UltimateCommand::MostTargets(Logic::IMatch& match) const {
    return Most<Logic::IronDome>(match, ShooterID, &Logic::IronDomeBalance::UltimateBulletCount);
}
// The decks hold dead units too, so the limit doesn't shrink during a match: decks of 5 and 5 give
// 10.
std::size_t ElectricTowerUltimateUnit::ShootCommand::MostTargets(Logic::IMatch& match) const {
    // A bolt for each unit under the tower's aura: never more than the match has units.
    return match.GetPlayerData(::Team::Player).Deck().size() + match.GetPlayerData(::Team::Opponent).Deck().size();
}

// The heal isn't the sender's choice. It is worked out again for the shooter and must match
// exactly; when no amount can be found, the command is refused as well.
const char* TrenchUltimateUnit::UltimateCommand::Implausible(Logic::IMatch& match) const {
    const auto heal = HealAmount(match, ShooterID);
    return heal && *heal == healAmount ? nullptr : "a heal other than the record's";
}

// ---- target picks ----

int LivingCount(Logic::IMatch& match, ::Team team) {
    // The team passed in is the firing side; the units counted are its enemies.
    const auto& deck = match.GetOpposidePlayerData(team).Deck();
    return static_cast<int>(std::count_if(deck.begin(), deck.end(), [](auto* pair) { return !pair->IsDead(); }));
}

// Draws target ids at random from the living enemies of team. Without distinct the same enemy can
// come up several times, so count can exceed the number alive; a count of zero or less gives an
// empty list.
std::vector<int> DrawTargets(Logic::IMatch& match, ::Team team, int count, bool distinct) {
    std::vector<UniversalUnitData*> living;
    for (auto* pair : match.GetOpposidePlayerData(team).Deck())
        if (!pair->IsDead()) living.push_back(pair);
    std::vector<int> ids;
    // With nobody alive there is nothing to index, and the loop below could never fill the list.
    if (living.empty()) return ids;
    // Without this cap the loop would never end: with 3 alive and 5 distinct ids wanted, a fourth
    // can't be found.
    if (distinct) count = std::min(count, static_cast<int>(living.size()));
    while (static_cast<int>(ids.size()) < count) {
        const int id =
            living[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(living.size())))]->EntityID();
        // A repeated id is thrown away and drawn again, which the cap above keeps finite.
        if (distinct && std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
        ids.push_back(id);
    }
    return ids;
}

// ---- what each ultimate resolves ----

UltimateExecuteResult GunnerUltimateUnit::UltimateCommand::OnExecute(Logic::IMatch& match) {
    // The shots are resolved first, so the count of living enemies below already includes the
    // kills they made.
    UltimateExecuteResult result = ShotsAtTargets(match, ShooterID, ultIDs, false);
    Logic::Unit* shooter = LogicOf(match, ShooterID);
    if (!shooter || LivingCount(match, shooter->Team) > 0) return result;
    // Every enemy is down: the bullets left over go almost straight up.
    for (std::size_t i = 1; i < ultIDs.size(); ++i)
        result.Bullets.push_back(Straight(*shooter, shooter->Position, {0.02f, 1.0f}, false, true));
    return result;
}

UltimateExecuteResult SniperUltimateUnit::UltimateCommand::OnExecute(Logic::IMatch& match) {
    // True asks for the head circle, and the shot itself is told the same preference. The RPG
    // man's shots below go for the body.
    return ShotsAtTargets(match, ShooterID, ultShots, true);
}

UltimateExecuteResult RPGManUltimateUnit::UltimateCommand::OnExecute(Logic::IMatch& match) {
    return ShotsAtTargets(match, ShooterID, ultShots, false);
}

UltimateExecuteResult DiverUltimateUnit::UltimateCommand::OnExecute(Logic::IMatch& match) {
    Logic::Unit* diver = LogicOf(match, ShooterID);
    if (!diver) return {ShooterID, {}};
    engine::log::Error("Diver ultimate on {} targets", ultIDs.size());
    Bullets bullets;
    // The start of the next leg. A diver at A with targets B and C gives the bullets A to B and B
    // to C, which the playback swims in this order.
    glm::ivec2 from = diver->CenterPosition();
    for (int id : ultIDs) {
        auto* pair = match.GetUnitData(id);
        // A skipped target doesn't move the start, so the next leg leaves from the last one
        // reached.
        if (!pair || !pair->LogicUnit) continue;
        Logic::Unit& target = *pair->LogicUnit;
        // The dive chains from target to target and plants a bomb on each; the bombs do the damage later.
        auto bullet = diver->MakeBullet();
        bullet->LogicalEndPosition(target.CenterPosition());
        bullet->LogicalStartPosition(from);
        // The hit is entered by hand with empty damage. The playback needs it, as it takes each
        // stop from the first hit of a bullet.
        bullet->hittedUnits.emplace_back(true, target.CenterPosition(), pair, Logic::HitTypes::Body,
                                         Logic::DamageData(), 0, diver->Health(), bullet->Type,
                                         Logic::ShieldHitResult());
        target.BuffContainer->AddBuff(std::make_shared<Logic::Diver::DiverBombBuff>(), diver);
        bullets.push_back(std::move(bullet));
        from = target.CenterPosition();
    }
    return {ShooterID, std::move(bullets)};
}

UltimateExecuteResult ElectricTowerUltimateUnit::ShootCommand::OnExecute(Logic::IMatch& match) {
    // The list of buffed teammates exists only on the tower kind, so a shooter of another kind
    // fires nothing here instead of falling back on default numbers.
    auto* tower = dynamic_cast<Logic::ElectricTower*>(LogicOf(match, ShooterID));
    if (!tower) return {ShooterID, {}};
    Bullets bullets;
    // One shot from each teammate the tower buffed at set-up, a dead one too, with the tower's damage.
    for (std::size_t k = 0; k < tower->buffs.size() && k < ultIDs.size(); ++k) {
        // Teammate and target are paired by index, and the shorter list ends the loop: 3 teammates
        // and 2 ids give 2 shots. A missing target drops its own shot without shifting the others.
        Logic::Unit* mate = tower->buffs[k].first;
        Logic::Unit* target = LogicOf(match, ultIDs[k]);
        if (!target) continue;
        // The tower is the shooter, so the damage is its own; only the starting point is the
        // teammate's.
        bullets.push_back(Straight(*tower, mate->Position,
                                   DirectionTo(ToFloat(mate->Position), ToFloat(target->Position)), false, true));
    }
    return {ShooterID, std::move(bullets)};
}

UltimateExecuteResult IronDomeUltimateUnit::UltimateCommand::OnExecute(Logic::IMatch& match) {
    Logic::Unit* dome = LogicOf(match, ShooterID);
    if (!dome) return {ShooterID, {}};
    Bullets bullets;
    for (int id : ultIDs) {
        Logic::Unit* target = LogicOf(match, id);
        if (!target) continue;
        // The strike has to be built first, because both debuff steps work on the hits it
        // recorded. The bullet is moved into the list only after them.
        auto bullet = StrikeAt(*dome, dome->Position, 1.0f, target->Position);
        Logic::Shots::DebuffHits(*bullet, *dome);
        ShowDebuffs(match, *bullet, ShooterID);
        bullets.push_back(std::move(bullet));
    }
    return {ShooterID, std::move(bullets)};
}

UltimateExecuteResult TrenchUltimateUnit::UltimateCommand::OnExecute(Logic::IMatch& match) {
    Logic::Unit* trench = LogicOf(match, ShooterID);
    if (!trench) return {ShooterID, {}};
    Logic::LogicSimulation::Log("trench ultimate execute");
    // Capped at 2^30 before the cast, so that the amount fits an int: 3,000,000,000 becomes
    // 1,073,741,824 instead of turning negative.
    const int heal = static_cast<int>(std::min<std::uint32_t>(healAmount, 1u << 30));
    UltimateExecuteResult result{ShooterID, {}};
    // This ultimate has no bullets. What it did travels in HealData, without which its playback
    // shows nothing.
    result.HealData = trench->GetHeal(Logic::HealData(heal, heal, false));
    Logic::LogicSimulation::Log("trench healed {0}", heal);
    return result;
}

UltimateExecuteResult HelicopterUltimateUnit::ShootCommand::OnExecute(Logic::IMatch& match) {
    Logic::Unit* shooter = LogicOf(match, ShooterID);
    if (!shooter) return {ShooterID, {}};
    const float radius = ConstantsOf<Logic::Helicopter>(*shooter).UltimateRadiusMult;
    Bullets bullets;
    for (int d : Directions) {
        const glm::vec2 direction = Logic::DegreeDirection(d);
        // It explodes at the first live enemy on its line, else out of range.
        const glm::ivec2 start = shooter->Position;
        const auto hit = BulletStrategies::DidHit(direction, start, shooter->OppositeTeam(), false);
        // A rocket that meets nobody still needs an end to fly to, so it gets the point where its
        // line leaves the field.
        bullets.push_back(
            StrikeAt(*shooter, start, radius,
                     hit.isHit ? hit.HitPosition : BulletStrategies::GetOutBoundDistance(start, direction)));
    }
    return {ShooterID, std::move(bullets)};
}

UltimateExecuteResult MachineGunnerUltimateUnit::ShootCommand::OnExecute(Logic::IMatch& match) {
    Logic::Unit* shooter = LogicOf(match, ShooterID);
    if (!shooter) return {ShooterID, {}};
    // Taken from the shooter's balance, not from the command, which carries only the angle. Zero
    // or less fires nothing.
    const int count = ConstantsOf<Logic::MachineGunner>(*shooter).UltimateBulletCount;
    const glm::vec2 direction = Logic::DegreeDirection(Degree);
    Bullets bullets;
    // One after another: a unit an earlier bullet killed no longer stops the stream.
    for (int i = 0; i < count; ++i)
        bullets.push_back(Straight(*shooter, shooter->Position, direction, false, true));
    return {ShooterID, std::move(bullets)};
}

UltimateExecuteResult MortarUltimateUnit::ShootCommand::OnExecute(Logic::IMatch& match) {
    Logic::Unit* shooter = LogicOf(match, ShooterID);
    // The mortar uses the first point only, and its shell bursts there as sent, with no check for
    // a trench on the way.
    if (!shooter || points.empty()) return {ShooterID, {}};
    const float radius = ConstantsOf<Logic::Mortar>(*shooter).UltimateExplosionRadius;
    return {ShooterID, {StrikeAt(*shooter, shooter->Position, radius, {points.front().X, points.front().Y})}};
}

UltimateExecuteResult TankUltimateUnit::ShootCommand::OnExecute(Logic::IMatch& match) {
    Logic::Unit* shooter = LogicOf(match, ShooterID);
    if (!shooter || points.empty()) return {ShooterID, {}};
    const auto radius = static_cast<float>(ConstantsOf<Logic::Tank>(*shooter).UltimateShotRadiusMult);
    // Unlike the mortar's and the rocket launcher's, the tank's point goes through TrenchStop
    // first, and the strike is made at the point that comes back.
    const glm::ivec2 point = TrenchStop(*shooter, shooter->Position, {points.front().X, points.front().Y});
    return {ShooterID, {StrikeAt(*shooter, shooter->Position, radius, point)}};
}

UltimateExecuteResult OverlordTankUltimateUnit::ShootCommand::OnExecute(Logic::IMatch& match) {
    Logic::Unit* shooter = LogicOf(match, ShooterID);
    if (!shooter) return {ShooterID, {}};
    const auto radius = static_cast<float>(ConstantsOf<Logic::OverlordTank>(*shooter).UltimateExplosionRadius);
    Bullets bullets;
    // Each point is stopped and struck by itself, all from the same start. No points means no
    // bullets, so there is no separate test for it.
    for (const auto& p : points)
        bullets.push_back(
            StrikeAt(*shooter, shooter->Position, radius, TrenchStop(*shooter, shooter->Position, {p.X, p.Y})));
    return {ShooterID, std::move(bullets)};
}

UltimateExecuteResult JetUltimateUnit::ShootCommand::OnExecute(Logic::IMatch& match) {
    Logic::Unit* shooter = LogicOf(match, ShooterID);
    Logic::Unit* selected = LogicOf(match, SelectedUnitID);
    // A target that can't be found ends the ultimate with an empty result, since there is no point
    // to fall back on.
    if (!shooter || !selected) return {ShooterID, {}};
    const float radius = ConstantsOf<Logic::Jet>(*shooter).UltimateExplosionRadius;
    const glm::ivec2 start = shooter->ShootPosition;
    const glm::ivec2 end = selected->CenterPosition();
    // An enemy on the line between jet and target takes the strike instead. With a clear line it
    // lands on the centre of the chosen unit.
    const auto hit = BulletStrategies::DidHit(start, end, shooter->OppositeTeam(), false);
    return {ShooterID, {StrikeAt(*shooter, start, radius, hit.isHit ? hit.HitPosition : end)}};
}

UltimateExecuteResult RocketLauncherUltimateUnit::ShootCommand::OnExecute(Logic::IMatch& match) {
    Logic::Unit* shooter = LogicOf(match, ShooterID);
    if (!shooter || points.empty()) return {ShooterID, {}};
    const float radius = ConstantsOf<Logic::RocketLauncher>(*shooter).UltimateRadiusMult;
    return {ShooterID, {StrikeAt(*shooter, shooter->Position, radius, {points.front().X, points.front().Y})}};
}

UltimateExecuteResult TeslaTowerUltimateUnit::ShootCommand::OnExecute(Logic::IMatch& match) {
    Logic::Unit* shooter = LogicOf(match, ShooterID);
    if (!shooter) return {ShooterID, {}};
    // This distance decides who is hit. The playback has a visual threshold of its own, which only
    // times when those hits are shown.
    const auto halfWidth = static_cast<float>(ConstantsOf<Logic::TeslaTower>(*shooter).BulletLogicalDistanceThreshold);
    Bullets bullets;
    for (int d : Directions) {
        // Friend and foe once each; a trench of either side, living or dead, ends the bolt.
        auto bolt = Logic::Shots::Bolt(*shooter, Logic::DegreeDirection(d), halfWidth, true);
        bullets.push_back(std::move(bolt));
    }
    return {ShooterID, std::move(bullets)};
}

// Ties each command's wire name to a function that makes an empty one. A new kind has to be added
// here, or its name has no maker.
void RegisterUltimateCommands() {
    using CommandSystem::CommandConverter;
    const auto add = [](const char* name, auto make) { CommandConverter::Register(name, make); };
    add(GunnerUltimateUnit::UltimateCommand::Name,
        [] { return std::make_unique<GunnerUltimateUnit::UltimateCommand>(); });
    add(SniperUltimateUnit::UltimateCommand::Name,
        [] { return std::make_unique<SniperUltimateUnit::UltimateCommand>(); });
    add(RPGManUltimateUnit::UltimateCommand::Name,
        [] { return std::make_unique<RPGManUltimateUnit::UltimateCommand>(); });
    add(DiverUltimateUnit::UltimateCommand::Name,
        [] { return std::make_unique<DiverUltimateUnit::UltimateCommand>(); });
    add(ElectricTowerUltimateUnit::ShootCommand::Name,
        [] { return std::make_unique<ElectricTowerUltimateUnit::ShootCommand>(); });
    add(IronDomeUltimateUnit::UltimateCommand::Name,
        [] { return std::make_unique<IronDomeUltimateUnit::UltimateCommand>(); });
    add(TrenchUltimateUnit::UltimateCommand::Name,
        [] { return std::make_unique<TrenchUltimateUnit::UltimateCommand>(); });
    add(HelicopterUltimateUnit::ShootCommand::Name,
        [] { return std::make_unique<HelicopterUltimateUnit::ShootCommand>(); });
    add(TeslaTowerUltimateUnit::ShootCommand::Name,
        [] { return std::make_unique<TeslaTowerUltimateUnit::ShootCommand>(); });
    add(MachineGunnerUltimateUnit::ShootCommand::Name,
        [] { return std::make_unique<MachineGunnerUltimateUnit::ShootCommand>(); });
    add(MortarUltimateUnit::ShootCommand::Name, [] { return std::make_unique<MortarUltimateUnit::ShootCommand>(); });
    add(TankUltimateUnit::ShootCommand::Name, [] { return std::make_unique<TankUltimateUnit::ShootCommand>(); });
    add(OverlordTankUltimateUnit::ShootCommand::Name,
        [] { return std::make_unique<OverlordTankUltimateUnit::ShootCommand>(); });
    add(JetUltimateUnit::ShootCommand::Name, [] { return std::make_unique<JetUltimateUnit::ShootCommand>(); });
    add(RocketLauncherUltimateUnit::ShootCommand::Name,
        [] { return std::make_unique<RocketLauncherUltimateUnit::ShootCommand>(); });
}

} // namespace Visual::Ultimate
