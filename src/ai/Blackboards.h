#pragma once
// The computer opponent's data assets: a blackboard holds the scoring weights of one unit or spell type
// (matched by name), the config the bot level, and the bot level handler the tables a level choice may
// read one day. Weights multiply damage in the hit value (Models.h); their defaults are the editor's.
#include "foundation/Singletons.h"

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class LoadContext;
}

namespace Scripts::AI::Blackboards {

struct UnitScore {
    int Weight = 1; // kept for the editor; no score reads it
    int HitScore = 10;
    int FriendlyFireScore = -10;
    int PerfectShotScore = 10;
};

/// Asset "ai/blackboards/<Name>.json".
struct Unit {
    std::string Name; // a unit's Logic::Unit::UnitName or a spell's name, compared exactly
    UnitScore Score;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx);
};

/// Asset "ai/Config.json".
struct Config {
    int BotLevel = 1; // 0..5; overwritten by every set-up
    void Load(const nlohmann::json& data, engine::LoadContext& ctx);
};

/// The first blackboard named `name`, else `fallback`.
Unit Choose(const std::vector<Unit>& blackboards, std::string_view name, const Unit& fallback);

} // namespace Scripts::AI::Blackboards

namespace Scripts::AI::Utils {

/// An editor tool: copies one blackboard's weights onto others. The game never uses it.
struct UnitBlackboardTools {
    Blackboards::Unit Source;
    std::vector<Blackboards::Unit> Targets;
    void CopyUnitScores();
};

} // namespace Scripts::AI::Utils

/// The bot's level for the next match: the saved bot record's level. Its two tables are editor data that
/// no level choice reads.
class BotLevelHandler : public SingletonScriptableObject<BotLevelHandler, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "BotLevelHandler";

    struct LevelData {
        int WinrateUpTo = 0;
        int Level = 0;
    };
    struct PriorityLevelData {
        int WinNumbersUpTo = 0;
        int Level = 0;
    };
    struct BotLevelData {
        std::vector<LevelData> BotLevelPairs;
        void Sort();
    };
    struct PriorityBotLevelData {
        std::vector<PriorityLevelData> BotLevelPairs;
        void Sort();
    };

    BotLevelData data;
    PriorityBotLevelData priorityData;

    /// Preferences::BotWins; both arguments are ignored.
    int CalculateBotLevel(float winRate, int totalWin) const;
    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
};
