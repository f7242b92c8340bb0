#include "battle/abilities/Targeting.h"

#include "battle/logic/LogicSimulation.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Unit.h"
#include "foundation/GamePlayBalance.h"

namespace Abilities {

glm::vec2 WorldPosition(const Logic::Unit& unit) {
    const auto l = static_cast<float>(GamePlayBalance::Instance().logicGridSize);
    return {static_cast<float>(unit.Position.x) / l, static_cast<float>(unit.Position.y) / l};
}

GameplaySystem::Data::UniversalUnitData* ClosestToTouch(Logic::IMatch& match, glm::vec2 worldPoint,
                                                        std::optional<::Team> team) {
    auto* simulation = Logic::LogicSimulation::Instance;
    if (!simulation) return nullptr;
    for (Logic::Unit* unit : simulation->units) {
        if (team && unit->Team != *team) continue;
        const glm::vec2 d = WorldPosition(*unit) - worldPoint;
        if (d.x * d.x + d.y * d.y < 0.25f) return match.GetUnitData(unit->EntityID);
    }
    return nullptr;
}

void ShowHit(const Logic::HitResult& hit) {
    auto* simulation = Logic::LogicSimulation::Instance;
    if (!simulation || !simulation->Match() || !hit.IsHit || !hit.HittedUnit) return;
    simulation->Match()->GetPlayerData(hit.HittedUnit->Team()).OnUnitHitShown(hit);
}

} // namespace Abilities
