/*
 * Runs one AI turn as coroutines: the opposing units are scored first, then the acting side's
 * spells, and its units only when no castable spell came out. The scores live in the models, so
 * sorting and picking see whatever the last scoring pass left there. Both sides share the same
 * helpers with the lists swapped. The service must outlive a running turn, since its members are
 * read between waits.
 */
#include "ai/StateService.h"

#include "battle/logic/MatchData.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <algorithm>

namespace Scripts::AI::Services {

using Models::IUnit;
using Models::List;

namespace {
/// A spell the AI may cast now.
bool Castable(const IUnit* spell) { return spell->IsAvailable() && spell->CanAct(); }
} // namespace

// The two data objects are kept by address and must outlive the service. In the initialisers the
// names mean the parameters, not the members they fill.
StateService::StateService(List playerUnits, List botUnits, List playerSpells, List botSpells,
                           GameplaySystem::Data::PlayerData& player, GameplaySystem::Data::PlayerData& bot)
    : _playerUnits(std::move(playerUnits)), _botUnits(std::move(botUnits)), _playerSpells(std::move(playerSpells)),
      _botSpells(std::move(botSpells)), player(&player), bot(&bot) {
    engine::log::Info("({0} | {1}) ({2} | {3})", _playerUnits.size(), _playerSpells.size(), _botUnits.size(),
                      _botSpells.size());
}

// The lists are taken by value, so the coroutine keeps its own copies across the pauses; the
// models they point to are not owned and must stay alive.
engine::Task<> StateService::ScoreAll(List side, List targets) {
    for (IUnit* model : side) {
        Models::Score(*model, targets, side);
        co_await engine::WaitForSecondsRealtime(Pause);
    }
}

List StateService::Ordered(List units) {
    // Ties broken by place, which keeps equal scores in list order whatever the sort does.
    std::vector<std::size_t> place(units.size());
    for (std::size_t i = 0; i < place.size(); ++i)
        place[i] = i;
    // Places are sorted rather than models: scores 5, 9, 9 give the places 1, 2, 0.
    std::sort(place.begin(), place.end(), [&](std::size_t a, std::size_t b) {
        const int sa = units[a]->GetScore(), sb = units[b]->GetScore();
        return sa != sb ? sa > sb : a < b;
    });
    List out;
    out.reserve(units.size());
    for (std::size_t i : place)
        out.push_back(units[i]);
    return out;
}

engine::Task<IUnit*> StateService::SpellTurn(List spells, List targets, List own, bool furyFull) {
    // A spell the AI has no model for would be chosen and send nothing, turn after turn: it is passed
    // over like a used one.
    if (spells.empty() || !furyFull || std::none_of(spells.begin(), spells.end(), Castable)) co_return nullptr;
    for (IUnit* spell : spells) {
        if (!Castable(spell)) {
            // Overwrites the score of an earlier turn, which could otherwise put a used spell
            // first again. It lies below 0, the score a spell search keeps when it finds no hit.
            spell->SetScore(-1);
            continue;
        }
        Models::Score(*spell, targets, own);
        co_await engine::WaitForSecondsRealtime(Pause);
    }
    const List ordered = Ordered(spells);
    co_await engine::WaitForSecondsRealtime(Pause);
    // There is a front, as an empty list has already returned null.
    co_return ordered.front();
}

engine::Task<> StateService::SetPlayersScore() { co_await ScoreAll(_playerUnits, _botUnits); }
engine::Task<> StateService::SetBotsScore() { co_await ScoreAll(_botUnits, _playerUnits); }

engine::Task<IUnit*> StateService::SimulateSpells() {
    // Fury is read once, before the first pause of the spell turn.
    co_return co_await SpellTurn(_botSpells, _playerUnits, _botUnits, bot->IsFuryFull());
}

engine::Task<IUnit*> StateService::SimulatePlayerSpells() {
    co_return co_await SpellTurn(_playerSpells, _botUnits, _playerUnits, player->IsFuryFull());
}

engine::Task<IUnit*> StateService::UnitTurn(IUnit* spell, List side, List targets) {
    // Asked anew because the spell turn was suspended after its own test. Returning here leaves
    // the side's units unscored.
    if (spell && Castable(spell)) co_return spell;
    co_await ScoreAll(side, targets);
    const List ordered = Ordered(side);
    co_await engine::WaitForSecondsRealtime(Pause);
    // Needs the sorted list, because the pick takes the front entry's score as the best.
    co_return SelectRandom(ordered);
}

engine::Task<IUnit*> StateService::Simulate() {
    co_await SetPlayersScore();
    IUnit* spell = co_await SimulateSpells();
    co_return co_await UnitTurn(spell, _botUnits, _playerUnits);
}

engine::Task<IUnit*> StateService::SimulatePlayer() {
    co_await SetBotsScore();
    IUnit* spell = co_await SimulatePlayerSpells();
    co_return co_await UnitTurn(spell, _playerUnits, _botUnits);
}

bool StateService::CanUseSpell(const List& spells) {
    return std::any_of(spells.begin(), spells.end(), [](const IUnit* s) { return s->IsAvailable(); });
}

IUnit* StateService::SelectRandom(const List& units) {
    if (units.empty()) return nullptr;
    const int best = units.front()->GetScore();
    List tied;
    for (IUnit* u : units)
        if (u->GetScore() == best) tied.push_back(u);
    // The front entry ties with itself, so the list is never empty here. Scores 7, 7, 3 leave two
    // entries to draw from.
    return tied[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(tied.size())))];
}

void StateService::PrintScores(const List& units) {
    for (const IUnit* u : units)
        engine::log::Info("{0}: {1}", u->GetBlackboard().Name, u->GetScore());
}

} // namespace Scripts::AI::Services
