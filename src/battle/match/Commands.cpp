/*
 * Runs the three kinds of command against the match and turns them to and from JSON. Execute finds
 * the shooter or spell first and does nothing when it is missing; otherwise OnExecute resolves the
 * logic, the bookkeeping of that kind follows, and the result becomes one playback step for the
 * visual simulation. Read overwrites a field only when its JSON value is usable, so a command
 * keeps its constructor values for the rest.
 */
#include "battle/match/Commands.h"

#include "battle/logic/Match.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Shots.h"
#include "battle/logic/Unit.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

namespace CommandSystem {

namespace {
// Without a visual simulation the step is dropped, so the logic of a command has run in full even
// where nothing plays it back.
void Queue(std::shared_ptr<IVisualCommand> step) {
    if (Visual::VisualSimulation::Instance) Visual::VisualSimulation::Instance->AddCommand(std::move(step));
}
// A missing member, or one such as "3" or 3.0, leaves out as it was.
void ReadIntIfWhole(const nlohmann::json& in, std::string_view name, int& out) {
    if (const auto* v = FindMember(in, name); v && v->is_number_integer()) out = v->get<int>();
}
} // namespace

void UnitCommand::Execute(Logic::IMatch& gamePlayManager) {
    auto* shooter = gamePlayManager.GetUnitData(ShooterID);
    if (!shooter) return; // a command from the wire may name no unit of this match; the lookup logged it
    UnitExecuteResult result = OnExecute(gamePlayManager);
    Logic::Shots::RewardPerfectShot(gamePlayManager, result);
    if (shooter && shooter->VisualUnit) Queue(shooter->VisualUnit->GetVisual(result));
}

void UnitCommand::Write(nlohmann::json& out) const {
    Command::Write(out);
    out["ShooterID"] = ShooterID;
}

void UnitCommand::Read(const nlohmann::json& in) {
    Command::Read(in);
    ReadIntIfWhole(in, "ShooterID", ShooterID);
}

void UltimateUnitCommand::Execute(Logic::IMatch& gamePlayManager) {
    auto* shooter = gamePlayManager.GetUnitData(ShooterID);
    if (!shooter) return; // as for a normal shot
    UltimateExecuteResult result = OnExecute(gamePlayManager);
    gamePlayManager.GetPlayerData(shooter->Team()).UseBattery();
    if (shooter->VisualUnit) Queue(shooter->VisualUnit->GetVisual(result));
}

void UltimateUnitCommand::Write(nlohmann::json& out) const {
    Command::Write(out);
    out["ShooterID"] = ShooterID;
}

void UltimateUnitCommand::Read(const nlohmann::json& in) {
    Command::Read(in);
    ReadIntIfWhole(in, "ShooterID", ShooterID);
}

void SpellCommand::Execute(Logic::IMatch& gamePlayManager) {
    auto& player = gamePlayManager.GetPlayerData(Team);
    const auto found = player.Spells().find(Index);
    SpellSystem::Spell* spell = found == player.Spells().end() || !found->second ? nullptr : found->second->GetSpell();
    if (!spell) {
        // A command from the wire may name a spell this side never had; running it would change nothing
        // that the peer also changed.
        engine::log::Error("No spell {} at index {} for its side", ID, Index);
        return;
    }
    std::shared_ptr<SpellSystem::SpellExecuteResult> result = OnExecute(gamePlayManager);
    // GetVisual takes the record by reference, so a null one has to be replaced before the
    // playback is built.
    if (!result) result = std::make_shared<SpellSystem::SpellExecuteResult>(spell);
    spell->IsUsed(true);
    player.ResetFury();
    Queue(spell->GetVisual(*result));
}

void SpellCommand::Write(nlohmann::json& out) const {
    Command::Write(out);
    out["ID"] = ID;
    out["Index"] = Index;
    out["Team"] = static_cast<int>(Team);
}

void SpellCommand::Read(const nlohmann::json& in) {
    Command::Read(in);
    ReadIntIfWhole(in, "ID", ID);
    ReadIntIfWhole(in, "Index", Index);
    int team = static_cast<int>(Team);
    ReadIntIfWhole(in, "Team", team);
    // Checked before the cast, so that a number such as 2 throws instead of becoming a Team with
    // no enumerator; a missing Team keeps the current one and passes.
    if (team != 0 && team != 1) throw CommandConverter::ReadError("Team");
    Team = static_cast<::Team>(team);
}

} // namespace CommandSystem
