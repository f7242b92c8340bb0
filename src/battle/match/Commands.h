#pragma once
// The three kinds of command: a unit's normal shot, its ultimate and a spell. A concrete command resolves
// its own logic in OnExecute; Execute adds what every command of its kind does around it and queues
// exactly one playback step. The computer opponent calls OnExecute alone during a dry run.
#include "battle/logic/Command.h"
#include "battle/match/VisualUnit.h"

namespace CommandSystem {

class UnitCommand : public Command {
public:
    UnitCommand(std::string classType, int unitID) : Command(std::move(classType)), ShooterID(unitID) {}
    int ShooterID = 0;

    CommandType Type() const override { return CommandType::UnitAction; }
    /// The shot, then the perfect-shot reward, then its playback; nothing for a shooter the match lacks.
    void Execute(Logic::IMatch& gamePlayManager) override;
    virtual UnitExecuteResult OnExecute(Logic::IMatch& gamePlayManager) = 0;
    void Write(nlohmann::json& out) const override;
    void Read(const nlohmann::json& in) override;
};

class UltimateUnitCommand : public Command {
public:
    UltimateUnitCommand(std::string classType, int unitID) : Command(std::move(classType)), ShooterID(unitID) {}
    int ShooterID = 0;

    CommandType Type() const override { return CommandType::UltimateAction; }
    /// The ultimate, then the owner's battery is used up, then its playback; nothing for a shooter the
    /// match lacks.
    void Execute(Logic::IMatch& gamePlayManager) override;
    virtual UltimateExecuteResult OnExecute(Logic::IMatch& gamePlayManager) = 0;
    void Write(nlohmann::json& out) const override;
    void Read(const nlohmann::json& in) override;
};

class SpellCommand : public Command {
public:
    SpellCommand(std::string classType, ::Team team, int iD, int index)
        : Command(std::move(classType)), ID(iD), Index(index), Team(team) {}
    int ID = 0;    // the spell kind
    int Index = 0; // the key of the spell in its owner's PlayerData::Spells
    ::Team Team;   // the caster's, as the sender sees it

    CommandType Type() const override { return CommandType::SpellAction; }
    /// The spell, then it is used and its owner's fury emptied, then its playback. A spell that its side
    /// does not hold is logged and does nothing.
    void Execute(Logic::IMatch& gamePlayManager) override;
    void ViseVersa() override {}
    void TeamViseVersa() { Team = Team == ::Team::Player ? ::Team::Opponent : ::Team::Player; }
    /// The spell's record of what it resolved; null stands for a record that holds only the spell.
    virtual std::shared_ptr<SpellSystem::SpellExecuteResult> OnExecute(Logic::IMatch& gamePlayManager) = 0;
    void Write(nlohmann::json& out) const override;
    void Read(const nlohmann::json& in) override;
};

} // namespace CommandSystem
