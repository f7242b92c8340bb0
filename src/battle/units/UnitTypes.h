#pragma once
// The fifteen unit types. Each chooses its aim input by its base (drag or select then target), builds its
// attack command when the aim is finished, and makes its playback. The commands carry their aim as whole
// degrees, logic points (world units x logicGridSize) or entity ids; a command from the other player is
// turned into the local view by ViseVersa (angles d -> 180 - d, points x -> 2 middle - x, ids unchanged).
//
// On the wire a command is {"ClassType": "Visual.GunnerUnit+ShootCommand", "Side", "Type": 1,
// "ShooterID", and its aim member}; a point is {"X", "Y"}.
#include "battle/logic/Shots.h"
#include "battle/match/Commands.h"
#include "battle/units/Aiming.h"
#include "battle/units/VisualBuffs.h"
#include "foundation/ValueTypes.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
struct TemplateAsset;
class SpriteRenderer;
} // namespace engine

namespace Visual {

/// Makes the unit's template at a world position and answers its scene unit, or null.
SceneUnit* InstantiateUnit(std::string_view templateFile, glm::vec2 position);
/// The kind's key of a logic unit, also before it is set up ("Gunner"); empty for none of the fifteen.
std::string_view KindKeyOf(const Logic::Unit& unit);
/// Registers every component of the units and every attack command by name; once, at start-up.
void RegisterUnitTypes();

// ---- Commands ----
// A command's rule is its kind's shot (Logic::Shots); the templates give each aim kind its one wire form
// and mirror, and a unit type names its command by the wire name and the rule.

template <typename Aim>
using ShotRule = CommandSystem::UnitExecuteResult (*)(Logic::IMatch& match, int shooterID, Aim aim);

class AngleCommand : public CommandSystem::UnitCommand {
public:
    AngleCommand(std::string classType, int unitID) : UnitCommand(std::move(classType), unitID) {}
    int Degree = 0;
    void ViseVersa() override { Degree = 180 - Degree; }
    void Write(nlohmann::json& out) const override;
    void Read(const nlohmann::json& in) override;
};

class PointCommand : public CommandSystem::UnitCommand {
public:
    PointCommand(std::string classType, int unitID, const char* member)
        : UnitCommand(std::move(classType), unitID), member(member) {}
    void ViseVersa() override;
    void Write(nlohmann::json& out) const override;
    void Read(const nlohmann::json& in) override;

protected:
    virtual SerializeVector2Int& Point() = 0;
    const SerializeVector2Int& Point() const { return const_cast<PointCommand*>(this)->Point(); }
    const char* member;
};

class TargetCommand : public CommandSystem::UnitCommand {
public:
    TargetCommand(std::string classType, int unitID, const char* member)
        : UnitCommand(std::move(classType), unitID), member(member) {}
    void Write(nlohmann::json& out) const override;
    void Read(const nlohmann::json& in) override;

protected:
    virtual int& Target() = 0;
    int TargetValue() const { return const_cast<TargetCommand*>(this)->Target(); }
    const char* member;
};

template <engine::FixedName Wire, ShotRule<int> Rule>
class AngleShot : public AngleCommand {
public:
    explicit AngleShot(int unitID) : AngleCommand(Wire.value, unitID) {}
    CommandSystem::UnitExecuteResult OnExecute(Logic::IMatch& match) override { return Rule(match, ShooterID, Degree); }
};

template <engine::FixedName Wire, ShotRule<glm::ivec2> Rule>
class PositionShot : public PointCommand {
public:
    explicit PositionShot(int unitID) : PointCommand(Wire.value, unitID, "Position") {}
    SerializeVector2Int Position;
    CommandSystem::UnitExecuteResult OnExecute(Logic::IMatch& match) override {
        return Rule(match, ShooterID, Position.ToVector2Int());
    }

protected:
    SerializeVector2Int& Point() override { return Position; }
};

template <engine::FixedName Wire, ShotRule<glm::ivec2> Rule>
class LocationShot : public PointCommand {
public:
    explicit LocationShot(int unitID) : PointCommand(Wire.value, unitID, "Location") {}
    SerializeVector2Int Location;
    CommandSystem::UnitExecuteResult OnExecute(Logic::IMatch& match) override {
        return Rule(match, ShooterID, Location.ToVector2Int());
    }

protected:
    SerializeVector2Int& Point() override { return Location; }
};

template <engine::FixedName Wire, ShotRule<int> Rule>
class SelectedUnitShot : public TargetCommand {
public:
    explicit SelectedUnitShot(int unitID) : TargetCommand(Wire.value, unitID, "SelectedUnitID") {}
    int SelectedUnitID = 0;
    CommandSystem::UnitExecuteResult OnExecute(Logic::IMatch& match) override {
        return Rule(match, ShooterID, SelectedUnitID);
    }

protected:
    int& Target() override { return SelectedUnitID; }
};

// ---- Aim bases shared by the types ----

/// A command of the unit `id` with its aim field set.
template <typename C>
std::shared_ptr<CommandSystem::UnitCommand> WithDegree(int id, const std::vector<int>& degrees) {
    auto command = std::make_shared<C>(id);
    command->Degree = degrees.front();
    return command;
}
template <typename C>
std::shared_ptr<CommandSystem::UnitCommand> WithPosition(int id, const std::vector<SerializeVector2Int>& points) {
    auto command = std::make_shared<C>(id);
    command->Position = points.front();
    return command;
}
template <typename C>
std::shared_ptr<CommandSystem::UnitCommand> WithLocation(int id, SerializeVector2Int location) {
    auto command = std::make_shared<C>(id);
    command->Location = location;
    return command;
}
template <typename C>
std::shared_ptr<CommandSystem::UnitCommand> WithSelectedUnit(int id, int target) {
    auto command = std::make_shared<C>(id);
    command->SelectedUnitID = target;
    return command;
}

/// One line: the command takes the first angle.
class LineUnit : public DragableUnit {
protected:
    virtual std::shared_ptr<CommandSystem::UnitCommand> MakeCommand(std::vector<int> degrees) = 0;
    void OnAction(std::vector<int> degrees) override;
};

/// Lines with a target marker each; the command takes one logic point per line, `distance` x
/// DragSensitivity world units from the unit along the line's whole degree.
class MarkerUnit : public DragableUnit {
public:
    float distance = 0; // of the latest drag sample, world units
    std::vector<float> GetDegrees(const InputManager::DragData& drag) override;
    void SetLine(bool active) override;
    void OnAction(std::vector<int> degrees) override;
    /// The logic point a line of `degree` whole degrees aims at for the latest drag (not snapped to cells).
    SerializeVector2Int AimPoint(int degree) const;

protected:
    /// Marker i, in LineDegrees order; null past the last.
    virtual engine::Handle<engine::SpriteRenderer>* Marker(std::size_t i) = 0;
    virtual std::shared_ptr<CommandSystem::UnitCommand> MakeCommand(std::vector<SerializeVector2Int> points) = 0;
};

/// Select, then tap an enemy unit.
class UnitTargetUnit : public SelectableUnit {
public:
    SelectTypes SelectType() const override { return SelectTypes::Unit; }
    void OnGetSelected(const InputManager::StartTouchData&) override {}
    bool OnAction(ActionResult result) override;
    void OnIsSelectedChanged(bool) override {}

protected:
    virtual std::shared_ptr<CommandSystem::UnitCommand> MakeCommand(int targetID) = 0;
};

/// Select, then tap a point of the enemy board.
class PointTargetUnit : public SelectableUnit {
public:
    SelectTypes SelectType() const override { return SelectTypes::Position; }
    void OnGetSelected(const InputManager::StartTouchData&) override {}
    bool OnAction(ActionResult result) override;
    void OnIsSelectedChanged(bool) override {}

protected:
    virtual std::shared_ptr<CommandSystem::UnitCommand> MakeCommand(SerializeVector2Int location) = 0;
};

// A type whose whole difference is its command: the aim base builds a C from the aim. ShootCommand names it.
template <typename C>
class LineShooter : public LineUnit {
public:
    using ShootCommand = C;
    std::vector<int> LineDegrees() const override { return {0}; }

protected:
    std::shared_ptr<CommandSystem::UnitCommand> MakeCommand(std::vector<int> degrees) override {
        return WithDegree<C>(ID(), degrees);
    }
};
template <typename C>
class MarkerShooter : public MarkerUnit {
public:
    using ShootCommand = C;
    engine::Handle<engine::SpriteRenderer> target; // the marker shown while aiming
    std::vector<int> LineDegrees() const override { return {0}; }
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override {
        MarkerUnit::Load(data, ctx);
        ctx.Ref(data, "target", target);
    }

protected:
    engine::Handle<engine::SpriteRenderer>* Marker(std::size_t i) override { return i == 0 ? &target : nullptr; }
    std::shared_ptr<CommandSystem::UnitCommand> MakeCommand(std::vector<SerializeVector2Int> points) override {
        return WithPosition<C>(ID(), points);
    }
};
template <typename C>
class UnitTargetShooter : public UnitTargetUnit {
public:
    using ShootCommand = C;

protected:
    std::shared_ptr<CommandSystem::UnitCommand> MakeCommand(int targetID) override {
        return WithSelectedUnit<C>(ID(), targetID);
    }
};
template <typename C>
class PointTargetShooter : public PointTargetUnit {
public:
    using ShootCommand = C;

protected:
    std::shared_ptr<CommandSystem::UnitCommand> MakeCommand(SerializeVector2Int location) override {
        return WithLocation<C>(ID(), location);
    }
};

// The ultimate's playback comes from the unit's ultimate component.
#define ZELKORA_UNIT_VISUALS                                                                                           \
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UnitExecuteResult& result) override;                \
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override;

// ---- The types ----

class GunnerUnit
    : public engine::Named<"GunnerUnit",
                           LineShooter<AngleShot<"Visual.GunnerUnit+ShootCommand", &Logic::Shots::Gunner>>> {
public:
    ZELKORA_UNIT_VISUALS
};

class MachineGunnerUnit
    : public engine::Named<
          "MachineGunnerUnit",
          LineShooter<AngleShot<"Visual.MachineGunnerUnit+ShootCommand", &Logic::Shots::MachineGunner>>> {
public:
    ZELKORA_UNIT_VISUALS
};

class TeslaTowerUnit
    : public engine::Named<"TeslaTowerUnit",
                           LineShooter<AngleShot<"Visual.TeslaTowerUnit+ShootCommand", &Logic::Shots::TeslaTower>>> {
public:
    ZELKORA_UNIT_VISUALS
};

class ElectricTowerUnit
    : public engine::Named<
          "ElectricTowerUnit",
          LineShooter<AngleShot<"Visual.ElectricTowerUnit+ShootCommand", &Logic::Shots::ElectricTower>>> {
public:
    /// Its neighbours' extra damage: the icon on their HUD is the whole of it.
    class DamageBuff : public BuffSystem::Buff {
    public:
        bool IsRefreshable() const override { return true; }
        void OnAdd(SceneUnit*, SceneUnit*) override {}
        engine::Task<> OnTurn(Logic::TurnData) override { co_return; }
        void OnRemove(SceneUnit*) override {}
        void OnRefersh() override {}
    };
    std::vector<std::pair<SceneUnit*, std::shared_ptr<DamageBuff>>> buffs;
    /// Mirrors the logic tower's buffs once the match is set up.
    void AddBuffs();
    ZELKORA_UNIT_VISUALS
protected:
    void OnSetup() override;
    engine::Task<> OnDie(Logic::HitResult result) override;
};

class HelicopterUnit : public engine::Named<"HelicopterUnit", DragableUnit> {
public:
    class ShootCommand : public CommandSystem::UnitCommand {
    public:
        explicit ShootCommand(int unitID) : UnitCommand("Visual.HelicopterUnit+ShootCommand", unitID) {}
        std::vector<int> Directions;
        void ViseVersa() override;
        void Write(nlohmann::json& out) const override;
        void Read(const nlohmann::json& in) override;
        CommandSystem::UnitExecuteResult OnExecute(Logic::IMatch& match) override;
        /// More angles than the helicopter has aim lines.
        const char* Implausible(Logic::IMatch& match) const override;
    };
    std::vector<int> LineDegrees() const override { return {10, 0, -10}; }
    void OnAction(std::vector<int> degrees) override;
    ZELKORA_UNIT_VISUALS
};

class MortarUnit
    : public engine::Named<"MortarUnit",
                           MarkerShooter<PositionShot<"Visual.MortarUnit+ShootCommand", &Logic::Shots::Mortar>>> {
public:
    ZELKORA_UNIT_VISUALS
};

class RPGManUnit
    : public engine::Named<"RPGManUnit",
                           MarkerShooter<PositionShot<"Visual.RPGManUnit+ShootCommand", &Logic::Shots::RPGMan>>> {
public:
    ZELKORA_UNIT_VISUALS
};

class TankUnit
    : public engine::Named<"TankUnit",
                           MarkerShooter<PositionShot<"Visual.TankUnit+ShootCommand", &Logic::Shots::Tank>>> {
public:
    ZELKORA_UNIT_VISUALS
};

class OverlordTankUnit : public engine::Named<"OverlordTankUnit", MarkerUnit> {
public:
    class ShootCommand : public CommandSystem::UnitCommand {
    public:
        explicit ShootCommand(int unitID) : UnitCommand("Visual.OverlordTankUnit+ShootCommand", unitID) {}
        std::vector<SerializeVector2Int> Position;
        void ViseVersa() override;
        void Write(nlohmann::json& out) const override;
        void Read(const nlohmann::json& in) override;
        CommandSystem::UnitExecuteResult OnExecute(Logic::IMatch& match) override;
        /// More points than the tank has aim lines.
        const char* Implausible(Logic::IMatch& match) const override;
    };
    std::vector<engine::Handle<engine::SpriteRenderer>> targets; // one marker per line
    std::vector<int> LineDegrees() const override { return {-10, 10}; }
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
    ZELKORA_UNIT_VISUALS
protected:
    engine::Handle<engine::SpriteRenderer>* Marker(std::size_t i) override {
        return i < targets.size() ? &targets[i] : nullptr;
    }
    std::shared_ptr<CommandSystem::UnitCommand> MakeCommand(std::vector<SerializeVector2Int> points) override;
};

class DiverUnit : public engine::Named<"DiverUnit", UnitTargetUnit> {
public:
    class ShootCommand : public TargetCommand {
    public:
        explicit ShootCommand(int unitID) : TargetCommand("Visual.DiverUnit+ShootCommand", unitID, "targetID") {}
        int targetID = 0;
        CommandSystem::UnitExecuteResult OnExecute(Logic::IMatch& match) override;

    protected:
        int& Target() override { return targetID; }
    };
    /// The planted bomb: it sits on a corner of the unit and goes off when the logic's bomb does.
    class DiverBombBuff : public BuffSystem::Buff {
    public:
        explicit DiverBombBuff(const engine::TemplateAsset* bomb);
        int turns = 4; // turn changes left
        int top = 1;   // which corner: 1 up right, -1 down left
        engine::Handle<engine::Object> spawnedObject;
        bool IsRefreshable() const override { return false; }
        void OnAdd(SceneUnit* bufferUnit, SceneUnit* buffedUnit) override;
        engine::Task<> OnTurn(Logic::TurnData turn) override;
        void OnRemove(SceneUnit* remover) override;
        void OnRefersh() override {}

    private:
        const engine::TemplateAsset* bomb;
    };
    ZELKORA_UNIT_VISUALS
protected:
    std::shared_ptr<CommandSystem::UnitCommand> MakeCommand(int targetID) override;
};

class JetUnit
    : public engine::Named<"JetUnit",
                           UnitTargetShooter<SelectedUnitShot<"Visual.JetUnit+ShootCommand", &Logic::Shots::Jet>>> {
public:
    ZELKORA_UNIT_VISUALS
};

class SniperUnit
    : public engine::Named<
          "SniperUnit", UnitTargetShooter<SelectedUnitShot<"Visual.SniperUnit+ShootCommand", &Logic::Shots::Sniper>>> {
public:
    ZELKORA_UNIT_VISUALS
};

class RocketLauncherUnit
    : public engine::Named<
          "RocketLauncherUnit",
          PointTargetShooter<LocationShot<"Visual.RocketLauncherUnit+ShootCommand", &Logic::Shots::RocketLauncher>>> {
public:
    ZELKORA_UNIT_VISUALS
};

class IronDomeUnit
    : public engine::Named<
          "IronDomeUnit",
          PointTargetShooter<LocationShot<"Visual.IronDomeUnit+ShootCommand", &Logic::Shots::IronDome>>> {
public:
    /// The dome's shield over a neighbour: it flashes on every hit the neighbour survives.
    class ShieldBuff : public BuffSystem::Buff {
    public:
        explicit ShieldBuff(const engine::AssetRef& shieldTemplate);
        ~ShieldBuff() override;
        engine::Handle<engine::Object> shield;
        bool IsRefreshable() const override { return true; }
        void OnAdd(SceneUnit* bufferUnit, SceneUnit* buffedUnit) override;
        engine::Task<> OnTurn(Logic::TurnData) override { co_return; }
        void OnRemove(SceneUnit* remover) override;
        void OnRefersh() override {}
        void OnHitVisual(const Logic::HitResult& hit);

    private:
        engine::LifeToken subscription = engine::MakeLifeToken();
    };
    /// On a unit the dome's shots hit, for as many turn changes as the logic's debuff.
    class DamageDebuff : public BuffSystem::Buff {
    public:
        int turn = 0;
        bool IsRefreshable() const override { return true; }
        void OnAdd(SceneUnit*, SceneUnit*) override { Restart(); }
        engine::Task<> OnTurn(Logic::TurnData turn) override;
        void OnRemove(SceneUnit*) override {}
        void OnRefersh() override { Restart(); }

    private:
        void Restart();
    };
    engine::AssetRef shieldObject;
    std::vector<std::pair<SceneUnit*, std::shared_ptr<ShieldBuff>>> buffs;
    void AddBuffs();
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
    ZELKORA_UNIT_VISUALS
protected:
    void OnSetup() override;
    engine::Task<> OnDie(Logic::HitResult result) override;
};

/// Takes no aim and never shoots.
class TrenchUnit : public engine::Named<"TrenchUnit", SceneUnit> {
public:
    ZELKORA_UNIT_VISUALS
protected:
    void OnSelect(const InputManager::StartTouchData&) override {}
    void OnDrag(const InputManager::DragData&) override {}
    void OnDeselect(const InputManager::EndTouchData&) override {}
};

#undef ZELKORA_UNIT_VISUALS

} // namespace Visual
