// The aim every model chooses on a few seeded full boards of the game's content, pinned: a change that
// makes the searches cheaper must leave every score and every sent command as it was.
#include "AiFixture.h"
#include "Content.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/LocalModes.h"
#include "engine/core/Random.h"

#include <nlohmann/json.hpp>
#include <numeric>

using namespace aitest;
namespace Models = Scripts::AI::Models;
using GameplaySystem::Modes::TestMatchMode;

namespace {

/// Seven different kinds on seven different cells: the first seven of `ids` after a shuffle, or of them all.
TestMatchMode::SpawnData SeededDeck(const Content& content, std::vector<std::uint32_t> ids = {}) {
    // The map iterates in ascending id order, so the shuffle starts from the same list on each run
    // and a seed gives the same deck.
    if (ids.empty())
        for (const auto& [id, kind] : content.kinds)
            ids.push_back(id);
    // One number stands for each cell of the 7 by 7 board: the remainder by 7 is the first
    // coordinate and the quotient the second, so 23 becomes (2, 3).
    std::vector<int> cells(49);
    std::iota(cells.begin(), cells.end(), 0);
    TestMatchMode::SpawnData deck;
    // A partial shuffle: step i swaps in an entry from position i or later, so nothing already
    // picked can come back. With exactly seven ids the last step draws from Range(6, 7), which can
    // only be 6, and the deck is those seven in a new order. A list shorter than seven would be
    // read past its end.
    for (std::size_t i = 0; i < 7; ++i) {
        std::swap(
            ids[i],
            ids[static_cast<std::size_t>(engine::Random::Range(static_cast<int>(i), static_cast<int>(ids.size())))]);
        // The id is drawn before the cell in each step. Swapping the two draws, or adding another,
        // shifts the rest of the random sequence and changes the pinned boards.
        std::swap(cells[i], cells[static_cast<std::size_t>(engine::Random::Range(static_cast<int>(i), 49))]);
        deck.unitData.push_back({cells[i] % 7, cells[i] / 7, ids[i], 1});
    }
    return deck;
}

/// The aim members of a sent command, without its names and ids; a carpet's cells are drawn, not searched.
std::string Aim(const CommandSystem::Command& command) {
    nlohmann::json all = CommandSystem::CommandConverter::Write(command);
    nlohmann::json aim = nlohmann::json::object();
    // An array whose first element is an object is left out. Arrays of numbers and single points
    // stay, and so does an empty array, which is why a heal without a patient still prints
    // "datas":[].
    for (const char* key : {"Degree", "Directions", "Position", "SelectedUnitID", "Location", "targetID", "datas"})
        if (all.contains(key) && !(all[key].is_array() && !all[key].empty() && all[key][0].is_object()))
            aim[key] = all[key];
    // The json object keeps its keys sorted and dump() adds no spaces, so equal aims give equal
    // strings.
    return aim.dump();
}

/// Each bot model's name, score and the aim it sends at level 5, after the player's threats are scored, on a
/// board where two bot units are hurt (for the heals) and one player unit has fallen.
std::vector<std::string> Choices(std::uint64_t seed, std::vector<std::uint32_t> bots) {
    // Seeding comes before anything is drawn; the player's deck is then drawn first and the bot's
    // second, from the same sequence.
    engine::Random::Seed(seed);
    Content content;
    TestMatchMode mode;
    mode.playerData = SeededDeck(content);
    mode.opponentData = SeededDeck(content, std::move(bots));
    for (const auto& [id, spell] : content.spells)
        mode.opponentData.spellData.push_back({0, static_cast<int>(id), 1});
    // The pointer refers to a local, so it is cleared before the return, but only after the inner
    // block has disposed of and destroyed the match.
    GameplaySystem::Modes::MatchMode::CurrentGameMode = &mode;
    std::vector<std::string> out;
    {
        GamePlayManager match(content);
        EXPECT_TRUE(match.Setup());
        // These two units are the patients in the pinned Engineer rows: the player's seven units
        // come first in the numbering, so the bot's deck places 0 and 2 show up as ids 7 and 9.
        for (std::size_t i : {0u, 2u}) {
            auto& unit = *match.OpponentData->Deck()[i]->LogicUnit;
            unit.Health(unit.MaxHealth() / 2);
        }
        match.PlayerData->Deck()[1]->LogicUnit->Health(0);
        Scripts::AI::Blackboards::Config config;
        Scripts::AI::Controllers::RobotController bot({}, config, {}, *match.PlayerData, *match.OpponentData, false);
        // Threats go first because the value of a hit includes the target's own score; scoring the
        // bot's models before this would change their choices. The lists are swapped, since for a
        // player unit the bot's units are the enemies.
        for (auto* threat : bot.PlayerUnits())
            Models::Score(*threat, bot.BotUnits(), bot.PlayerUnits());
        // The list is a copy, so appending the spells leaves the controller's own list of units
        // alone. Its order, units and then spells, is the order of the pinned rows.
        Models::List models = bot.BotUnits();
        models.insert(models.end(), bot.BotSpells().begin(), bot.BotSpells().end());
        // The sink has to be in place before the first Execute. Commands are only stored, so one
        // model's shot does not change the board for the next.
        Sent sent;
        for (auto* model : models) {
            Models::Score(*model, bot.PlayerUnits(), bot.BotUnits());
            // Comparing the count before and after tells a model that sent nothing, printed as
            // "-", from one that did; without it a Trench would show the command of the model
            // before it.
            const std::size_t before = sent.commands.size();
            // Level 5 has no aim error, so the command carries the aim exactly as the search found
            // it.
            model->Execute(5);
            const auto* unit = dynamic_cast<Models::Unit*>(model);
            const auto* spell = dynamic_cast<Models::Spell*>(model);
            const std::string name = unit ? unit->Data().LogicUnit->UnitName : spell->SpellData().SpellName;
            out.push_back(name + " " + std::to_string(model->GetScore()) + " " +
                          (sent.commands.size() > before ? Aim(*sent.commands.back()) : "-"));
        }
        match.Dispose();
    }
    GameplaySystem::Modes::MatchMode::CurrentGameMode = nullptr;
    return out;
}

using ChosenAim = BattleTest;

} // namespace

TEST_F(ChosenAim, EveryModelsChoiceOnSeededBoardsStaysAsPinned) {
    // The registration must come before Choices builds a controller, which finds its models
    // through it.
    Content::RegisterModels();
    // The three bot decks hold all fifteen kinds.
    const std::vector<std::uint32_t> bots[] = {
        {1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}, {15, 1, 2, 3, 4, 5, 6}};
    // Each row is the model's name, its score and its aim, and the outer index matches that of
    // bots. The comparison is on whole strings in order, so a changed score, aim or model order
    // fails the board.
    const std::vector<std::string> pinned[] = {
        {
            "Tank 14610 {\"Position\":[45000,62500]}",
            "Sniper 6400 {\"SelectedUnitID\":3}",
            "Mortar 14500 {\"Position\":[45000,62500]}",
            "Gunner 8100 {\"Degree\":150}",
            "Helicopter 8150 {\"Directions\":[145,155,165]}",
            "Trench -100 -",
            "RocketLauncher 14500 {\"Location\":[45000,65000]}",
            "Grenade 17700 {\"Position\":{\"X\":50000,\"Y\":50000}}",
            "FireCracker 20800 {\"Position\":{\"X\":52500,\"Y\":57500}}",
            "Bomber 17150 {}",
            "AtomicBomb 29200 {\"Position\":{\"X\":30000,\"Y\":55000}}",
            "Engineer -291800 {\"datas\":[7,9]}",
            "Nurse 0 {\"datas\":[]}",
            "Shield 0 -",
        },
        {
            "TeslaTower 25170 {\"Degree\":145}",
            "ElectricTower 7820 {\"Degree\":142}",
            "IronDome 12980 {\"Location\":[45000,65000]}",
            "Jet 13000 {\"SelectedUnitID\":5}",
            "Diver 13080 {\"targetID\":6}",
            "MachineGunner 64600 {\"Degree\":176}",
            "RPGMan 13380 {\"Position\":[57500,47500]}",
            "Grenade 26100 {\"Position\":{\"X\":50000,\"Y\":50000}}",
            "FireCracker 32100 {\"Position\":{\"X\":62500,\"Y\":50000}}",
            "Bomber 28800 {}",
            "AtomicBomb 31100 {\"Position\":{\"X\":40000,\"Y\":45000}}",
            "Engineer -382200 {\"datas\":[7,9]}",
            "Nurse 0 {\"datas\":[]}",
            "Shield 0 -",
        },
        {
            "Trench -100 -",
            "OverlordTank 17240 {\"Position\":[[45000,55000],[61093,66269]]}",
            "RocketLauncher 12300 {\"Location\":[25000,45000]}",
            "Tank 17160 {\"Position\":[45000,55000]}",
            "Sniper 8000 {\"SelectedUnitID\":2}",
            "Gunner 7800 {\"Degree\":168}",
            "Helicopter 7850 {\"Directions\":[173,183,193]}",
            "Grenade 25300 {\"Position\":{\"X\":40000,\"Y\":50000}}",
            "FireCracker 24900 {\"Position\":{\"X\":40000,\"Y\":52500}}",
            "Bomber 6800 {}",
            "AtomicBomb 32300 {\"Position\":{\"X\":27500,\"Y\":55000}}",
            "Engineer -122700 {\"datas\":[7,9]}",
            "Nurse 0 {\"datas\":[]}",
            "Shield 0 -",
        },
    };
    // The boards use seeds 11, 12 and 13; the seed and the deck at the same index belong together.
    for (std::size_t board = 0; board < 3; ++board)
        EXPECT_EQ(Choices(11 + board, bots[board]), pinned[board]) << "board " << board;
}
