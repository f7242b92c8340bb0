#pragma once
// Chooses the AI's action for one turn. It scores the human's units as threats, then either the bot's
// spells (full fury and a spell it can cast) or every bot unit, each model's search under the dry-run
// switch, and returns the model whose stored action is to be sent. A pause of 200 ms of real time after
// each scored model spreads a turn over many frames; a model's search itself runs inside one frame.
// The mirror (SimulatePlayer) chooses for the human side when the AI plays both.
#include "ai/Models.h"
#include "engine/tasks/Task.h"

namespace GameplaySystem::Data {
class PlayerData;
}

namespace Scripts::AI::Services {

class StateService {
public:
    /// Seconds of real time after each scored model.
    static constexpr float Pause = 0.2f;

    /// Lists in deck order; they never change. `player` is the human side, `bot` the AI's.
    StateService(Models::List playerUnits, Models::List botUnits, Models::List playerSpells, Models::List botSpells,
                 GameplaySystem::Data::PlayerData& player, GameplaySystem::Data::PlayerData& bot);

    /// The bot's choice; null only for an empty deck.
    engine::Task<Models::IUnit*> Simulate();
    /// The bot's best spell when a spell turn is possible, else null.
    engine::Task<Models::IUnit*> SimulateSpells();
    engine::Task<> SetPlayersScore();
    engine::Task<> SetBotsScore();
    engine::Task<Models::IUnit*> SimulatePlayer();
    engine::Task<Models::IUnit*> SimulatePlayerSpells();

    /// Some spell of the list is not used yet.
    static bool CanUseSpell(const Models::List& spells);
    /// A uniform pick among the entries that share the first entry's score; null for an empty list.
    static Models::IUnit* SelectRandom(const Models::List& units);
    /// One engine log line per model: "name: score".
    static void PrintScores(const Models::List& units);

private:
    /// Every unit of `side` scored against `targets`, with a pause after each.
    static engine::Task<> ScoreAll(Models::List side, Models::List targets);
    /// A spell turn of one side: its spells scored (used ones, and ones the AI cannot cast, at -1), the
    /// best first. Null unless the side's fury is full and it holds a spell it can cast.
    static engine::Task<Models::IUnit*> SpellTurn(Models::List spells, Models::List targets, Models::List own,
                                                  bool furyFull);
    /// The spell when one was chosen that can be cast, else the best of `side`'s units against
    /// `targets`, a random one of equals.
    static engine::Task<Models::IUnit*> UnitTurn(Models::IUnit* spell, Models::List side, Models::List targets);
    /// `units` ordered by score, highest first; equal scores keep their order.
    static Models::List Ordered(Models::List units);

    Models::List _playerUnits;
    Models::List _botUnits;
    Models::List _playerSpells;
    Models::List _botSpells;
    GameplaySystem::Data::PlayerData* player;
    GameplaySystem::Data::PlayerData* bot;
};

} // namespace Scripts::AI::Services
