#pragma once
// The fifteen ultimates: one component per unit type, each with its command nested in it. A target-list
// ultimate (a tap on the unit) draws its targets on the sending device and carries their entity ids; an
// aimed one carries its angles, logic points or target id. Every device then resolves the same shots from
// the command alone, in OnExecute. Ultimate damage is the shooter's; the TeslaTower's bolts deal its
// normal damage, and the Trench heals itself.
#include "battle/abilities/UltimateBases.h"
#include "battle/match/Commands.h"
#include "foundation/ValueTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Logic {
class IMatch;
}

namespace Visual::Ultimate {

/// An ultimate's command whose own field is a list of entity ids, shot in list order.
class TargetListCommand : public CommandSystem::UltimateUnitCommand {
public:
    TargetListCommand(std::string classType, const char* field, int shooterID)
        : UltimateUnitCommand(std::move(classType), shooterID), field(field) {}
    std::vector<int> targets;
    void Write(nlohmann::json& out) const override;
    void Read(const nlohmann::json& in) override;
    /// More targets than the ultimate ever draws.
    const char* Implausible(Logic::IMatch& match) const override;
    /// The most targets the shooter's ultimate draws in this match.
    virtual std::size_t MostTargets(Logic::IMatch& match) const = 0;

private:
    const char* field;
};

/// An ultimate's command aimed along a list of whole-degree angles; mirrored, each d becomes 180 - d.
class DirectionsCommand : public CommandSystem::UltimateUnitCommand {
public:
    /// `lines` is the number of aim lines the ultimate has: one angle each.
    DirectionsCommand(std::string classType, std::size_t lines, int shooterID)
        : UltimateUnitCommand(std::move(classType), shooterID), lines(lines) {}
    std::vector<int> Directions;
    void ViseVersa() override;
    const char* Implausible(Logic::IMatch& match) const override;
    void Write(nlohmann::json& out) const override;
    void Read(const nlohmann::json& in) override;

private:
    std::size_t lines;
};

/// An ultimate's command aimed at logic points under `field`; mirrored, x becomes 2 middle - x.
class PointsCommand : public CommandSystem::UltimateUnitCommand {
public:
    /// `lines` is the number of aim lines the ultimate has: one point each.
    PointsCommand(std::string classType, const char* field, bool single, std::size_t lines, int shooterID)
        : UltimateUnitCommand(std::move(classType), shooterID), field(field), single(single), lines(lines) {}
    std::vector<SerializeVector2Int> points;
    void ViseVersa() override;
    void Write(nlohmann::json& out) const override;
    void Read(const nlohmann::json& in) override;
    const char* Implausible(Logic::IMatch& match) const override;

private:
    const char* field;
    bool single; // one point on the wire, not a list
    std::size_t lines;
};

/// Entity ids of `count` living enemies of `team`, drawn on this device: distinct ones are drawn again
/// when repeated, which needs count <= the living enemies.
std::vector<int> DrawTargets(Logic::IMatch& match, ::Team team, int count, bool distinct);
int LivingCount(Logic::IMatch& match, ::Team team);

// Each ultimate is its component with its command nested in it, under the wire name
// "Visual.Ultimate.<Kind>UltimateUnit+<Command>". The two families are a row each.

// The macros' arguments name classes and members, where parentheses cannot go.
// NOLINTBEGIN(bugprone-macro-parentheses)
/// A tap ultimate whose command carries the entity ids drawn on the sending device, under `Field`.
#define ZELKORA_TAP_ULTIMATE(Kind, Command, Field)                                                                     \
    class Kind##UltimateUnit : public engine::Named<#Kind "UltimateUnit", ClickableUnit> {                             \
    public:                                                                                                            \
        class Command : public TargetListCommand {                                                                     \
        public:                                                                                                        \
            static constexpr const char* Name = "Visual.Ultimate." #Kind "UltimateUnit+" #Command;                     \
            explicit Command(int shooterID = 0) : TargetListCommand(Name, #Field, shooterID) {}                        \
            std::vector<int>& Field = targets;                                                                         \
            CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;                             \
            std::size_t MostTargets(Logic::IMatch& match) const override;                                              \
        };                                                                                                             \
        std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;        \
                                                                                                                       \
    protected:                                                                                                         \
        void OnAction(const ActionResult& result) override;                                                            \
    };

/// A drag ultimate whose command is built from the rounded angles of its lines; the command's base takes
/// the wire field's name and form.
#define ZELKORA_DRAG_ULTIMATE(Kind, Base, ...)                                                                         \
    class Kind##UltimateUnit : public engine::Named<#Kind "UltimateUnit", DragableUnit> {                              \
    public:                                                                                                            \
        class ShootCommand : public Base {                                                                             \
        public:                                                                                                        \
            static constexpr const char* Name = "Visual.Ultimate." #Kind "UltimateUnit+ShootCommand";                  \
            explicit ShootCommand(int shooterID = 0) : Base(Name, __VA_ARGS__ __VA_OPT__(, ) shooterID) {}             \
            CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;                             \
        };                                                                                                             \
        std::span<const int> LineDegrees() const override;                                                             \
        std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;        \
                                                                                                                       \
    protected:                                                                                                         \
        void OnAction(std::span<const int> degrees) override;                                                          \
    };
// NOLINTEND(bugprone-macro-parentheses)

// ---- tap ----

ZELKORA_TAP_ULTIMATE(Gunner, UltimateCommand, ultIDs)
ZELKORA_TAP_ULTIMATE(Sniper, UltimateCommand, ultShots)
ZELKORA_TAP_ULTIMATE(RPGMan, UltimateCommand, ultShots)
ZELKORA_TAP_ULTIMATE(Diver, UltimateCommand, ultIDs)
ZELKORA_TAP_ULTIMATE(ElectricTower, ShootCommand, ultIDs)
ZELKORA_TAP_ULTIMATE(IronDome, UltimateCommand, ultIDs)

class TrenchUltimateUnit : public engine::Named<"TrenchUltimateUnit", ClickableUnit> {
public:
    class UltimateCommand : public CommandSystem::UltimateUnitCommand {
    public:
        static constexpr const char* Name = "Visual.Ultimate.TrenchUltimateUnit+UltimateCommand";
        explicit UltimateCommand(int shooterID = 0) : UltimateUnitCommand(Name, shooterID) {}
        std::uint32_t healAmount = 0;
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
        void Write(nlohmann::json& out) const override;
        void Read(const nlohmann::json& in) override;
        /// A heal other than the ultimate record's at the trench's level.
        const char* Implausible(Logic::IMatch& match) const override;
    };
    /// The heal of the trench's ultimate at its level: the Damage of the ultimate record whose level
    /// matches; none when the server lists no such record.
    static std::optional<std::uint32_t> HealAmount(Logic::IMatch& match, int trenchID);
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    void OnAction(const ActionResult& result) override;
};

// ---- drag ----

ZELKORA_DRAG_ULTIMATE(Helicopter, DirectionsCommand, 3)
ZELKORA_DRAG_ULTIMATE(TeslaTower, DirectionsCommand, 2)
ZELKORA_DRAG_ULTIMATE(Mortar, PointsCommand, "Position", true, 1)
ZELKORA_DRAG_ULTIMATE(Tank, PointsCommand, "Position", true, 1)
ZELKORA_DRAG_ULTIMATE(OverlordTank, PointsCommand, "Position", false, 2)

class MachineGunnerUltimateUnit : public engine::Named<"MachineGunnerUltimateUnit", DragableUnit> {
public:
    class ShootCommand : public CommandSystem::UltimateUnitCommand {
    public:
        static constexpr const char* Name = "Visual.Ultimate.MachineGunnerUltimateUnit+ShootCommand";
        explicit ShootCommand(int shooterID = 0) : UltimateUnitCommand(Name, shooterID) {}
        int Degree = 0;
        void ViseVersa() override;
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
        void Write(nlohmann::json& out) const override;
        void Read(const nlohmann::json& in) override;
    };
    std::span<const int> LineDegrees() const override;
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    void OnAction(std::span<const int> degrees) override;
};

// ---- select, then target ----

class JetUltimateUnit : public engine::Named<"JetUltimateUnit", SelectableUnit> {
public:
    class ShootCommand : public CommandSystem::UltimateUnitCommand {
    public:
        static constexpr const char* Name = "Visual.Ultimate.JetUltimateUnit+ShootCommand";
        explicit ShootCommand(int shooterID = 0) : UltimateUnitCommand(Name, shooterID) {}
        int SelectedUnitID = 0;
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
        void Write(nlohmann::json& out) const override;
        void Read(const nlohmann::json& in) override;
    };
    SelectTypes SelectType() const override { return SelectTypes::Unit; }
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    bool OnAction(const ActionResult& result) override;
};

class RocketLauncherUltimateUnit : public engine::Named<"RocketLauncherUltimateUnit", SelectableUnit> {
public:
    class ShootCommand : public PointsCommand {
    public:
        static constexpr const char* Name = "Visual.Ultimate.RocketLauncherUltimateUnit+ShootCommand";
        explicit ShootCommand(int shooterID = 0) : PointsCommand(Name, "Location", true, 1, shooterID) {}
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
    };
    SelectTypes SelectType() const override { return SelectTypes::Position; }
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    bool OnAction(const ActionResult& result) override;
};

#undef ZELKORA_TAP_ULTIMATE
#undef ZELKORA_DRAG_ULTIMATE

/// The ultimate component of a unit kind by the kind's class name, or null.
std::unique_ptr<UltimateUnit> MakeUltimateUnit(std::string_view kindName);
/// Registers every ultimate's command with the command reader by its ClassType.
void RegisterUltimateCommands();
/// Registers the fifteen components by name, for the unit templates, and their commands.
void RegisterUltimateUnits();

} // namespace Visual::Ultimate
