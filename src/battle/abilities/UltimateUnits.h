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

private:
    const char* field;
};

/// An ultimate's command aimed along a list of whole-degree angles; mirrored, each d becomes 180 - d.
class DirectionsCommand : public CommandSystem::UltimateUnitCommand {
public:
    using UltimateUnitCommand::UltimateUnitCommand;
    std::vector<int> Directions;
    void ViseVersa() override;
    void Write(nlohmann::json& out) const override;
    void Read(const nlohmann::json& in) override;
};

/// An ultimate's command aimed at logic points under `field`; mirrored, x becomes 2 middle - x.
class PointsCommand : public CommandSystem::UltimateUnitCommand {
public:
    PointsCommand(std::string classType, const char* field, bool single, int shooterID)
        : UltimateUnitCommand(std::move(classType), shooterID), field(field), single(single) {}
    std::vector<SerializeVector2Int> points;
    void ViseVersa() override;
    void Write(nlohmann::json& out) const override;
    void Read(const nlohmann::json& in) override;

private:
    const char* field;
    bool single; // one point on the wire, not a list
};

/// Entity ids of `count` living enemies of `team`, drawn on this device: distinct ones are drawn again
/// when repeated, which needs count <= the living enemies.
std::vector<int> DrawTargets(Logic::IMatch& match, ::Team team, int count, bool distinct);
int LivingCount(Logic::IMatch& match, ::Team team);

// ---- tap ----

class GunnerUltimateUnit : public engine::Named<"GunnerUltimateUnit", ClickableUnit> {
public:
    class UltimateCommand : public TargetListCommand {
    public:
        static constexpr const char* Name = "Visual.Ultimate.GunnerUltimateUnit+UltimateCommand";
        explicit UltimateCommand(int shooterID = 0) : TargetListCommand(Name, "ultIDs", shooterID) {}
        std::vector<int>& ultIDs = targets;
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
    };
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    void OnAction(const ActionResult& result) override;
};

class SniperUltimateUnit : public engine::Named<"SniperUltimateUnit", ClickableUnit> {
public:
    class UltimateCommand : public TargetListCommand {
    public:
        static constexpr const char* Name = "Visual.Ultimate.SniperUltimateUnit+UltimateCommand";
        explicit UltimateCommand(int shooterID = 0) : TargetListCommand(Name, "ultShots", shooterID) {}
        std::vector<int>& ultShots = targets;
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
    };
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    void OnAction(const ActionResult& result) override;
};

class RPGManUltimateUnit : public engine::Named<"RPGManUltimateUnit", ClickableUnit> {
public:
    class UltimateCommand : public TargetListCommand {
    public:
        static constexpr const char* Name = "Visual.Ultimate.RPGManUltimateUnit+UltimateCommand";
        explicit UltimateCommand(int shooterID = 0) : TargetListCommand(Name, "ultShots", shooterID) {}
        std::vector<int>& ultShots = targets;
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
    };
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    void OnAction(const ActionResult& result) override;
};

class DiverUltimateUnit : public engine::Named<"DiverUltimateUnit", ClickableUnit> {
public:
    class UltimateCommand : public TargetListCommand {
    public:
        static constexpr const char* Name = "Visual.Ultimate.DiverUltimateUnit+UltimateCommand";
        explicit UltimateCommand(int shooterID = 0) : TargetListCommand(Name, "ultIDs", shooterID) {}
        std::vector<int>& ultIDs = targets;
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
    };
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    void OnAction(const ActionResult& result) override;
};

class ElectricTowerUltimateUnit : public engine::Named<"ElectricTowerUltimateUnit", ClickableUnit> {
public:
    class ShootCommand : public TargetListCommand {
    public:
        static constexpr const char* Name = "Visual.Ultimate.ElectricTowerUltimateUnit+ShootCommand";
        explicit ShootCommand(int shooterID = 0) : TargetListCommand(Name, "ultIDs", shooterID) {}
        std::vector<int>& ultIDs = targets;
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
    };
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    void OnAction(const ActionResult& result) override;
};

class IronDomeUltimateUnit : public engine::Named<"IronDomeUltimateUnit", ClickableUnit> {
public:
    class UltimateCommand : public TargetListCommand {
    public:
        static constexpr const char* Name = "Visual.Ultimate.IronDomeUltimateUnit+UltimateCommand";
        explicit UltimateCommand(int shooterID = 0) : TargetListCommand(Name, "ultIDs", shooterID) {}
        std::vector<int>& ultIDs = targets;
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
    };
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    void OnAction(const ActionResult& result) override;
};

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
    };
    /// The heal of the trench's ultimate at its level: the Damage of the ultimate record whose level
    /// matches; none when the server lists no such record.
    static std::optional<std::uint32_t> HealAmount(Logic::IMatch& match, int trenchID);
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    void OnAction(const ActionResult& result) override;
};

// ---- drag ----

class HelicopterUltimateUnit : public engine::Named<"HelicopterUltimateUnit", DragableUnit> {
public:
    class ShootCommand : public DirectionsCommand {
    public:
        static constexpr const char* Name = "Visual.Ultimate.HelicopterUltimateUnit+ShootCommand";
        explicit ShootCommand(int shooterID = 0) : DirectionsCommand(Name, shooterID) {}
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
    };
    std::span<const int> LineDegrees() const override;
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    void OnAction(std::span<const int> degrees) override;
};

class TeslaTowerUltimateUnit : public engine::Named<"TeslaTowerUltimateUnit", DragableUnit> {
public:
    class ShootCommand : public DirectionsCommand {
    public:
        static constexpr const char* Name = "Visual.Ultimate.TeslaTowerUltimateUnit+ShootCommand";
        explicit ShootCommand(int shooterID = 0) : DirectionsCommand(Name, shooterID) {}
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
    };
    std::span<const int> LineDegrees() const override;
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    void OnAction(std::span<const int> degrees) override;
};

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

class MortarUltimateUnit : public engine::Named<"MortarUltimateUnit", DragableUnit> {
public:
    class ShootCommand : public PointsCommand {
    public:
        static constexpr const char* Name = "Visual.Ultimate.MortarUltimateUnit+ShootCommand";
        explicit ShootCommand(int shooterID = 0) : PointsCommand(Name, "Position", true, shooterID) {}
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
    };
    std::span<const int> LineDegrees() const override;
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    void OnAction(std::span<const int> degrees) override;
};

class TankUltimateUnit : public engine::Named<"TankUltimateUnit", DragableUnit> {
public:
    class ShootCommand : public PointsCommand {
    public:
        static constexpr const char* Name = "Visual.Ultimate.TankUltimateUnit+ShootCommand";
        explicit ShootCommand(int shooterID = 0) : PointsCommand(Name, "Position", true, shooterID) {}
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
    };
    std::span<const int> LineDegrees() const override;
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    void OnAction(std::span<const int> degrees) override;
};

class OverlordTankUltimateUnit : public engine::Named<"OverlordTankUltimateUnit", DragableUnit> {
public:
    class ShootCommand : public PointsCommand {
    public:
        static constexpr const char* Name = "Visual.Ultimate.OverlordTankUltimateUnit+ShootCommand";
        explicit ShootCommand(int shooterID = 0) : PointsCommand(Name, "Position", false, shooterID) {}
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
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
        explicit ShootCommand(int shooterID = 0) : PointsCommand(Name, "Location", true, shooterID) {}
        CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch& match) override;
    };
    SelectTypes SelectType() const override { return SelectTypes::Position; }
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

protected:
    bool OnAction(const ActionResult& result) override;
};

/// The ultimate component of a unit kind by the kind's class name, or null.
std::unique_ptr<UltimateUnit> MakeUltimateUnit(std::string_view kindName);
/// Registers every ultimate's command with the command reader by its ClassType.
void RegisterUltimateCommands();

} // namespace Visual::Ultimate
