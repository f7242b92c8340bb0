/*
 * Converts logic positions to world units, finds the unit near a point, and starts the on-screen
 * reactions to resolved hits, heals and shields. The show functions answer with a scheduler task
 * id, 0 meaning no task, and a list of such ids can go to AllEnded to learn when the reactions are
 * over. A reaction runs either on its scene unit or on the main scheduler, which decides whether
 * it ends with the unit.
 */
#include "battle/abilities/Targeting.h"

#include "battle/logic/LogicSimulation.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Unit.h"
#include "battle/match/VisualUnit.h"
#include "battle/units/Unit.h"
#include "foundation/GamePlayBalance.h"

namespace Abilities {

glm::vec2 WorldPosition(const Logic::Unit& unit) {
    // If logicGridSize were 100, a logic x of 250 would become 2.5; casting before the division
    // keeps the fraction.
    const auto l = static_cast<float>(GamePlayBalance::Instance().logicGridSize);
    return {static_cast<float>(unit.Position.x) / l, static_cast<float>(unit.Position.y) / l};
}

GameplaySystem::Data::UniversalUnitData* UnitAt(Logic::IMatch& match, glm::vec2 worldPoint,
                                                std::optional<::Team> team) {
    auto* simulation = Logic::LogicSimulation::Instance;
    if (!simulation) return nullptr;
    for (Logic::Unit* unit : simulation->units) {
        if (team && unit->Team != *team) continue;
        const glm::vec2 d = WorldPosition(*unit) - worldPoint;
        // Compares squared lengths, 0.25 being 0.5 squared: an offset of (0.3, 0.3) gives 0.18 and
        // matches, (0.5, 0) gives 0.25 and does not.
        if (d.x * d.x + d.y * d.y < 0.25f) return match.GetUnitData(unit->EntityID);
    }
    return nullptr;
}

engine::TaskId ShowHit(const Logic::HitResult& hit) {
    auto* simulation = Logic::LogicSimulation::Instance;
    if (!simulation || !simulation->Match() || !hit.IsHit || !hit.HittedUnit) return 0;
    // A scene unit charges its side's fury itself as its hit shows, and its reaction lives with it.
    if (auto* unit = Visual::SceneUnit::Of(hit.HittedUnit)) return unit->StartTask(unit->GetHit(hit));
    // Reported before the visual is looked up, so the hit counts even when there is nothing to
    // animate and the answer is 0.
    simulation->Match()->GetPlayerData(hit.HittedUnit->Team()).OnUnitHitShown(hit);
    auto* shown = hit.HittedUnit->VisualUnit;
    return shown ? engine::Scheduler::Main().Start(shown->GetHit(hit)) : 0;
}

namespace {
/// A unit's reaction: a scene unit's lives with it, so a unit gone mid-reaction (the match scene closed)
/// ends it and is never touched again.
engine::TaskId React(GameplaySystem::Data::UniversalUnitData& pair, engine::Task<> reaction) {
    if (auto* unit = Visual::SceneUnit::Of(&pair)) return unit->StartTask(std::move(reaction));
    return engine::Scheduler::Main().Start(std::move(reaction));
}
} // namespace

engine::TaskId ShowHeal(Logic::IMatch& match, const Logic::HealResult& heal) {
    auto* pair = match.GetUnitData(heal.TargetID);
    return pair && pair->VisualUnit ? React(*pair, pair->VisualUnit->GetHeal(heal)) : 0;
}

engine::TaskId ShowShield(Logic::IMatch& match, const Logic::ShieldResult& shield) {
    auto* pair = match.GetUnitData(shield.TargetID);
    return pair && pair->VisualUnit
               ? React(*pair, pair->VisualUnit->GetShield(shield.RemainedShieldAmount, shield.TargetID))
               : 0;
}

bool AllEnded(const std::vector<engine::TaskId>& tasks) {
    // Zero ids are skipped, so an empty list counts as ended.
    for (engine::TaskId id : tasks)
        if (id && engine::Scheduler::Main().Running(id)) return false;
    return true;
}

} // namespace Abilities
