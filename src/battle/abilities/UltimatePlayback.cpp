#include "battle/abilities/UltimatePlayback.h"

#include "battle/abilities/Targeting.h"
#include "battle/logic/Bullet.h"
#include "battle/logic/MatchData.h"
#include "battle/match/GamePlayManager.h"

namespace Visual::UltimateVisuals {

UltimateVisualCommand::UltimateVisualCommand(const CommandSystem::UltimateExecuteResult& result)
    : ExecuteResult(result) {
    if (auto* match = GamePlayManager::Instance) unitData = match->GetUnitData(result.ShooterID);
}

void UltimateVisualCommand::OnExecute() {
    for (const auto& bullet : ExecuteResult.Bullets)
        for (const auto& hit : bullet->hittedUnits)
            ShowHit(hit);
}

void UltimateVisualCommand::Tick() { SetDone(true); }

void UltimateVisualCommand::ShowHit(const Logic::HitResult& hit) { Abilities::ShowHit(hit); }

} // namespace Visual::UltimateVisuals
