#pragma once
// The playback of an ultimate: what its command resolved, shown. Every hit is shown exactly once, before
// the step is done, and each shown hit charges the hit side's fury.
#include "battle/logic/Command.h"
#include "battle/match/VisualSimulation.h"
#include "engine/tasks/Scheduler.h"

#include <memory>
#include <vector>

namespace GameplaySystem::Data {
class UniversalUnitData;
}

namespace Visual::UltimateVisuals {

class UltimateVisualCommand : public VisualCommandItem {
public:
    explicit UltimateVisualCommand(const CommandSystem::UltimateExecuteResult& result);

    const std::vector<std::shared_ptr<Logic::Bullet>>& Bullets() const { return ExecuteResult.Bullets; }
    CommandSystem::UltimateExecuteResult ExecuteResult;
    GameplaySystem::Data::UniversalUnitData* unitData = nullptr;

    void Tick() override;

protected:
    void OnExecute() override;
    void OnExit() override {}
    /// Shows one hit on its unit.
    void ShowHit(const Logic::HitResult& hit);
    std::vector<engine::TaskId> hitTasks;
};

/// The Diver's bombs show nothing now: they go off later.
class DiverUltimateVisualCommand : public UltimateVisualCommand {
public:
    using UltimateVisualCommand::UltimateVisualCommand;

protected:
    void OnExecute() override {}
};

#define ZELKORA_ULTIMATE_PLAYBACK(Type)                                                                                \
    class Type##UltimateVisualCommand : public UltimateVisualCommand {                                                 \
    public:                                                                                                            \
        using UltimateVisualCommand::UltimateVisualCommand;                                                            \
    };
ZELKORA_ULTIMATE_PLAYBACK(Gunner)
ZELKORA_ULTIMATE_PLAYBACK(Sniper)
ZELKORA_ULTIMATE_PLAYBACK(RPGMan)
ZELKORA_ULTIMATE_PLAYBACK(ElectricTower)
ZELKORA_ULTIMATE_PLAYBACK(IronDome)
ZELKORA_ULTIMATE_PLAYBACK(Trench)
ZELKORA_ULTIMATE_PLAYBACK(Helicopter)
ZELKORA_ULTIMATE_PLAYBACK(TeslaTower)
ZELKORA_ULTIMATE_PLAYBACK(MachineGunner)
ZELKORA_ULTIMATE_PLAYBACK(Mortar)
ZELKORA_ULTIMATE_PLAYBACK(Tank)
ZELKORA_ULTIMATE_PLAYBACK(OverlordTank)
ZELKORA_ULTIMATE_PLAYBACK(Jet)
ZELKORA_ULTIMATE_PLAYBACK(RocketLauncher)
#undef ZELKORA_ULTIMATE_PLAYBACK

} // namespace Visual::UltimateVisuals
