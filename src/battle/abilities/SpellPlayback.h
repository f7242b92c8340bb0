#pragma once
// The playback of a spell: its objects fly or fall in and, as each arrives, the units it reaches show
// their hit, heal or shield. Every hit is shown exactly once, before the step is done.
#include "battle/abilities/Spells.h"
#include "battle/abilities/Targeting.h"
#include "battle/match/VisualSimulation.h"

namespace SpellSystem::VisualCommand {

class SpellVisualCommand : public IVisualCommand {
public:
    explicit SpellVisualCommand(const SpellExecuteResult& result) : spell(result.spell) {}
    bool IsDone() const override { return isDone; }
    /// Done once every reaction it started has played.
    void Tick() override { isDone = Abilities::AllEnded(hitTasks); }
    void Exit() override {}
    SpellSystem::Spell* Spell() const { return spell; }

protected:
    void ShowHit(const Logic::HitResult& hit) { hitTasks.push_back(Abilities::ShowHit(hit)); }
    std::vector<engine::TaskId> hitTasks;
    bool isDone = false;

private:
    SpellSystem::Spell* spell;
};

class AtomicBombVisualCommand : public SpellVisualCommand {
public:
    explicit AtomicBombVisualCommand(const SpellExecuteResult& result);
    void Execute() override;
    AreaExecuteResult executeResult;
};
class GrenadeVisualCommand : public AtomicBombVisualCommand {
public:
    using AtomicBombVisualCommand::AtomicBombVisualCommand;
};
class FireCrackerVisualCommand : public SpellVisualCommand {
public:
    explicit FireCrackerVisualCommand(const SpellExecuteResult& result);
    void Execute() override;
    LandingExecuteResult executeResult;
};
class BomberVisualCommand : public FireCrackerVisualCommand {
public:
    using FireCrackerVisualCommand::FireCrackerVisualCommand;
};
class EngineerVisualCommand : public SpellVisualCommand {
public:
    explicit EngineerVisualCommand(const SpellExecuteResult& result);
    void Execute() override;
    HealExecuteResult executeResult;
};
class NurseVisualCommand : public EngineerVisualCommand {
public:
    using EngineerVisualCommand::EngineerVisualCommand;
};
class ShieldVisualCommand : public SpellVisualCommand {
public:
    explicit ShieldVisualCommand(const SpellExecuteResult& result);
    void Execute() override;
    ShieldExecuteResult executeResult;
};

} // namespace SpellSystem::VisualCommand
