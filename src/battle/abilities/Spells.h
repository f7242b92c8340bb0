#pragma once
// The seven spells. A spell is cast from its button in one of two ways: on the release of the button
// (ClickableSpell: Bomber, Engineer, Nurse), or armed by the release and then aimed with a tap on the
// battlefield (SelectableSpell: AtomicBomb, FireCracker, Grenade on a point of the enemy board, Shield on
// an own unit). Random picks (the Bomber's cells, the heal targets) are drawn on the casting device and
// travel in the command; every device then resolves the cast from the command alone, in OnExecute.
//
// A spell hit has no shooter: damager id = the spell's deck index, type Spell, Body, Ground. Points on
// the wire are logic units; results give world units where playback needs them.
#include "battle/logic/Records.h"
#include "battle/match/Commands.h"
#include "battle/match/InputManager.h"
#include "battle/match/Spell.h"
#include "battle/units/VisualBuffs.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "foundation/ValueTypes.h"
#include "server/BalanceEntry.h"

#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

namespace GameplaySystem::Data {
class UniversalUnitData;
}
namespace Logic {
class IMatch;
}

namespace SpellSystem {

/// The part of a spell's balance entry that its own kind reads; the level's Damage comes from the server.
class SpellKindBalance : public ::Balance::KindPart {
public:
    explicit SpellKindBalance(std::string key) : key(std::move(key)) {}
    const std::string& Key() const override { return key; }
    std::uint32_t ID() const override { return id; }
    void SetID(std::uint32_t value) override { id = value; }
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
    /// Refuses values that would make a cast endless or its playback empty.
    virtual void Check(engine::LoadContext& ctx) const { (void)ctx; }

private:
    std::string key;
    std::uint32_t id = 0;
};

/// A spell of a match that knows its kind's record.
class SpellBase : public Spell, public InputSystem::ITouchable {
public:
    const SpellKindBalance* kind = nullptr;

    /// Binds the spell to its kind and its owner's copy; Damage is the level's amount.
    void Setup(const SpellKindBalance& balance, int id, Logic::Uuid uuid, int index, ::Team team, int level,
               int damage);
    bool CanSelect() const override { return canSelect; }
    glm::vec2 Position() const override { return {0, 0}; }
    void Drag(const InputManager::DragData&) override {}
    /// The button's per-frame hook.
    virtual void Update() {}

protected:
    /// Every turn change of the match, from Setup on.
    virtual void OnTurnChanged() {}
    bool canSelect = false;
    engine::LifeToken life = engine::MakeLifeToken();
};

class ClickableSpell : public SpellBase {
public:
    struct ActionResult {
        glm::vec2 Position{0, 0};
        float Distance = 0;
    };
    void Select(const InputManager::StartTouchData&) override {}
    /// Casts at once, wherever the finger was lifted.
    void Deselect(const InputManager::EndTouchData& end) override;

protected:
    virtual void OnAction(const ActionResult& result) = 0;
};

class SelectableSpell : public SpellBase {
public:
    enum class SelectTypes : int { Position = 0, Unit = 1 };
    struct ActionResult {
        glm::vec2 Position{0, 0};
        GameplaySystem::Data::UniversalUnitData* Unit = nullptr;
    };

    bool IsSelected() const { return _isSelected; }
    /// Armed: the input manager's touches are closed while it is.
    void IsSelected(bool value);
    void Select(const InputManager::StartTouchData&) override {}
    /// Arms the spell.
    void Deselect(const InputManager::EndTouchData& end) override;
    /// A tap while armed: on its own button it disarms, else it aims there.
    void OnTap(glm::vec2 worldPoint, bool onOwnButton);
    /// Closes an armed spell without a cast and without touching the input: the turn change that calls it
    /// sets the input for the new turn.
    void Disarm();

    virtual bool CanSelectDead() const { return false; }
    virtual SelectTypes SelectType() const = 0;

protected:
    void OnTurnChanged() override;
    virtual void OnGetSelected(const InputManager::StartTouchData&) {}
    /// True keeps the spell armed.
    virtual bool OnAction(const ActionResult& result) = 0;
    virtual void OnIsSelectedChanged(bool) {}

private:
    bool _isSelected = false;
};

/// A command of a spell; the casting spell is the button under Index of its team.
template <typename S>
S* CastingSpell(Logic::IMatch& match, ::Team team, int index);

/// A spell's own command: its class name on the wire, over the base that carries its fields.
template <engine::FixedName Wire, typename Base = CommandSystem::SpellCommand>
class Action : public Base {
public:
    static constexpr const char* Name = Wire.value;
    Action(::Team team = ::Team::Player, int id = 0, int index = 0) : Base(Name, team, id, index) {}
};

// ---- attack spells ----

/// The command of a spell aimed at a point of the enemy board, in logic units.
class PointSpellCommand : public CommandSystem::SpellCommand {
public:
    using SpellCommand::SpellCommand;
    SerializeVector2Int Position;
    void ViseVersa() override;
    void Write(nlohmann::json& out) const override;
    void Read(const nlohmann::json& in) override;
};

/// AtomicBomb, Grenade and FireCracker: armed, then aimed with a tap on the enemy board. `Snap` puts the
/// point on the half-cell lattice; without it the exact point is kept.
template <typename Self, bool Snap>
class PointSpell : public SelectableSpell {
public:
    SelectTypes SelectType() const override { return SelectTypes::Position; }

protected:
    bool OnAction(const ActionResult& result) override {
        return CastAt(result.Position, Snap,
                      [this] { return std::make_shared<typename Self::ActionCommand>(Team, ID, Index); });
    }
    /// Sends the command at the tapped point, or keeps the spell armed when the point is off the enemy board.
    bool CastAt(glm::vec2 world, bool snap, const std::function<std::shared_ptr<PointSpellCommand>()>& make);
};

/// Area damage around a point, every live enemy in range taking the full amount.
struct AreaExecuteResult : SpellExecuteResult {
    using SpellExecuteResult::SpellExecuteResult;
    glm::vec2 Position{0, 0}; // world units
    std::vector<Logic::HitResult> HitResults;
};

class AtomicBomb : public PointSpell<AtomicBomb, false> {
public:
    struct Balance : SpellKindBalance {
        Balance() : SpellKindBalance("AtomicBomb") {}
        std::string bomb = "templates/spells/atomic-bomb.json";
        float ExplosionRadiusMult = 2.5f;
        void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
    };
    class ActionCommand : public Action<"SpellSystem.AtomicBomb+ActionCommand", PointSpellCommand> {
    public:
        using Action::Action;
        std::shared_ptr<SpellExecuteResult> OnExecute(Logic::IMatch& match) override;
    };
    std::shared_ptr<IVisualCommand> GetVisual(const SpellExecuteResult& result) override;
};

class Grenade : public PointSpell<Grenade, true> {
public:
    struct Balance : SpellKindBalance {
        Balance() : SpellKindBalance("Grenade") {}
        std::string grenade = "templates/spells/grenade.json";
        float ExplosionRadiusMult = 1.5f;
        void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
    };
    class ActionCommand : public Action<"SpellSystem.Grenade+ActionCommand", PointSpellCommand> {
    public:
        using Action::Action;
        void ViseVersa() override;
        std::shared_ptr<SpellExecuteResult> OnExecute(Logic::IMatch& match) override;
    };
    std::shared_ptr<IVisualCommand> GetVisual(const SpellExecuteResult& result) override;
};

/// One record per ray, or per bombed cell: where it lands and its one hit or miss.
struct LandingHit {
    glm::vec2 Position{0, 0}; // world units
    std::vector<Logic::HitResult> HitResults;
};
struct LandingExecuteResult : SpellExecuteResult {
    using SpellExecuteResult::SpellExecuteResult;
    std::vector<LandingHit> HitResults;
};

class FireCracker : public PointSpell<FireCracker, true> {
public:
    struct Balance : SpellKindBalance {
        Balance() : SpellKindBalance("FireCracker") {}
        int Count = 5; // rays, evenly spread
        float speed = 12;
        std::string cracker = "templates/spells/firecracker.json"; // the cracker, then one spark per ray
        void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
        void Check(engine::LoadContext& ctx) const override;
    };
    class ActionCommand : public Action<"SpellSystem.FireCracker+ActionCommand", PointSpellCommand> {
    public:
        using Action::Action;
        /// Set when the command came from the other half of the board: ray k then flies along
        /// 180 - k step, the mirror of the sender's ray k. Not on the wire.
        bool mirrored = false;
        void ViseVersa() override;
        std::shared_ptr<SpellExecuteResult> OnExecute(Logic::IMatch& match) override;
    };
    std::shared_ptr<IVisualCommand> GetVisual(const SpellExecuteResult& result) override;
};

class Bomber : public ClickableSpell {
public:
    struct Balance : SpellKindBalance {
        Balance() : SpellKindBalance("Bomber") {}
        std::string bomb = "templates/spells/bomb.json", aircraft = "templates/spells/bomber.json";
        float ExplosionRadiusMult = 1;
        int Count = 25; // distinct cells of the enemy board
        void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
        void Check(engine::LoadContext& ctx) const override;
    };
    class ActionCommand : public Action<"SpellSystem.Bomber+ActionCommand"> {
    public:
        using Action::Action;
        std::vector<GridCoordination> datas; // in draw order
        std::shared_ptr<SpellExecuteResult> OnExecute(Logic::IMatch& match) override;
        void Write(nlohmann::json& out) const override;
        void Read(const nlohmann::json& in) override;
        /// More cells than the bomber draws.
        const char* Implausible(Logic::IMatch& match) const override;
    };
    /// Count distinct cells of a board of that size, drawn x then y.
    static std::vector<GridCoordination> DrawCells(int count, glm::ivec2 gridSize);
    std::shared_ptr<IVisualCommand> GetVisual(const SpellExecuteResult& result) override;

protected:
    void OnAction(const ActionResult& result) override;
};

// ---- support spells ----

struct HealExecuteResult : SpellExecuteResult {
    using SpellExecuteResult::SpellExecuteResult;
    std::vector<Logic::HealResult> HealResults; // in heal order
};

/// Engineer and Nurse: heal (and revive) up to HealCount own units of one type, damaged ones first.
class HealSpell : public ClickableSpell {
public:
    struct Balance : SpellKindBalance {
        using SpellKindBalance::SpellKindBalance;
        std::string healer; // the template that flies to each healed unit
        int HealCount = 2;
        void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
    };
    class HealCommand : public CommandSystem::SpellCommand {
    public:
        using SpellCommand::SpellCommand;
        std::vector<int> datas; // entity ids, picked by the caster
        std::shared_ptr<SpellExecuteResult> OnExecute(Logic::IMatch& match) override;
        void Write(nlohmann::json& out) const override;
        void Read(const nlohmann::json& in) override;
        /// More units than the spell heals.
        const char* Implausible(Logic::IMatch& match) const override;
    };
    /// The units to heal, picked from the caster's shuffled deck.
    std::vector<int> PickTargets(Logic::IMatch& match) const;
    virtual Logic::UnitType HealedType() const = 0;
};

class Engineer : public HealSpell {
public:
    struct Balance : HealSpell::Balance {
        Balance() : HealSpell::Balance("Engineer") { healer = "templates/spells/engineer.json"; }
    };
    using ActionCommand = Action<"SpellSystem.Engineer+ActionCommand", HealCommand>;
    Logic::UnitType HealedType() const override { return Logic::UnitType::Equipment; }
    std::shared_ptr<IVisualCommand> GetVisual(const SpellExecuteResult& result) override;

protected:
    void OnAction(const ActionResult& result) override;
};

class Nurse : public HealSpell {
public:
    struct Balance : HealSpell::Balance {
        Balance() : HealSpell::Balance("Nurse") { healer = "templates/spells/nurse.json"; }
    };
    using ActionCommand = Action<"SpellSystem.Nurse+ActionCommand", HealCommand>;
    Logic::UnitType HealedType() const override { return Logic::UnitType::Human; }
    std::shared_ptr<IVisualCommand> GetVisual(const SpellExecuteResult& result) override;

protected:
    void OnAction(const ActionResult& result) override;
};

struct ShieldExecuteResult : SpellExecuteResult {
    using SpellExecuteResult::SpellExecuteResult;
    std::vector<Logic::ShieldResult> ShieldResults; // one
};

class Shield : public SelectableSpell {
public:
    struct Balance : SpellKindBalance {
        Balance() : SpellKindBalance("Shield") {}
        std::string shield = "templates/spells/shield.json", ShieldParticle = "templates/spells/shield-burst.json";
        int BuffTurns = 3;
        int ShieldBuffNumber = 0;
        void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
    };
    class ActionCommand : public Action<"SpellSystem.Shield+ActionCommand"> {
    public:
        using Action::Action;
        int targetID = 0;
        std::shared_ptr<SpellExecuteResult> OnExecute(Logic::IMatch& match) override;
        void Write(nlohmann::json& out) const override;
        void Read(const nlohmann::json& in) override;
    };
    /// The shield on the shown unit: a bubble around it for as many turn changes as the logic's shield
    /// lasts; when it runs out the shown shield is gone.
    class ShieldVisualBuff : public Visual::BuffSystem::Buff {
    public:
        explicit ShieldVisualBuff(int turns) : buffTurns(turns) {}
        int turn = 0; // turn changes left
        engine::Handle<engine::Object> bubble;
        bool IsRefreshable() const override { return true; }
        void OnAdd(Visual::SceneUnit* bufferUnit, Visual::SceneUnit* buffedUnit) override;
        engine::Task<> OnTurn(Logic::TurnData turnData) override;
        void OnRemove(Visual::SceneUnit* remover) override;
        void OnRefersh() override { turn = buffTurns; }

    private:
        int buffTurns;
        engine::LifeToken watch = engine::MakeLifeToken();
    };
    SelectTypes SelectType() const override { return SelectTypes::Unit; }
    std::shared_ptr<IVisualCommand> GetVisual(const SpellExecuteResult& result) override;

protected:
    bool OnAction(const ActionResult& result) override;
};

/// A fresh balance record of a spell kind by its class name, or null.
std::unique_ptr<SpellKindBalance> MakeSpellBalance(std::string_view className);
/// A spell of a kind by its class name, or null.
std::unique_ptr<SpellBase> MakeSpell(std::string_view className);
/// Registers every spell's command with the command reader by its ClassType.
void RegisterSpellCommands();

} // namespace SpellSystem
