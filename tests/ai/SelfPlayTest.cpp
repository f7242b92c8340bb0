// Matches that play themselves: the AI on both sides (test mode) over seeded random decks of the game's
// content, each until a side has lost. ZELKORA_SELFPLAY_MATCHES sets how many (3 by default); every run
// prints how often the better-aiming side won and each unit type's win rate.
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

/// Seven different kinds on seven different cells.
TestMatchMode::SpawnData RandomDeck(const Content& content) {
    std::vector<std::uint32_t> ids;
    for (const auto& [id, kind] : content.kinds)
        ids.push_back(id);
    std::vector<int> cells(49);
    std::iota(cells.begin(), cells.end(), 0);
    TestMatchMode::SpawnData deck;
    for (int i = 0; i < 7; ++i) {
        std::swap(ids[static_cast<std::size_t>(i)],
                  ids[static_cast<std::size_t>(engine::Random::Range(i, static_cast<int>(ids.size())))]);
        std::swap(cells[static_cast<std::size_t>(i)], cells[static_cast<std::size_t>(engine::Random::Range(i, 49))]);
        deck.unitData.push_back({cells[static_cast<std::size_t>(i)] % 7, cells[static_cast<std::size_t>(i)] / 7,
                                 ids[static_cast<std::size_t>(i)], 1});
    }
    return deck;
}

struct SelfPlay : BattleTest {
    struct Outcome {
        bool ended = false;
        Team winner = Team::Player;
        int turns = 0;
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
            match.TurnManager.OnAfterTurnChanged.Subscribe([&](const Logic::TurnData& turn) {
                config.BotLevel = turn.Team == Team::Player ? playerLevel : opponentLevel;
                ++out.turns;
            });
            match.OnMatchEnded.Subscribe(
                [&](const GameplaySystem::Data::EndMatchData& end) { out.winner = end.Winner; });
            Scripts::AI::Controllers::RobotController bot({}, config, {}, *match.PlayerData, *match.OpponentData, true);
            match.StartMatch();
            // A turn takes a few seconds; one that sends nothing ends with the clock.
            for (int frame = 0; frame < 400000 && out.turns < 300 && match.State != GamePlayManager::GameState::Ended;
                 ++frame) {
                engine::Time::Advance(0.125f);
                match.Tick(0.125f);
                engine::Scheduler::Main().Tick();
            }
            out.ended = match.State == GamePlayManager::GameState::Ended;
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
    const int matches = wanted ? std::max(1, std::atoi(wanted)) : 3;
    Content content;
    // Even matches set level 5 against level 0, on alternating sides; odd ones two equal sides, whose
    // results tell how the unit types fare.
    std::map<std::uint32_t, std::pair<int, int>> byKind; // wins, matches
    int betterWon = 0, uneven = 0;
    for (int i = 0; i < matches; ++i) {
        engine::Random::Seed(1000 + static_cast<std::uint64_t>(i));
        const auto a = RandomDeck(content), b = RandomDeck(content);
        const bool equal = i % 2 == 1, playerBetter = i % 4 == 0;
        const Outcome outcome = equal ? Play(a, b, 3, 3) : Play(a, b, playerBetter ? 5 : 0, playerBetter ? 0 : 5);
        ASSERT_TRUE(outcome.ended) << "match " << i << " stalled after " << outcome.turns << " turns";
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
        }
    }
    std::printf("level 5 beat level 0 in %d of %d matches (%.0f %%)\n", betterWon, uneven,
                100.0 * betterWon / std::max(1, uneven));
    std::printf("between equal sides, each unit type's share of wins:\n");
    for (const auto& [id, record] : byKind)
        std::printf("  %-14s %3d of %3d (%.0f %%)\n", content.kinds[id].balance->Key.c_str(), record.first,
                    record.second, 100.0 * record.first / record.second);
}
