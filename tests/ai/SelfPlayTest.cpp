// Matches that play themselves: the AI on both sides (test mode) over seeded random decks of the game's
// content, each until a side has lost. ZELKORA_SELFPLAY_MATCHES sets how many, with full decks (two of
// three units by default); every run prints how often the better-aiming side won and each unit type's win
// rate between equal sides.
#include "Content.h"
#include "ai/RobotController.h"
#include "battle/BattleFixture.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/LocalModes.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tasks/Scheduler.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>

using namespace aitest;
namespace Models = Scripts::AI::Models;
using GameplaySystem::Modes::TestMatchMode;

namespace {

/// `count` different kinds on as many different cells, and `spells` different spells.
TestMatchMode::SpawnData RandomDeck(const Content& content, int count, int spells) {
    std::vector<std::uint32_t> ids;
    ids.reserve(content.kinds.size());
    for (const auto& [id, kind] : content.kinds)
        ids.push_back(id);
    std::vector<int> cells(49);
    std::iota(cells.begin(), cells.end(), 0);
    TestMatchMode::SpawnData deck;
    for (int i = 0; i < count; ++i) {
        std::swap(ids[static_cast<std::size_t>(i)],
                  ids[static_cast<std::size_t>(engine::Random::Range(i, static_cast<int>(ids.size())))]);
        std::swap(cells[static_cast<std::size_t>(i)], cells[static_cast<std::size_t>(engine::Random::Range(i, 49))]);
        deck.unitData.push_back({cells[static_cast<std::size_t>(i)] % 7, cells[static_cast<std::size_t>(i)] / 7,
                                 ids[static_cast<std::size_t>(i)], 1});
    }
    std::vector<std::uint32_t> spellIds;
    spellIds.reserve(content.spells.size());
    for (const auto& [id, spell] : content.spells)
        spellIds.push_back(id);
    for (int i = 0; i < spells; ++i) {
        const auto at = static_cast<std::size_t>(engine::Random::Range(i, static_cast<int>(spellIds.size())));
        std::swap(spellIds[static_cast<std::size_t>(i)], spellIds[at]);
        deck.spellData.push_back({i, static_cast<int>(spellIds[static_cast<std::size_t>(i)]), 1});
    }
    return deck;
}

struct SelfPlay : BattleTest {
    struct Outcome {
        bool ended = false;
        /// Turns went on, but no unit's health changed in 60 of them: what stands can't hurt the other side
        /// (a jet and a diver, say, whose shots can't reach each other, beside trenches that don't count).
        bool stalemate = false;
        Team winner = Team::Player;
        int turns = 0;
        std::string standing; // the living units at the end, for a match that did not end
        int spellsCast = 0;
    };

    static void SetUpTestSuite() { Content::RegisterModels(); }
    void TearDown() override {
        engine::Scheduler::Main().Clear();
        GameplaySystem::Modes::MatchMode::CurrentGameMode = nullptr;
        BattleTest::TearDown();
    }

    /// One match between the two decks, the player's side aiming at `playerLevel`, the other's at `opponentLevel`.
    Outcome Play(const TestMatchMode::SpawnData& player, const TestMatchMode::SpawnData& opponent, int playerLevel,
                 int opponentLevel) {
        Content content;
        TestMatchMode mode;
        mode.playerData = player;
        mode.opponentData = opponent;
        GameplaySystem::Modes::MatchMode::CurrentGameMode = &mode;
        engine::Time::Reset();
        Outcome out;
        {
            GamePlayManager match(content);
            EXPECT_TRUE(match.Setup());
            Scripts::AI::Blackboards::Config config;
            int health = -1, unchanged = 0;
            match.TurnManager.OnAfterTurnChanged.Subscribe([&](const Logic::TurnData& turn) {
                config.BotLevel = turn.Team == Team::Player ? playerLevel : opponentLevel;
                ++out.turns;
                int total = 0;
                for (const auto& [id, unit] : match.AllData)
                    total += std::max(0, unit->LogicUnit->Health());
                unchanged = total == health ? unchanged + 1 : 0;
                health = total;
            });
            match.OnMatchEnded.Subscribe(
                [&](const GameplaySystem::Data::EndMatchData& end) { out.winner = end.Winner; });
            Scripts::AI::Controllers::RobotController bot({}, config, {}, *match.PlayerData, *match.OpponentData, true);
            match.StartMatch();
            // A turn takes a few seconds; one that sends nothing ends with the clock.
            // A stall is a match whose turns stop passing: a frame budget of 40 s of game time a turn.
            for (int frame = 0;
                 frame < 320 * (out.turns + 1) && unchanged < 60 && match.State != GamePlayManager::GameState::Ended;
                 ++frame) {
                engine::Time::Advance(0.125f);
                match.Tick(0.125f);
                engine::Scheduler::Main().Tick();
            }
            out.ended = match.State == GamePlayManager::GameState::Ended;
            out.stalemate = unchanged >= 60;
            for (Team team : {Team::Player, Team::Opponent})
                for (const auto& [index, button] : match.GetPlayerData(team).Spells())
                    out.spellsCast += button->GetSpell()->IsUsed();
            for (Team team : {Team::Player, Team::Opponent})
                for (const auto* unit : match.GetPlayerData(team).Deck())
                    if (!unit->IsDead())
                        out.standing += std::string(team == Team::Player ? " P:" : " O:") + unit->LogicUnit->UnitName +
                                        "(" + std::to_string(unit->LogicUnit->Health()) + ")";
            engine::Scheduler::Main().Clear();
            match.Dispose();
        }
        GameplaySystem::Modes::MatchMode::CurrentGameMode = nullptr;
        return out;
    }
};

} // namespace

TEST_F(SelfPlay, SeededMatchesEndWithoutAStall) {
    const char* wanted = std::getenv("ZELKORA_SELFPLAY_MATCHES");
    const int matches = wanted ? std::max(1, std::atoi(wanted)) : 2;
    // Full decks of seven units and three spells for a long run; three units and two spells a side keep
    // the default run short under the sanitizers.
    const int units = wanted ? 7 : 3;
    const int spells = wanted ? 3 : 2;
    const char* from = std::getenv("ZELKORA_SELFPLAY_FIRST"); // replays a run's later matches alone
    const int first = from ? std::max(0, std::atoi(from)) : 0;
    Content content;
    // Even matches set level 5 against level 0, on alternating sides; odd ones two equal sides, whose
    // results tell how the unit types fare.
    std::map<std::uint32_t, std::pair<int, int>> byKind; // wins, matches
    int betterWon = 0, uneven = 0, stalemates = 0, spellsCast = 0;
    for (int i = first; i < first + matches; ++i) {
        engine::Random::Seed(1000 + static_cast<std::uint64_t>(i));
        const auto a = RandomDeck(content, units, spells), b = RandomDeck(content, units, spells);
        const bool equal = i % 2 == 1, playerBetter = i % 4 == 0;
        const Outcome outcome = equal ? Play(a, b, 3, 3) : Play(a, b, playerBetter ? 5 : 0, playerBetter ? 0 : 5);
        ASSERT_TRUE(outcome.ended || outcome.stalemate)
            << "match " << i << " stalled after " << outcome.turns << " turns with" << outcome.standing;
        spellsCast += outcome.spellsCast;
        if (outcome.stalemate) {
            std::printf("match %d: a stalemate after %d turns with%s\n", i, outcome.turns, outcome.standing.c_str());
            ++stalemates;
            continue;
        }
        if (!equal) {
            ++uneven;
            betterWon += (outcome.winner == Team::Player) == playerBetter;
            continue;
        }
        for (const auto* deck : {&a, &b}) {
            const bool won = (outcome.winner == Team::Player) == (deck == &a);
            for (const auto& unit : deck->unitData) {
                byKind[unit.id].first += won;
                ++byKind[unit.id].second;
            }
            for (const auto& spell : deck->spellData) {
                byKind[static_cast<std::uint32_t>(spell.id)].first += won;
                ++byKind[static_cast<std::uint32_t>(spell.id)].second;
            }
        }
    }
    std::printf("%d of %d matches ended in a stalemate and are not counted\n", stalemates, matches);
    std::printf("%d of %d spells were cast\n", spellsCast, 2 * spells * matches);
    EXPECT_GT(spellsCast, 0) << "a full fury casts a spell";
    std::printf("level 5 beat level 0 in %d of %d matches (%.0f %%)\n", betterWon, uneven,
                100.0 * betterWon / std::max(1, uneven));
    std::printf("between equal sides, each unit type's and spell's share of wins:\n");
    for (const auto& [id, record] : byKind) {
        const auto unit = content.kinds.find(id);
        const std::string& name =
            unit != content.kinds.end() ? unit->second.balance->Key : content.spells.at(id).balance->Key();
        std::printf("  %-14s %3d of %3d (%.0f %%)\n", name.c_str(), record.first, record.second,
                    100.0 * record.first / record.second);
    }
}
