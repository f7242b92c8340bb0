// The computer opponent's searches on a full board, seven units a side: each unit type's model scored
// through its real shot the way a turn scores it (the human side's threats first), the OverlordTank's
// 14,400 dry runs included, and each spell's model through its real command. A search runs inside one
// frame, so each must stay within 8 ms of CPU time.
#include "../../tests/ai/Content.h"
#include "Bench.h"
#include "battle/match/LocalModes.h"
#include "engine/device/DataDirectory.h"
#include "foundation/Preferences.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using GameplaySystem::Modes::TestMatchMode;
namespace Models = Scripts::AI::Models;

TestMatchMode::SpawnData Deck(const std::vector<std::uint32_t>& ids) {
    TestMatchMode::SpawnData deck;
    for (std::size_t i = 0; i < ids.size(); ++i)
        deck.unitData.push_back({static_cast<int>(i), static_cast<int>(i * 3 % 7), ids[i], 1});
    return deck;
}

int Run() {
    const auto dir = std::filesystem::temp_directory_path() / ("zelkora-ai-bench-" + std::to_string(getpid()));
    engine::device::SetDataDirectory(dir);
    aitest::Content::RegisterModels();
    aitest::Content content;
    const std::vector<std::uint32_t> human{1, 4, 3, 5, 14, 12, 8};
    const std::vector<std::vector<std::uint32_t>> bots{
        {1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}, {15, 1, 2, 3, 4, 5, 6}};
    std::map<std::string, double> worst; // ms of CPU, the slowest of five searches
    for (const auto& botIds : bots) {
        TestMatchMode mode;
        mode.playerData = Deck(human);
        mode.opponentData = Deck(botIds);
        for (const auto& [id, spell] : content.spells)
            mode.opponentData.spellData.push_back({0, static_cast<int>(id), 1});
        GameplaySystem::Modes::MatchMode::CurrentGameMode = &mode;
        {
            GamePlayManager match(content);
            if (!match.Setup()) return 1;
            Scripts::AI::Blackboards::Config config;
            Scripts::AI::Controllers::RobotController bot({}, config, {}, *match.PlayerData, *match.OpponentData,
                                                          false);
            for (auto* threat : bot.PlayerUnits())
                Models::Score(*threat, bot.BotUnits(), bot.PlayerUnits());
            Models::List models = bot.BotUnits();
            models.insert(models.end(), bot.BotSpells().begin(), bot.BotSpells().end());
            for (auto* model : models) {
                const auto* unit = dynamic_cast<Models::Unit*>(model);
                const auto* spell = dynamic_cast<Models::Spell*>(model);
                const std::string name = unit    ? unit->Data().LogicUnit->UnitName
                                         : spell ? spell->SpellData().SpellName
                                                 : "?";
                for (int i = 0; i < 5; ++i) {
                    const double start = bench::ThreadCpuMs();
                    Models::Score(*model, bot.PlayerUnits(), bot.BotUnits());
                    worst[name] = std::max(worst[name], bench::ThreadCpuMs() - start);
                }
            }
            match.Dispose();
        }
        GameplaySystem::Modes::MatchMode::CurrentGameMode = nullptr;
    }
    bool ok = true;
    for (const auto& [name, ms] : worst)
        ok = bench::Check((name + " search, slowest of 5").c_str(), ms, 8.0, "ms") && ok;
    engine::device::SetDataDirectory({});
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}

const bench::Register reg("ai",
                          "every unit type's and spell's search on a full board, the OverlordTank's 14,400 dry runs "
                          "included",
                          Run);

} // namespace
