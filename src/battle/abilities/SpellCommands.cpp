// What each spell's command resolves, and its wire form.
#include "battle/abilities/Spells.h"
#include "battle/abilities/Targeting.h"
#include "battle/logic/BulletStrategies.h"
#include "battle/logic/Directions.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/ShieldBuff.h"
#include "battle/logic/Unit.h"
#include "battle/units/Unit.h"
#include "engine/assets/Assets.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Log.h"
#include "foundation/Extensions.h"
#include "foundation/GameDebug.h"
#include "foundation/GamePlayBalance.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace SpellSystem {

using CommandSystem::CommandConverter;
using GameplaySystem::Data::UniversalUnitData;
using Logic::HitResult;

// Finds a side's spell by its index and casts it to the kind the command expects. A missing index,
// an empty entry and a spell of another kind all end in a logged error and null, which the
// OnExecute methods turn into a result without hits.
template <typename S>
S* CastingSpell(Logic::IMatch& match, ::Team team, int index) {
    const auto& spells = match.GetPlayerData(team).Spells();
    const auto found = spells.find(index);
    auto* spell = found == spells.end() || !found->second ? nullptr : dynamic_cast<S*>(found->second->GetSpell());
    if (!spell) engine::log::Error("No spell of its kind at index {} for its side", index);
    return spell;
}

namespace {

::Team Other(::Team team) { return team == ::Team::Player ? ::Team::Opponent : ::Team::Player; }

float LogicGrid() { return static_cast<float>(GamePlayBalance::Instance().logicGridSize); }

// Logic coordinates are whole numbers, logicGridSize of them to one world unit. With a grid size
// of 100, (250, -50) becomes (2.5, -0.5); the casts come before the division so that the fraction
// is kept.
glm::vec2 ToWorld(glm::ivec2 p) {
    return {static_cast<float>(p.x) / LogicGrid(), static_cast<float>(p.y) / LogicGrid()};
}

// Damage is asked for per target, by its EntityID and UUID, so one cast can hurt two units
// differently. The request names no attacking unit. The target must have a LogicUnit, since it is
// dereferenced at once.
HitResult SpellHit(const Spell& spell, UniversalUnitData& target, glm::ivec2 at) {
    Logic::Unit& unit = *target.LogicUnit;
    return unit.GetHit(
        Logic::HitRequest(nullptr, &target, spell.GetDamage(unit.EntityID, unit.UUID), at, Logic::BulletType::Ground));
}

const char* UnitTypeName(Logic::UnitType type) {
    switch (type) {
    case Logic::UnitType::Human:
        return "Human";
    case Logic::UnitType::Equipment:
        return "Equipment";
    case Logic::UnitType::Spell:
        return "Spell";
    case Logic::UnitType::None:
        break;
    }
    return "None";
}

const SpellKindBalance* KindOf(const SpellBase* spell) { return spell ? spell->kind : nullptr; }

// Falls back to a default-constructed record when the spell is null or carries another kind's
// balance. The Implausible checks lean on this: they pass on whatever CastingSpell found, null
// included.
template <typename B>
const B& BalanceOf(const SpellBase* spell) {
    if (const auto* own = dynamic_cast<const B*>(KindOf(spell))) return *own;
    static const B defaults;
    return defaults;
}

// Accepts either healer's record through their common base. The engineer's defaults stand in when
// there is no record.
const HealSpell::Balance& HealBalanceOf(const SpellBase* spell) {
    if (const auto* own = dynamic_cast<const HealSpell::Balance*>(KindOf(spell))) return *own;
    static const Engineer::Balance defaults;
    return defaults;
}

/// Every live enemy within the radius of the point, in deck order.
template <typename S>
std::shared_ptr<SpellExecuteResult> AreaStrike(Logic::IMatch& match, const PointSpellCommand& command) {
    auto* spell = CastingSpell<S>(match, command.Team, command.Index);
    auto result = std::make_shared<AreaExecuteResult>(spell);
    const glm::ivec2 point{command.Position.X, command.Position.Y};
    // Filled in before the null check, so even a result without a spell tells the playback where
    // to land.
    result->Position = ToWorld(point);
    if (!spell) return result;
    // The radius is in logic units, as are the positions compared with it: a multiplier of 2 on an
    // explotionRadius of 150 reaches 300.
    const float radius = BalanceOf<typename S::Balance>(spell).ExplosionRadiusMult *
                         static_cast<float>(GamePlayBalance::Instance().explotionRadius);
    for (auto* pair : match.GetOpposidePlayerData(command.Team).Deck()) {
        if (pair->IsDead() || !Logic::WithinDistance(pair->LogicUnit->Position - point, radius, true)) continue;
        result->HitResults.push_back(SpellHit(*spell, *pair, pair->LogicUnit->Position));
    }
    return result;
}

void ReadPosition(const nlohmann::json& in, SerializeVector2Int& out) {
    const auto* p = CommandSystem::FindMember(in, "Position");
    // A missing Position leaves the command's current value in place.
    if (!p) return;
    const auto [x, y] = CommandSystem::ReadPoint(*p, "Position");
    out = {x, y};
}

} // namespace

// ---- balance records ----

void SpellKindBalance::Load(const nlohmann::json&, engine::LoadContext& ctx) { Check(ctx); }

void AtomicBomb::Balance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    bomb = c.Get(d, "bomb", bomb);
    ExplosionRadiusMult = c.Get(d, "ExplosionRadiusMult", ExplosionRadiusMult);
    // The base Load ends by calling Check, so it has to come after the fields are read; called
    // first, it would check the defaults instead of the loaded values. The other records keep the
    // same order.
    SpellKindBalance::Load(d, c);
}

void Grenade::Balance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    grenade = c.Get(d, "grenade", grenade);
    ExplosionRadiusMult = c.Get(d, "ExplosionRadiusMult", ExplosionRadiusMult);
    SpellKindBalance::Load(d, c);
}

void FireCracker::Balance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    Count = c.Get(d, "Count", Count);
    speed = c.Get(d, "speed", speed);
    cracker = c.Get(d, "cracker", cracker);
    SpellKindBalance::Load(d, c);
}

void FireCracker::Balance::Check(engine::LoadContext& c) const {
    // The playback starts from the first ray, and a spark has to move.
    if (Count < 1) c.Error("Count", "a fire cracker needs at least one ray");
    // Written as a negation so that NaN is refused along with zero and negative speeds.
    if (!(speed > 0)) c.Error("speed", "the sparks need a speed above 0");
    // Child 0 is the cracker, then one spark per ray: a ray without its spark would never be shown.
    if (const auto made = engine::Assets::LoadJson(cracker)) {
        const auto children = made->find("children");
        const auto sparks =
            children != made->end() && children->is_array() ? static_cast<int>(children->size()) - 1 : 0;
        // A template with 9 children has 8 sparks: a Count of 8 passes and 9 is an error. The
        // Count >= 1 test avoids a second error for a value already refused above.
        if (Count >= 1 && sparks < Count) c.Error("Count", "the cracker template has fewer sparks than rays");
    }
}

void Bomber::Balance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    bomb = c.Get(d, "bomb", bomb);
    aircraft = c.Get(d, "aircraft", aircraft);
    ExplosionRadiusMult = c.Get(d, "ExplosionRadiusMult", ExplosionRadiusMult);
    Count = c.Get(d, "Count", Count);
    SpellKindBalance::Load(d, c);
}

void Bomber::Balance::Check(engine::LoadContext& c) const {
    // Distinct cells can only be drawn while the board has that many.
    const auto grid = GamePlayBalance::Instance().GridSize;
    // The upper limit is tested only once both grid sides are above zero. On a 5 by 7 board, 35
    // cells are accepted and 36 are not.
    if (Count < 1)
        c.Error("Count", "a bomber needs at least one cell");
    else if (grid.x > 0 && grid.y > 0 && Count > grid.x * grid.y)
        c.Error("Count", "a bomber cannot draw more distinct cells than a board has");
}

void HealSpell::Balance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    // The JSON key depends on the kind, while the value lands in the one healer field that the
    // playback reads for both.
    healer = c.Get(d, Key() == "Nurse" ? "nurse" : "engineer", healer);
    HealCount = c.Get(d, "HealCount", HealCount);
    if (HealCount < 1) c.Error("HealCount", "a heal spell heals at least one unit");
    SpellKindBalance::Load(d, c);
}

void Shield::Balance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    shield = c.Get(d, "shield", shield);
    ShieldParticle = c.Get(d, "ShieldParticle", ShieldParticle);
    BuffTurns = c.Get(d, "BuffTurns", BuffTurns);
    ShieldBuffNumber = c.Get(d, "ShieldBuffNumber", ShieldBuffNumber);
    if (BuffTurns < 1) c.Error("BuffTurns", "a shield lasts at least one turn change");
    SpellKindBalance::Load(d, c);
}

// ---- wire forms ----

void PointSpellCommand::ViseVersa() {
    const int middle = Logic::LogicSimulation::Instance ? Logic::LogicSimulation::Instance->CurrentMiddleX : 0;
    // Reflects x about the middle between the boards: with a middle of 500, 300 becomes 700, and a
    // second call gives 300 again. Without a simulation the middle is 0 and x merely changes sign.
    // Y stays as it is.
    Position.X = 2 * middle - Position.X;
}

void PointSpellCommand::Write(nlohmann::json& out) const {
    SpellCommand::Write(out);
    out["Position"] = {{"X", Position.X}, {"Y", Position.Y}};
}

void PointSpellCommand::Read(const nlohmann::json& in) {
    SpellCommand::Read(in);
    ReadPosition(in, Position);
}

void Grenade::ActionCommand::ViseVersa() {
    GameDebug::Log("Vice versa for grenade called", GameDebug::Logic);
    PointSpellCommand::ViseVersa();
}

void FireCracker::ActionCommand::ViseVersa() {
    PointSpellCommand::ViseVersa();
    // Mirroring the landing point alone is not enough, as the rays have directions too. The flag
    // is toggled rather than set, so mirroring twice restores the original command.
    mirrored = !mirrored;
}

void Bomber::ActionCommand::Write(nlohmann::json& out) const {
    SpellCommand::Write(out);
    auto& list = out["datas"] = nlohmann::json::array();
    for (const auto& cell : datas)
        list.push_back({{"x", cell.x}, {"y", cell.y}});
}

void Bomber::ActionCommand::Read(const nlohmann::json& in) {
    SpellCommand::Read(in);
    const auto* list = CommandSystem::FindMember(in, "datas");
    if (!list) return;
    // The type is tested before datas is cleared, so a malformed list throws with the old cells
    // still in place, and an absent one changes nothing.
    if (!list->is_array()) throw CommandConverter::ReadError("datas");
    datas.clear();
    for (const auto& cell : *list) {
        // The cells are written with lowercase x and y, while Position uses capitals, so the key
        // names are passed explicitly here.
        const auto [x, y] = CommandSystem::ReadPoint(cell, "datas", "x", "y");
        datas.push_back({x, y});
    }
}

void HealSpell::HealCommand::Write(nlohmann::json& out) const {
    SpellCommand::Write(out);
    out["datas"] = datas;
}

void HealSpell::HealCommand::Read(const nlohmann::json& in) {
    SpellCommand::Read(in);
    CommandSystem::ReadInts(in, "datas", datas);
}

void Shield::ActionCommand::Write(nlohmann::json& out) const {
    SpellCommand::Write(out);
    out["targetID"] = targetID;
}

void Shield::ActionCommand::Read(const nlohmann::json& in) {
    SpellCommand::Read(in);
    CommandSystem::ReadInt(in, "targetID", targetID);
}

// ---- what each spell resolves ----

std::shared_ptr<SpellExecuteResult> AtomicBomb::ActionCommand::OnExecute(Logic::IMatch& match) {
    return AreaStrike<AtomicBomb>(match, *this);
}

std::shared_ptr<SpellExecuteResult> Grenade::ActionCommand::OnExecute(Logic::IMatch& match) {
    return AreaStrike<Grenade>(match, *this);
}

// Sends Count rays out at equal angles from the landing point, each striking at most one enemy,
// and no enemy is struck twice. Every ray adds exactly one LandingHit, hit or miss, because the
// playback pairs record i with the cracker's child i + 1; dropping the misses would shift the
// sparks.
std::shared_ptr<SpellExecuteResult> FireCracker::ActionCommand::OnExecute(Logic::IMatch& match) {
    auto* spell = CastingSpell<FireCracker>(match, Team, Index);
    auto result = std::make_shared<LandingExecuteResult>(spell);
    if (!spell) return result;
    const glm::ivec2 start{Position.X, Position.Y};
    const glm::vec2 landing = ToWorld(start);
    // The unit it lands on is spared.
    auto* landed = Abilities::UnitAt(match, landing);
    // At least one ray, so the division below cannot be by zero. Eight rays give a step of 45
    // degrees.
    const int n = std::max(1, BalanceOf<FireCracker::Balance>(spell).Count);
    const float step = 360.0f / static_cast<float>(n);
    const RaycastSystem::Tag enemies[] = {Other(Team)};
    std::vector<int> struck;
    result->HitResults.reserve(static_cast<std::size_t>(n));
    RaycastSystem::ScratchHits hits; // a search dry-runs this thousands of times a frame
    for (int k = 0; k < n; ++k) {
        glm::vec2 direction = Extensions::DegreeToVector2(static_cast<float>(k) * step);
        if (mirrored) direction.x = -direction.x; // 180 - k step, exactly mirrored
        LandingHit ray{landing, {}};
        RaycastSystem::Physics::RaycastInto(*hits, start, direction, enemies);
        for (const auto& hit : *hits) {
            auto* unit = dynamic_cast<Logic::Unit*>(hit.collider->Entity);
            if (!unit || unit->IsDead()) continue;
            // The spared unit does not stop the ray: like the dead and the already struck, it is
            // passed over and the next hit in the list is tried.
            if (landed && landed->LogicUnit == unit) continue;
            if (std::find(struck.begin(), struck.end(), unit->EntityID) != struck.end()) continue;
            auto* pair = match.GetUnitData(unit->EntityID);
            if (!pair) continue;
            ray.HitResults.push_back(SpellHit(*spell, *pair, hit.hitPoint));
            // Remembered across all rays, so a wide unit crossed by two of them takes damage once.
            struck.push_back(unit->EntityID);
            break;
        }
        // A miss still needs an end point for its spark, so it gets a result with IsHit false at
        // the place where the ray leaves the bounds.
        if (ray.HitResults.empty())
            ray.HitResults.emplace_back(false,
                                        Logic::bulletLogics::BulletStrategies::GetOutBoundDistance(start, direction));
        result->HitResults.push_back(std::move(ray));
    }
    return result;
}

// Resolves the listed cells on the other side's board. An empty cell gives a record with a miss,
// so its bomb still falls; the cell of a dead unit gives no record and therefore no bomb. The
// result can thus be shorter than datas.
std::shared_ptr<SpellExecuteResult> Bomber::ActionCommand::OnExecute(Logic::IMatch& match) {
    auto* spell = CastingSpell<Bomber>(match, Team, Index);
    auto result = std::make_shared<LandingExecuteResult>(spell);
    if (!spell || !Logic::LogicSimulation::Instance) return result;
    const auto& grid = Logic::LogicSimulation::Instance->GetGrid(Other(Team));
    const auto size = GamePlayBalance::Instance().GridSize;
    for (const auto& cell : datas) {
        GameDebug::LogFormat("bomber {0} {1}", GameDebug::Logic, cell.x, cell.y);
        if (cell.x < 0 || cell.y < 0 || cell.x >= size.x || cell.y >= size.y) continue; // not a cell of the board
        // The record's position is in world units for the playback, while the miss below takes the
        // cell's centre in logic units, like any other HitResult.
        LandingHit record{grid.GetCenterVisual(cell.x, cell.y), {}};
        auto* pair = match.GetUnitData(cell.x, cell.y, Other(Team));
        if (!pair) {
            record.HitResults.emplace_back(false, grid.GetCenter(cell.x, cell.y));
        } else if (pair->IsDead()) {
            continue;
        } else {
            record.HitResults.push_back(SpellHit(*spell, *pair, pair->LogicUnit->Position));
        }
        result->HitResults.push_back(std::move(record));
    }
    return result;
}

const char* Bomber::ActionCommand::Implausible(Logic::IMatch& match) const {
    const auto* spell = CastingSpell<Bomber>(match, Team, Index);
    // Clamped at 0 before the cast below, because a negative Count would turn into a huge unsigned
    // limit and let any list through.
    const int most = std::max(0, BalanceOf<Bomber::Balance>(spell).Count);
    return datas.size() > static_cast<std::size_t>(most) ? "more cells than the bomber draws" : nullptr;
}

std::vector<GridCoordination> Bomber::DrawCells(int count, glm::ivec2 gridSize) {
    std::vector<GridCoordination> cells;
    // Duplicates are drawn again, so asking for more cells than the board has would loop forever.
    // On a 3 by 3 board a count of 12 is cut to 9.
    count = std::min(count, gridSize.x * gridSize.y);
    while (static_cast<int>(cells.size()) < count) {
        const int x = engine::Random::Range(0, gridSize.x);
        const int y = engine::Random::Range(0, gridSize.y);
        if (std::none_of(cells.begin(), cells.end(), [&](const GridCoordination& c) { return c.x == x && c.y == y; }))
            cells.push_back({x, y});
    }
    return cells;
}

std::shared_ptr<SpellExecuteResult> HealSpell::HealCommand::OnExecute(Logic::IMatch& match) {
    auto* spell = CastingSpell<HealSpell>(match, Team, Index);
    auto result = std::make_shared<HealExecuteResult>(spell);
    if (!spell) return result;
    int left = HealBalanceOf(spell).HealCount;
    // Heals in deck order: both devices heal the same units in the same order.
    for (auto* pair : match.GetPlayerData(Team).Deck()) {
        if (left <= 0) break;
        // The list only says who may be healed. Its order and repeated ids have no effect, and an
        // id outside the caster's own deck matches nothing.
        if (std::find(datas.begin(), datas.end(), pair->EntityID()) == datas.end()) continue;
        result->HealResults.push_back(pair->LogicUnit->GetHeal(Logic::HealData(spell->Damage, spell->Damage, true)));
        --left;
    }
    return result;
}

const char* HealSpell::HealCommand::Implausible(Logic::IMatch& match) const {
    const int most = std::max(0, HealBalanceOf(CastingSpell<HealSpell>(match, Team, Index)).HealCount);
    return datas.size() > static_cast<std::size_t>(most) ? "more units than the spell heals" : nullptr;
}

// Chooses up to HealCount units of the healed kind in two passes over a shuffled deck: damaged
// ones first, then others of the kind to fill the places left. With a count of 3 and one damaged
// unit, that unit and two more are returned, if the deck has them. The result is shorter when the
// kind runs out.
std::vector<int> HealSpell::PickTargets(Logic::IMatch& match) const {
    const int count = HealBalanceOf(this).HealCount;
    // A copy, so the shuffle cannot disturb the match's own deck order, which HealCommand relies
    // on when it executes.
    std::vector<UniversalUnitData*> deck = match.GetPlayerData(Team).Deck();
    Extensions::Shuffle(deck);
    std::vector<int> ids;
    const auto kind = HealedType();
    for (auto* pair : deck) {
        if (static_cast<int>(ids.size()) >= count) break;
        GameDebug::LogFormat("{0} {1}", GameDebug::Logic, pair->LogicUnit->UnitName, UnitTypeName(pair->UnitType()));
        const bool damaged = pair->LogicUnit->Health() < pair->LogicUnit->MaxHealth();
        if (!damaged || pair->UnitType() != kind) continue;
        // Only Equipment is ruled out by being dead; a dead Human with missing health stays
        // eligible.
        if (kind == Logic::UnitType::Equipment && pair->IsDead()) continue;
        GameDebug::Log("pass", GameDebug::Logic);
        ids.push_back(pair->EntityID());
    }
    for (auto* pair : deck) {
        if (static_cast<int>(ids.size()) >= count) break;
        if (pair->UnitType() != kind || std::find(ids.begin(), ids.end(), pair->EntityID()) != ids.end()) continue;
        ids.push_back(pair->EntityID());
    }
    return ids;
}

std::shared_ptr<SpellExecuteResult> Shield::ActionCommand::OnExecute(Logic::IMatch& match) {
    auto* spell = CastingSpell<Shield>(match, Team, Index);
    auto result = std::make_shared<ShieldExecuteResult>(spell);
    auto* pair = match.GetUnitData(targetID);
    if (!spell || !pair || !pair->LogicUnit) return result;
    Logic::Unit& unit = *pair->LogicUnit;
    const int turns = BalanceOf<Shield::Balance>(spell).BuffTurns;
    // Outside a dry run, Stats.shield is read after this call and so already reflects the buff. A
    // dry run works the figure out instead: 0 held plus a Damage of 30 is reported as 30.
    unit.BuffContainer->AddBuff(std::make_shared<ShieldLogicBuff>(spell->Damage, turns), nullptr);
    // A second shield only restarts the first one's count: what is shown is what the unit holds.
    const int shown = Logic::LogicSimulation::DryRun() ? unit.Stats.shield + spell->Damage : unit.Stats.shield;
    result->ShieldResults.emplace_back(shown, targetID);
    // The shown unit's half of the shield, counting the same turn changes; the dry run adds nothing.
    if (auto* scene = Visual::SceneUnit::Of(pair); scene && scene->BuffContainer)
        scene->BuffContainer->AddBuff(std::make_shared<ShieldVisualBuff>(turns), nullptr);
    return result;
}

// The template is defined in a source file, so code elsewhere can link only to the kinds
// instantiated here. Using CastingSpell for another kind outside needs a line of its own.
template AtomicBomb* CastingSpell<AtomicBomb>(Logic::IMatch&, ::Team, int);
template Shield* CastingSpell<Shield>(Logic::IMatch&, ::Team, int);

// Ties each command's Name to a factory that makes an empty command of that type, whose Read can
// then fill it. A new spell command needs an entry here before it can be built from its name.
void RegisterSpellCommands() {
    CommandConverter::Register(AtomicBomb::ActionCommand::Name,
                               [] { return std::make_unique<AtomicBomb::ActionCommand>(); });
    CommandConverter::Register(Grenade::ActionCommand::Name, [] { return std::make_unique<Grenade::ActionCommand>(); });
    CommandConverter::Register(FireCracker::ActionCommand::Name,
                               [] { return std::make_unique<FireCracker::ActionCommand>(); });
    CommandConverter::Register(Bomber::ActionCommand::Name, [] { return std::make_unique<Bomber::ActionCommand>(); });
    CommandConverter::Register(Engineer::ActionCommand::Name,
                               [] { return std::make_unique<Engineer::ActionCommand>(); });
    CommandConverter::Register(Nurse::ActionCommand::Name, [] { return std::make_unique<Nurse::ActionCommand>(); });
    CommandConverter::Register(Shield::ActionCommand::Name, [] { return std::make_unique<Shield::ActionCommand>(); });
}

} // namespace SpellSystem
