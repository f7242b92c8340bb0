#include "battle/abilities/UltimatePlayback.h"

#include "battle/abilities/Targeting.h"
#include "battle/logic/Bullet.h"
#include "battle/logic/MatchData.h"
#include "battle/match/GamePlayManager.h"

namespace Visual::UltimateVisuals {

UltimateVisualCommand::UltimateVisualCommand(const CommandSystem::UltimateExecuteResult& result)
    : ExecuteResult(result) {
    if (auto* simulation = Logic::LogicSimulation::Instance; simulation && simulation->Match())
        unitData = simulation->Match()->GetUnitData(result.ShooterID);
}

void UltimateVisualCommand::OnExecute() {
    if (ExecuteResult.HealData) {
        if (auto* simulation = Logic::LogicSimulation::Instance; simulation && simulation->Match())
            hitTasks.push_back(Abilities::ShowHeal(*simulation->Match(), *ExecuteResult.HealData));
        return;
    }
    for (const auto& bullet : ExecuteResult.Bullets)
        for (const auto& hit : bullet->hittedUnits)
            ShowHit(hit);
}

void UltimateVisualCommand::Tick() { SetDone(Abilities::AllEnded(hitTasks)); }

void UltimateVisualCommand::ShowHit(const Logic::HitResult& hit) { hitTasks.push_back(Abilities::ShowHit(hit)); }

} // namespace Visual::UltimateVisuals
