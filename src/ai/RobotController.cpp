/*
 * Plays the bot's turns. The constructor wraps each deck unit and spell in a model and hands the
 * lists to the state service; from then on each turn change starts a coroutine that waits, asks
 * the service for a model and lets it execute. Because the turn can end during a wait, currentTurn
 * and actedTurn are checked again after each one. The scheduler run and the subscription are both
 * tied to the controller's life token.
 */
#include "ai/RobotController.h"

#include "battle/logic/MatchData.h"
#include "battle/logic/Unit.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/Spell.h"
#include "battle/match/VisualUnit.h"
#include "engine/core/Random.h"

namespace Scripts::AI::Controllers {

using Models::IUnit;

namespace {
// A function-local static is built on first use, so a maker can be registered during static
// initialisation, whatever the order of the source files.
std::map<std::type_index, RobotController::UnitMaker>& UnitMakers() {
    static std::map<std::type_index, RobotController::UnitMaker> makers;
    return makers;
}
std::map<std::type_index, RobotController::SpellMaker>& SpellMakers() {
    static std::map<std::type_index, RobotController::SpellMaker> makers;
    return makers;
}
} // namespace

// Registering the same class again replaces its earlier maker. Models already built are not
// affected.
void RobotController::RegisterUnitModel(std::type_index visualClass, UnitMaker maker) {
    UnitMakers()[visualClass] = std::move(maker);
}

void RobotController::RegisterSpellModel(std::type_index spellClass, SpellMaker maker) {
    SpellMakers()[spellClass] = std::move(maker);
}

RobotController::RobotController(std::vector<Blackboards::Unit> unitBlackboards, Blackboards::Config& config,
                                 Blackboards::Unit blackboardTemplate, GameplaySystem::Data::PlayerData& playerData,
                                 GameplaySystem::Data::PlayerData& botData, bool testMode)
    : _config(&config), _testMode(testMode), blackboards(std::move(unitBlackboards)),
      blackboardTemplate(std::move(blackboardTemplate)) {
    // GamePlayManager::Instance must exist by now; BotHelper::Setup checks it before building a
    // controller.
    GamePlayManager::Instance->TurnManager.OnAfterTurnChanged.Subscribe(life, [this](const Logic::TurnData& data) {
        // The previous turn's run ends here: a turn has one run at most.
        engine::Scheduler::Main().Stop(running);
        // The counter rises before the run starts, so the first turn is 1 and an actedTurn of 0
        // means that no turn has been acted in.
        running = engine::Scheduler::Main().Start(OnTurnChanged(data, ++currentTurn), life);
    });
    const auto addUnits = [&](const GameplaySystem::Data::PlayerData& side, Models::List& out) {
        for (auto* unit : side.Deck()) {
            // this-> matters: the constructor parameter of the same name hides the member and has
            // already been moved from.
            models.push_back(
                MakeUnit(*unit, Blackboards::Choose(blackboards, unit->LogicUnit->UnitName, this->blackboardTemplate)));
            // `models` owns the object and the lists only borrow it. Growth of `models` moves the
            // unique_ptrs, not the objects, so these pointers stay valid.
            out.push_back(models.back().get());
        }
    };
    const auto addSpells = [&](const GameplaySystem::Data::PlayerData& side, Models::List& out) {
        for (const auto& [index, button] : side.Spells()) {
            // A slot without a button or a spell is skipped and gets no model.
            SpellSystem::Spell* spell = button ? button->GetSpell() : nullptr;
            if (!spell) continue;
            models.push_back(
                MakeSpell(*spell, Blackboards::Choose(blackboards, spell->SpellName, this->blackboardTemplate)));
            out.push_back(models.back().get());
        }
    };
    addUnits(playerData, playerUnits);
    addSpells(playerData, playerSpells);
    addUnits(botData, botUnits);
    addSpells(botData, botSpells);
    // Built last, because it needs the four lists filled.
    _stateService =
        std::make_unique<Services::StateService>(playerUnits, botUnits, playerSpells, botSpells, playerData, botData);
}

RobotController::~RobotController() { Dispose(); }

// The lookup uses the exact runtime class, so a class derived from a registered one does not
// inherit its model. A unit without a scene half gets the base model too.
std::unique_ptr<IUnit> RobotController::MakeUnit(GameplaySystem::Data::UniversalUnitData& universalUnitData,
                                                 Blackboards::Unit blackboard) const {
    if (universalUnitData.VisualUnit) {
        const auto found = UnitMakers().find(std::type_index(typeid(*universalUnitData.VisualUnit)));
        if (found != UnitMakers().end()) return found->second(universalUnitData, std::move(blackboard));
    }
    return std::make_unique<Models::Unit>(universalUnitData, std::move(blackboard));
}

std::unique_ptr<IUnit> RobotController::MakeSpell(SpellSystem::Spell& spell, Blackboards::Unit blackboard) const {
    const auto found = SpellMakers().find(std::type_index(typeid(spell)));
    if (found != SpellMakers().end()) return found->second(spell, std::move(blackboard));
    return std::make_unique<Models::Spell>(spell, std::move(blackboard));
}

// `turn` is the number the run was started with. A run of turn 3 that wakes when currentTurn is 4
// fails here, as does a second action in turn 3 once actedTurn is 3.
bool RobotController::StillOn(std::uint64_t turn, ::Team team) const {
    const auto* match = GamePlayManager::Instance;
    return !disposed && match && turn == currentTurn && actedTurn != turn && match->IsPlaying() &&
           match->TurnManager.CurrentTeam == team && !match->TurnManager.IsChanging();
}

void RobotController::Act(IUnit* chosen, std::uint64_t turn, ::Team team) {
    // Checked again because the search is awaited: by now the turn may be over or the chosen unit
    // dead.
    if (!chosen || chosen->GetIsDead() || !StillOn(turn, team)) return;
    // Marked before Execute, so anything the command sets off already finds the turn used.
    actedTurn = turn;
    chosen->Execute(_config->BotLevel);
}

// `data` is taken by value so that the coroutine frame holds its own copy; a reference could
// dangle once the run is suspended.
engine::Task<> RobotController::OnTurnChanged(Logic::TurnData data, std::uint64_t turn) {
    co_await engine::WaitForSeconds(engine::Random::Range(1.0f, 3.0f));
    if (!StillOn(turn, data.Team)) co_return;
    // Any team but Player is played by the bot. The human side moves only in test mode.
    if (data.Team != ::Team::Player) {
        IUnit* chosen = co_await _stateService->Simulate();
        Act(chosen, turn, data.Team);
    } else if (_testMode) {
        co_await SimulatePlayer(turn);
    }
}

engine::Task<> RobotController::SimulatePlayer(std::uint64_t turn) {
    IUnit* chosen = co_await _stateService->SimulatePlayer();
    Act(chosen, turn, ::Team::Player);
}

// May be called more than once, as the destructor calls it too. The flag also makes StillOn refuse
// any later action.
void RobotController::Dispose() {
    if (disposed) return;
    disposed = true;
    engine::Scheduler::Main().Stop(running);
}

} // namespace Scripts::AI::Controllers
