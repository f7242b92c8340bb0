#include "battle/abilities/SpellPlayback.h"

#include "battle/abilities/Targeting.h"
#include "battle/logic/MatchData.h"
#include "battle/match/GamePlayManager.h"

namespace SpellSystem::VisualCommand {

namespace {
template <typename R>
R Typed(const SpellExecuteResult& result) {
    if (const auto* typed = dynamic_cast<const R*>(&result)) return *typed;
    return R(result.spell);
}
} // namespace

AtomicBombVisualCommand::AtomicBombVisualCommand(const SpellExecuteResult& result)
    : SpellVisualCommand(result), executeResult(Typed<AreaExecuteResult>(result)) {}

void AtomicBombVisualCommand::Execute() {
    for (const auto& hit : executeResult.HitResults)
        ShowHit(hit);
}

FireCrackerVisualCommand::FireCrackerVisualCommand(const SpellExecuteResult& result)
    : SpellVisualCommand(result), executeResult(Typed<LandingExecuteResult>(result)) {}

void FireCrackerVisualCommand::Execute() {
    for (const auto& landing : executeResult.HitResults)
        for (const auto& hit : landing.HitResults)
            ShowHit(hit);
}

EngineerVisualCommand::EngineerVisualCommand(const SpellExecuteResult& result)
    : SpellVisualCommand(result), executeResult(Typed<HealExecuteResult>(result)) {}

void EngineerVisualCommand::Execute() {
    auto* simulation = Logic::LogicSimulation::Instance;
    if (!simulation || !simulation->Match()) return;
    for (const auto& heal : executeResult.HealResults)
        hitTasks.push_back(Abilities::ShowHeal(*simulation->Match(), heal));
}

void ShieldVisualCommand::Execute() {
    auto* simulation = Logic::LogicSimulation::Instance;
    if (!simulation || !simulation->Match()) return;
    for (const auto& shield : executeResult.ShieldResults)
        hitTasks.push_back(Abilities::ShowShield(*simulation->Match(), shield));
}

ShieldVisualCommand::ShieldVisualCommand(const SpellExecuteResult& result)
    : SpellVisualCommand(result), executeResult(Typed<ShieldExecuteResult>(result)) {}

} // namespace SpellSystem::VisualCommand
