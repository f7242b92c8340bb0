#pragma once
// The computer opponent of one match. Built once at set-up from both sides' decks and spells, it plays
// the opponent's turns (and, in test mode, the human's too): at each turn change it waits one to three
// seconds of game time, lets the state service choose a model and has it send its action through the
// match's SendCommand, like a touch would.
//
// It acts at most once in a turn and only while that turn lasts: a run that wakes after its turn has
// passed, or after the side has already acted, sends nothing, and a new turn stops the run before it.
//
// Models are chosen by the class of a unit's scene half and of a spell, from what the unit and spell
// layers register; any other class gets the base model, which scores 0 and never acts.
#include "ai/Blackboards.h"
#include "ai/Models.h"
#include "ai/StateService.h"
#include "engine/scene/Handle.h"
#include "engine/tasks/Scheduler.h"
#include "engine/tasks/Task.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

namespace GameplaySystem::Data {
class PlayerData;
class UniversalUnitData;
} // namespace GameplaySystem::Data
namespace Logic {
struct TurnData;
}

namespace Scripts::AI::Controllers {

class RobotController {
public:
    using UnitMaker =
        std::function<std::unique_ptr<Models::IUnit>(GameplaySystem::Data::UniversalUnitData&, Blackboards::Unit)>;
    using SpellMaker = std::function<std::unique_ptr<Models::IUnit>(SpellSystem::Spell&, Blackboards::Unit)>;

    /// The model of units whose scene half is exactly of this class.
    static void RegisterUnitModel(std::type_index visualClass, UnitMaker maker);
    /// The model of spells of exactly this class.
    static void RegisterSpellModel(std::type_index spellClass, SpellMaker maker);

    /// Subscribes to the match's turn changes and builds the models of both sides, in deck order.
    RobotController(std::vector<Blackboards::Unit> unitBlackboards, Blackboards::Config& config,
                    Blackboards::Unit blackboardTemplate, GameplaySystem::Data::PlayerData& playerData,
                    GameplaySystem::Data::PlayerData& botData, bool testMode);
    ~RobotController();
    RobotController(const RobotController&) = delete;
    RobotController& operator=(const RobotController&) = delete;

    std::unique_ptr<Models::IUnit> MakeUnit(GameplaySystem::Data::UniversalUnitData& universalUnitData,
                                            Blackboards::Unit blackboard) const;
    std::unique_ptr<Models::IUnit> MakeSpell(SpellSystem::Spell& spell, Blackboards::Unit blackboard) const;

    /// One turn: wait, choose, send.
    engine::Task<> OnTurnChanged(Logic::TurnData data, std::uint64_t turn);
    /// One test-mode move of the human side.
    engine::Task<> SimulatePlayer(std::uint64_t turn);
    /// Stops playing; the subscription also ends with the controller.
    void Dispose();

    Services::StateService& StateService() { return *_stateService; }
    const Models::List& PlayerUnits() const { return playerUnits; }
    const Models::List& BotUnits() const { return botUnits; }
    const Models::List& PlayerSpells() const { return playerSpells; }
    const Models::List& BotSpells() const { return botSpells; }

private:
    /// Whether the turn `turn` is still on, with `team` to move, and this side has not acted in it.
    bool StillOn(std::uint64_t turn, ::Team team) const;
    /// Sends the chosen model's action once in the turn.
    void Act(Models::IUnit* chosen, std::uint64_t turn, ::Team team);

    Blackboards::Config* _config;
    bool _testMode;
    std::vector<Blackboards::Unit> blackboards;
    Blackboards::Unit blackboardTemplate;
    std::vector<std::unique_ptr<Models::IUnit>> models;
    Models::List playerUnits, botUnits, playerSpells, botSpells;
    std::unique_ptr<Services::StateService> _stateService;
    std::uint64_t currentTurn = 0; // counts the match's turn changes
    std::uint64_t actedTurn = 0;   // the turn this side last acted in
    engine::TaskId running = 0;
    bool disposed = false;
    engine::LifeToken life = engine::MakeLifeToken();
};

} // namespace Scripts::AI::Controllers
